// What the Hidro browser offers and lists, on small Hidro files built here.
#include <gtest/gtest.h>

#include "common/error.h"
#include "hidrofixture.h"
#include "import/hidro/hidrodb.h"
#include "import/hidro/navegador.h"

using namespace tarvo;
using namespace tarvo::import::hidro;
using tarvo::test::HidroSpec;
using tarvo::test::q;
using tarvo::test::TempDir;

namespace {

// Station 100: every group, with duplicates, removed rows and an imported
// row of each Temporario value. 200: only duplicates. 300: river missing
// from Rio. 400: no measurements, one profile. 500: all removed.
HidroSpec specGrupos() {
    // The stations are added out of code order, but the station test expects them listed as 100,
    // 300, 500, which is ascending code order.
    HidroSpec s;
    // Rio holds only 9000 and 9100, so station 300's river code 9999 has no row to join, while 400
    // and 500 share river 9100.
    s.rio(9000, "RIO GRANDE").rio(9100, "RIO PEQUENO");
    // The river code is passed as text here, yet the station test reads it back as the number
    // RioCodigo (9000, 9999).
    s.estacao(100, "PONTE NOVA", "9000")
        .estacao(200, "SÓ REPETIDAS", "9000")
        .estacao(300, "SEM RIO", "9999")
        .estacao(400, "SÓ PERFIL", "9100")
        .estacao(500, "TUDO REMOVIDO", "9100");
    using M = HidroSpec::Med;
    // Novo Bruto: 3 listed (one removed), 1 duplicate.
    s.medicao(M{100, "3"}).medicao(M{100, "1"});
    { M m{100, "2"}; m.removido = 1; s.medicao(m); }
    { M m{100, "4"}; m.repetido = 1; s.medicao(m); }
    // Novo Consistido: 1
    { M m{100, "5"}; m.nivel = 2; s.medicao(m); }
    // Permanente Bruto: 0; Permanente Consistido: 2
    { M m{100, "7"}; m.temporario = 0; m.nivel = 2; s.medicao(m); }
    { M m{100, "6"}; m.temporario = 0; m.nivel = 2; s.medicao(m); }
    // Importado Bruto: one with Temporario 0, one with Temporario 1.
    { M m{100, "8"}; m.importado = 1; m.temporario = 0; s.medicao(m); }
    { M m{100, "9"}; m.importado = 1; m.temporario = 1; s.medicao(m); }
    // Consistency level 3 belongs to no group.
    { M m{100, "10"}; m.nivel = 3; s.medicao(m); }
    { M m{200, "1"}; m.repetido = 1; s.medicao(m); }
    // This single plain row is all station 300 has, which gives it a TotalMedicoes of 1.
    s.medicao(M{300, "1"});
    { M m{500, "1"}; m.removido = 1; s.medicao(m); }
    { M m{500, "2"}; m.removido = 1; m.temporario = 0; m.nivel = 2; s.medicao(m); }
    return s;
}

// Profiles of station 100: surveys 1 (two profiles: raw and consisted), 2,
// a removed one, a duplicate one, one without verticals, one without number.
HidroSpec specPerfis() {
    // Profiles are layered on the measurement spec, so every test built on specPerfis still sees
    // the same groups and station flags as specGrupos.
    HidroSpec s = specGrupos();
    using P = HidroSpec::Perf;
    { P p{11, 100, "1", q("2001-03-01")}; p.temporario = 1; p.nivel = 1; s.perfil(p); }
    { P p{12, 100, "1", q("2001-03-01")}; s.perfil(p); }
    { P p{13, 100, "2", q("1999-07-20")}; p.importado = 1; p.nivel = 3; s.perfil(p); }
    { P p{14, 100, "3", q("2005-01-01")}; p.removido = 1; s.perfil(p); }
    { P p{15, 100, "4", q("2006-01-01")}; p.repetido = 1; s.perfil(p); }
    { P p{16, 100, "5", q("2007-01-01")}; s.perfil(p); }  // no verticals
    { P p{17, 100, tarvo::test::NUL, q("2008-01-01")}; s.perfil(p); }
    { P p{41, 400, "1", q("2010-01-01")}; s.perfil(p); }
    // vertical(profile, distance, stage) rows are added out of distance order, so the profile test
    // can check that verticaisDoPerfil sorts them: profile 11 comes back as 0, 5, 10.
    s.vertical(11, 10, 300).vertical(11, 0, 500).vertical(11, 5, 250);
    s.vertical(12, 7, 260).vertical(12, 2, 480);
    // Profile 13 has a single vertical, which makes its TotPontos 1.
    s.vertical(13, 1, 100);
    // The removed profile 14 and the duplicate profile 15 get verticals, so leaving them out of
    // the profile list can only come from their flags and not from an empty profile.
    s.vertical(14, 1, 100).vertical(15, 1, 100);
    // Profile 17 has no survey number but has verticals, and the profile test expects it to stay
    // in the list.
    s.vertical(17, 3, 30).vertical(17, 1, 10);
    // Profile 41 has verticals, but station 400 is still not offered, because it has no
    // measurements.
    s.vertical(41, 0, 0).vertical(41, 1, 1);
    return s;
}

} // namespace

// Checks which stations ado_estacaoHidro offers, their river join and their two counters.
TEST(HidroConsultas, EstacoesOferecidasEContagens) {
    TempDir dir;
    auto h = ArquivoHidro::abrir(specPerfis().build(dir).string());
    auto est = h.ado_estacaoHidro();
    // 200 has only duplicates and 400 no measurements: not offered. 300's
    // river is not in Rio: offered all the same, marked so. 500 has
    // measurements (removed ones count here).
    ASSERT_EQ(est.size(), 3u);
    // Each entry carries the station code and name together with the joined river name and code.
    EXPECT_EQ(est[0].codigo, 100);
    EXPECT_EQ(est[0].nome, "PONTE NOVA");
    EXPECT_EQ(est[0].NomeRio, "RIO GRANDE");
    EXPECT_EQ(est[0].RioCodigo, 9000);
    EXPECT_TRUE(est[0].rioDefinido);
    EXPECT_EQ(est[0].TotalMedicoes, 9);       // 10 rows less the duplicate
    EXPECT_EQ(est[0].TotalPontosSecao, 7);    // every profile, removed and duplicate too
    // icone() gives 2 for station 100, which has profiles, and 1 for station 500, which has none.
    EXPECT_EQ(est[0].icone(), 2);
    EXPECT_EQ(est[1].codigo, 300);
    EXPECT_FALSE(est[1].rioDefinido);
    EXPECT_EQ(est[1].RioCodigo, 9999);
    // When the river is missing, the join leaves NomeRio empty but keeps the station's own
    // RioCodigo.
    EXPECT_EQ(est[1].NomeRio, "");
    EXPECT_EQ(est[1].TotalMedicoes, 1);
    EXPECT_EQ(est[2].codigo, 500);
    EXPECT_TRUE(est[2].rioDefinido);
    EXPECT_EQ(est[2].TotalPontosSecao, 0);
    EXPECT_EQ(est[2].icone(), 1);
    // The single-station lookup reports the same rioDefinido flag as the list.
    EXPECT_FALSE(h.estacao(300)->rioDefinido);
    EXPECT_TRUE(h.estacao(100)->rioDefinido);
}

// Checks the per-group totals and which groups gruposDaEstacao keeps.
TEST(HidroConsultas, GruposDaEstacao) {
    TempDir dir;
    auto h = ArquivoHidro::abrir(specGrupos().build(dir).string());
    auto t = h.ado_totalMedicoes(100);
    EXPECT_EQ(t.TotalNovoBruto, 2);            // removed and duplicate left out
    EXPECT_EQ(t.TotalNovoConsistido, 1);
    EXPECT_EQ(t.TotalPermanenteBruto, 0);
    // Rows 6 and 7 are the only level-2 rows with Temporario 0, and rows 8 and 9 are counted under
    // Importado, not here.
    EXPECT_EQ(t.TotalPermanenteConsistido, 2);
    EXPECT_EQ(t.TotalImportadoBruto, 2);       // both Temporario values
    EXPECT_EQ(t.TotalImportadoConsistido, 0);
    // Only groups with a nonzero total survive, so Permanente Bruto and Importado Consistido (both
    // 0) drop out and 4 of the 6 remain, in the order listed below.
    auto g = gruposDaEstacao(t);
    ASSERT_EQ(g.size(), 4u);
    const std::pair<const char*, const char*> esperado[] = {
        {"Novo", "Bruto"}, {"Novo", "Consistido"}, {"Permanente", "Consistido"},
        {"Importado", "Bruto"}};
    for (size_t i = 0; i < g.size(); ++i) {
        // The expected group names are compared as text through nomeSituacao and nomeConsistencia.
        EXPECT_STREQ(nomeSituacao(g[i].situacao), esperado[i].first);
        EXPECT_STREQ(nomeConsistencia(g[i].consistencia), esperado[i].second);
    }
    // All removed: no group at all; unknown code: zeros.
    EXPECT_TRUE(gruposDaEstacao(h.ado_totalMedicoes(500)).empty());
    // A station code that is not in the file gives all-zero totals and therefore no group.
    EXPECT_TRUE(gruposDaEstacao(h.ado_totalMedicoes(12345)).empty());
}

TEST(HidroConsultas, MedicoesDoGrupo) {
    TempDir dir;
    auto h = ArquivoHidro::abrir(specGrupos().build(dir).string());
    // Turns a group into the raw flag values that ado_medicaoHidro takes, and returns the
    // measurement numbers it lists for station 100.
    auto numeros = [&](Situacao s, Consistencia c) {
        auto p = parametrosDoGrupo(s, c);
        std::vector<double> r;
        for (auto& m : h.ado_medicaoHidro(100, p.importado, p.temporario, p.nivelConsistencia))
            r.push_back(m.NumMedicao.value_or(-1));
        return r;
    };
    // The list keeps the removed measurement 2 and leaves the duplicate 4 out,
    // in number order.
    EXPECT_EQ(numeros(Situacao::Novo, Consistencia::Bruto), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(numeros(Situacao::Permanente, Consistencia::Consistido),
              (std::vector<double>{6, 7}));
    // "Importado" counts both Temporario values but lists Temporario 0 only.
    EXPECT_EQ(numeros(Situacao::Importado, Consistencia::Bruto), (std::vector<double>{8}));
    // A group whose total is 0 lists nothing.
    EXPECT_TRUE(numeros(Situacao::Permanente, Consistencia::Bruto).empty());

    auto p = parametrosDoGrupo(Situacao::Novo, Consistencia::Bruto);
    // front() is measurement 1. Its spec set only the station and the number, so the date, stage
    // and discharge checked here are whatever HidroSpec::Med fills in on its own.
    auto m = h.ado_medicaoHidro(100, p.importado, p.temporario, p.nivelConsistencia).front();
    EXPECT_EQ(m.Data, (Date{2020, 1, 15}));
    EXPECT_EQ(m.Cota, 100.0);
    EXPECT_EQ(m.Vazao, 10.5);
    // Discharge is formatted with the separator passed in, while area and velocity are called
    // without one and come out with '.'.
    EXPECT_EQ(vazaoFormatado(m, ','), "10,50");
    EXPECT_EQ(areaFormatado(m), "20.25");
    EXPECT_EQ(velocidadeFormatado(m), "0.52");
}

// Checks the mapping from group to the (importado, temporario, nivel) triple, and the parsing of
// names back to the enums.
TEST(HidroConsultas, ParametrosDosGrupos) {
    struct Caso { Situacao s; Consistencia c; int imp, temp, nivel; };
    // Importado always maps to Temporario 0, while Novo maps to Temporario 1. This is why the
    // listing shows only measurement 8, even though the group count includes 9.
    const Caso casos[] = {{Situacao::Importado, Consistencia::Bruto, 1, 0, 1},
                          {Situacao::Permanente, Consistencia::Consistido, 0, 0, 2},
                          {Situacao::Novo, Consistencia::Bruto, 0, 1, 1}};
    for (auto& c : casos) {
        auto p = parametrosDoGrupo(c.s, c.c);
        EXPECT_EQ(p.importado, c.imp);
        EXPECT_EQ(p.temporario, c.temp);
        EXPECT_EQ(p.nivelConsistencia, c.nivel);
    }
    EXPECT_EQ(situacaoDoNome("Permanente"), Situacao::Permanente);
    // Name parsing is case sensitive: "permanente" gives an empty result.
    EXPECT_FALSE(situacaoDoNome("permanente"));
    EXPECT_EQ(consistenciaDoNome("Consistido"), Consistencia::Consistido);
}

// Checks the profile list of a station, the group names derived from each profile, and the reading
// of verticals.
TEST(HidroConsultas, PerfisESecao) {
    TempDir dir;
    auto h = ArquivoHidro::abrir(specPerfis().build(dir).string());
    auto perfis = h.ado_perfisHidro(100);
    // Removed (14), duplicate (15) and without verticals (16) left out; by date.
    std::vector<int64_t> regs;
    for (auto& p : perfis) regs.push_back(p.RegistroID.value_or(0));
    // Sorted by date: 13 (1999), then 11 and 12 (same 2001 date, in record order), then 17 (2008).
    // Profile 41 belongs to station 400 and is not included.
    EXPECT_EQ(regs, (std::vector<int64_t>{13, 11, 12, 17}));
    EXPECT_EQ(perfis[0].TotPontos, 1);
    EXPECT_EQ(perfis[1].TotPontos, 3);
    EXPECT_EQ(situacaoPerfil(perfis[0]), "Importado");
    EXPECT_EQ(consistenciaPerfil(perfis[0]), "Consistido");  // level 3
    EXPECT_EQ(situacaoPerfil(perfis[1]), "Novo");
    EXPECT_EQ(consistenciaPerfil(perfis[1]), "Bruto");
    // Profile 12 sets no flags and reads back as Permanente, with NivelConsistencia 2, as checked
    // at the end.
    EXPECT_EQ(situacaoPerfil(perfis[2]), "Permanente");
    EXPECT_EQ(perfis[1].Data, (Date{2001, 3, 1}));
    EXPECT_EQ(perfis[1].Observacoes, "levantamento de teste");
    // Profile 17 was built with no number, and its NumLevantamento reads back empty.
    EXPECT_FALSE(perfis[3].NumLevantamento);

    // Survey 1 has a raw (11) and a consisted (12) profile: each is listed
    // and read on its own, in distance order.
    EXPECT_EQ(perfis[1].RegistroID, 11);
    EXPECT_EQ(perfis[2].RegistroID, 12);
    // Also checks that every vertical returned belongs to the profile that was asked for.
    auto distancias = [&](int64_t reg) {
        std::vector<double> x;
        for (auto& p : h.verticaisDoPerfil(reg)) {
            EXPECT_EQ(p.RegistroID, reg);
            x.push_back(p.Distancia.value_or(-1));
        }
        return x;
    };
    EXPECT_EQ(distancias(11), (std::vector<double>{0, 5, 10}));
    EXPECT_EQ(distancias(12), (std::vector<double>{2, 7}));
    // After sorting, the first vertical of profile 12 is the one at distance 2, whose stage is
    // 480.
    EXPECT_EQ(h.verticaisDoPerfil(12)[0].Cota, 480.0);
    EXPECT_EQ(distancias(17), (std::vector<double>{1, 3}));
    // A vertical at distance 0 with stage 0 is kept like any other.
    EXPECT_EQ(distancias(41), (std::vector<double>{0, 1}));
    // A profile by record, with its number of verticals.
    auto p12 = h.perfil(12);
    ASSERT_TRUE(p12);
    EXPECT_EQ(p12->TotPontos, 2);
    EXPECT_EQ(p12->NivelConsistencia, 2);
    // An unknown record gives an empty result, and so does a station whose measurements are all
    // removed and which has no profiles.
    EXPECT_FALSE(h.perfil(999));
    EXPECT_TRUE(h.ado_perfisHidro(500).empty());
}

// Table and field names are matched without regard to case, both in the station join and in the
// group counts.
TEST(HidroConsultas, NomesSemDistincaoDeCaixa) {
    TempDir dir;
    HidroSpec s = specGrupos();
    s.tabela("Estacao").nome = "ESTACAO";
    s.tabela("ResumoDescarga").renomeiaCampo("NumMedicao", "NUMMEDICAO");
    s.tabela("ResumoDescarga").nome = "resumodescarga";
    s.tabela("Rio").renomeiaCampo("Nome", "nome");
    auto h = ArquivoHidro::abrir(s.build(dir).string());
    auto est = h.ado_estacaoHidro();
    ASSERT_FALSE(est.empty());
    EXPECT_EQ(est[0].NomeRio, "RIO GRANDE");
    EXPECT_EQ(h.ado_totalMedicoes(100).TotalNovoBruto, 2);
}

// Each broken file must fail to open with an Error whose message names the file and holds every
// expected fragment.
TEST(HidroConsultas, ArquivoSemTabelaOuCampo) {
    TempDir dir;
    struct Caso {
        const char* nome;
        void (*muda)(HidroSpec&);
        std::vector<std::string> trechos;
    };
    const Caso casos[] = {
        {"semtabela.mdb",
         [](HidroSpec& s) { s.tabelas.erase(s.tabelas.begin() + 4); },
         {"falta a tabela \"PerfilTransversalVert\""}},
        {"semcampos.mdb",
         [](HidroSpec& s) {
             // Missing fields of one table are reported together in a single plural phrase, in the
             // order they were removed.
             s.tabela("ResumoDescarga").removeCampo("VelMedia");
             s.tabela("ResumoDescarga").removeCampo("Profundidade");
             s.tabela("Rio").removeCampo("Jurisdicao");
         },
         {"a tabela \"Rio\" não tem o campo \"Jurisdicao\"",
          "a tabela \"ResumoDescarga\" não tem os campos \"VelMedia\", \"Profundidade\""}},
        {"tipo.mdb",
         [](HidroSpec& s) {
             // The Data column becomes a 20-character text column, and each row's value at index 7
             // is replaced with a date written as text.
             auto& t = s.tabela("ResumoDescarga");
             for (auto& c : t.colunas)
                 if (c.first == "Data") c.second = "text:20";
             for (auto& l : t.linhas) l[7] = q("15/01/2020");
         },
         {"o campo \"Data\" da tabela \"ResumoDescarga\" é do tipo texto, e não data/hora"}},
    };
    // Each case starts again from a fresh spec and is written under its own file name in the same
    // folder.
    for (auto& c : casos) {
        HidroSpec s = specGrupos();
        c.muda(s);
        auto f = s.build(dir, c.nome);
        try {
            ArquivoHidro::abrir(f.string());
            // Reached only if opening did not throw.
            ADD_FAILURE() << c.nome << " opened";
        } catch (const Error& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(f.string()), std::string::npos) << m;
            for (auto& t : c.trechos) EXPECT_NE(m.find(t), std::string::npos) << m;
        }
    }
}

TEST(HidroConsultas, FormatoDosValores) {
    struct Caso { std::optional<double> v; const char* texto; };
    // At most seven significant digits are kept: 1234567.891 rounds to 1234568 and is shown with
    // ".00", nine digits switch to exponent form with three exponent digits, and -0.001 loses its
    // sign.
    const Caso casos[] = {
        {10.5, "10.50"},        {0.004, "0.00"},         {-3.456, "-3.46"},
        {12.345, "12.35"},      {1234.5678, "1234.57"},  {1234567.891, "1234568.00"},
        {123456789.0, "1.234568E+008"}, {0.0, "0.00"},   {std::nullopt, ""},
        {-0.001, "0.00"}};
    for (auto& c : casos) EXPECT_EQ(formatoFixo7(c.v), c.texto) << c.texto;
    EXPECT_EQ(formatoFixo7(2.5, ','), "2,50");
    // The code is right-aligned in 11 characters (three spaces, then eight digits), followed by a
    // space and the name.
    EXPECT_EQ(textoPainelEstacao(58110002, "JACAREÍ"), "   58110002 JACAREÍ");
}

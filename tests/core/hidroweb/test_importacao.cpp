// Importing a HidroWeb download into a station: what goes where, the plan of
// skipped and renumbered gaugings, the survey choice, official curves
// replaced level by level, and that a refused, cancelled or simulated import
// changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "curves/oficial.h"
#include "db/schema.h"
#include "estacaodump.h"
#include "hidrowebfixture.h"
#include "import/hidroweb/hidroweb.h"

using namespace tarvo;
using namespace tarvo::import::hidroweb;
using hwfix::latin1;

namespace {

// Each test gets its own temporary directory, which holds both the database opened by TDM and
// every downloaded file the test writes, so no test sees another's data.
class ImportaHidroWeb : public ::testing::Test {
protected:
    // The bundle packs the three tables, each encoded as Latin-1, into one zip. Its name is the
    // first part of the nested path that error messages quote.
    void SetUp() override {
        dm.open(dir.path());
        pacote = arquivo("Medicoes_convencionais.zip",
                         hwfix::pacote(latin1(hwfix::resumoUtf8()), latin1(hwfix::perfilUtf8()),
                                       latin1(hwfix::curvasUtf8())));
    }
    // Writes the bytes under the temporary directory and returns the full path. The base name
    // given here is the file name the importer reports back in messages.
    std::string arquivo(const std::string& nome, const std::string& bytes) {
        auto p = dir / nome;
        test::writeFile(p, bytes);
        return p.string();
    }
    // Level 1 selects raw gaugings and level 2 consisted ones. levantamento is the 1-based
    // position of the survey whose verticals become points; if it is left empty, no points are
    // written. criarEstacao is set so that a first import into an empty database may create the
    // station.
    OpcoesHidroWeb opcoes(int nivel, std::optional<int> levantamento = std::nullopt) {
        OpcoesHidroWeb o;
        o.nivel = nivel;
        o.levantamento = levantamento;
        o.criarEstacao = true;
        return o;
    }
    test::TempDir dir;
    db::TDM dm;
    std::string pacote;
};

} // namespace

// With level 2 and survey 1, the three consisted gaugings, the five verticals of the first survey
// and all three curves of both levels go in, and progress ends at 100.
TEST_F(ImportaHidroWeb, BundleFillsTheStation) {
    std::vector<int> progresso;
    HooksHidroWeb h;
    h.progress = [&](int p) { progresso.push_back(p); };
    auto o = opcoes(2, 1);
    // The name given here becomes the new station's Descricao.
    o.nomeEstacao = "RIO TESTE";
    auto r = importaHidroWeb(dm, pacote, o, h);
    EXPECT_TRUE(r.estacaoCriada);
    EXPECT_EQ(r.codigo, 37340000);
    ASSERT_TRUE(r.medicoes);
    EXPECT_EQ(r.medicoes->plano.gravar.size(), 3u);
    EXPECT_EQ(r.pontos, 5);
    EXPECT_EQ(r.curvas, 3);
    EXPECT_EQ(progresso.back(), 100);

    // The station is looked up by the HidroWeb code read from the tables, 37340000.
    auto est = dm.estacaoPorCodigo(37340000);
    ASSERT_TRUE(est);
    EXPECT_EQ(est->Descricao, "RIO TESTE");
    EXPECT_EQ(hwfix::consulta(dm.db(), "SELECT Numero, Data, Cota, Vazao, Area, Velocidade FROM "
                                       "Medida ORDER BY Numero"),
              "180.0|1969-07-10|82.0|1.71|4.79|0.357|\n"
              "181.0|1969-07-11|120.0|15.4|20.1|0.766|\n"
              "200.0|1973-03-05|250.0|88.25|70.5|1.252|\n");
    // Survey 1's verticals in distance order, the repeated distance kept in file order.
    EXPECT_EQ(hwfix::consulta(dm.db(), "SELECT X, Y FROM Ponto ORDER BY IdPonto"),
              "0.0|1209.0|\n5.0|670.0|\n10.0|660.0|\n10.0|655.0|\n20.0|1100.0|\n");
    // Curves of both levels are stored, not only the level chosen for gaugings. The level-2
    // segments come first and the level-1 curve comes last.
    auto curvas = curves::curvasOficiais(dm.db(), est->IdEstacao);
    ASSERT_EQ(curvas.size(), 3u);
    EXPECT_EQ(curvas[0].nivel, 2);
    EXPECT_EQ(curvas[0].inicio, (Date{1969, 4, 24}));
    // Exact equality is used, so the decimal-comma text 20,2285 must come back from the database
    // as the very same double.
    EXPECT_EQ(curvas[0].a, 20.2285);
    EXPECT_EQ(curvas[0].h0, 0.47);
    EXPECT_EQ(curvas[0].n, 2.37);
    EXPECT_EQ(curvas[2].nivel, 1);
    // tipoEquacao 3 keeps polynomial coefficients, read back here through a0.
    EXPECT_EQ(curvas[2].tipoEquacao, 3);
    EXPECT_EQ(curvas[2].a0, 1.5);
}

// On the raw level with no survey chosen, the plan keeps two of the four level-1 rows and writes
// no points.
TEST_F(ImportaHidroWeb, RawLevelPlanSkipsAndRenumbers) {
    auto r = importaHidroWeb(dm, pacote, opcoes(1));
    ASSERT_TRUE(r.medicoes);
    auto& p = r.medicoes->plano;
    // Rows go to the plan in date order: the copy of 1997-08-08 repeats the
    // row before it, the gauge reading of 2020 has no discharge.
    ASSERT_EQ(p.pulados.size(), 2u);
    // Lines are counted within the file, so the skipped copy at linha 17 points back to linha 16,
    // the row it repeats.
    EXPECT_EQ(p.pulados[0].linha.onde, "linha 17");
    EXPECT_EQ(p.pulados[0].motivo, import::MotivoPulo::Repetida);
    EXPECT_EQ(p.pulados[0].ondeRepete, "linha 16");
    EXPECT_EQ(p.pulados[1].linha.onde, "linha 15");
    EXPECT_EQ(p.pulados[1].motivo, import::MotivoPulo::SemVazao);
    // Two kept rows both carry number 311. The later one, dated 1997-08-09 at linha 18, is written
    // as 312, which the table query below confirms.
    ASSERT_EQ(p.renumerados.size(), 1u);
    EXPECT_EQ(p.renumerados[0].linha.onde, "linha 18");
    EXPECT_EQ(p.renumerados[0].linha.numero, 311.0);
    EXPECT_EQ(p.renumerados[0].novo, 312.0);
    EXPECT_EQ(hwfix::consulta(dm.db(), "SELECT Numero, Data FROM Medida ORDER BY Numero"),
              "311.0|1997-08-08|\n312.0|1997-08-09|\n");
    // No survey was chosen, so no verticals become points.
    EXPECT_EQ(r.pontos, 0);
}

// Importing the bundle in one go, or importing its three tables one by one into a second database,
// must leave identical content whatever the wrapping and encoding.
TEST_F(ImportaHidroWeb, SameContentFromBundleZipsAndLooseTables) {
    importaHidroWeb(dm, pacote, opcoes(2, 2));
    const std::string doPacote = hwfix::conteudo(dm);

    test::TempDir outro;
    db::TDM dm2;
    dm2.open(outro.path());
    // The first call imports the summary, loose and UTF-8 with a BOM. It is the call that creates
    // the station, so it must come first.
    auto o = opcoes(2);
    // Each table alone, loose or in its own zip, in either encoding.
    importaHidroWeb(dm2, arquivo("ResumoDescarga_C_37340000.csv", "\xEF\xBB\xBF" + hwfix::resumoUtf8()), o);
    // Later calls find the station made by the first call, so creation is switched off. The survey
    // is named only for the profile table, matching the bundle run's choice of 2.
    o.criarEstacao = false;
    importaHidroWeb(dm2, arquivo("curvadescarga_C_37340000.csv", latin1(hwfix::curvasUtf8())), o);
    o.levantamento = 2;
    importaHidroWeb(dm2, arquivo("PerfilTransversal_C_37340000.zip",
                                 hwfix::zipa({{"PerfilTransversal_C_37340000.csv",
                                               latin1(hwfix::perfilUtf8())}})),
                    o);
    EXPECT_EQ(hwfix::conteudo(dm2), doPacote);
}

// A curve download replaces only the stored curves of the levels it contains.
TEST_F(ImportaHidroWeb, ReimportReplacesCurvesOfTheLevelsInTheFile) {
    importaHidroWeb(dm, pacote, opcoes(2));
    const int64_t est = dm.estacaoPorCodigo(37340000)->IdEstacao;
    // A later download with one level-1 curve only.
    auto so1 = hwfix::preambulo(hwfix::legendaCurva(), 37340000) +
               hwfix::linhas({hwfix::kCabecalhoCurva,
                              "37340000;1;43132;44561;193;80;1;01/02;1;101,403500;1,78;2,189;;;;;10;"});
    // A default OpcoesHidroWeb with medicoes off imports the curves alone into the station that
    // already exists.
    OpcoesHidroWeb o;
    o.medicoes = false;
    auto r = importaHidroWeb(dm, arquivo("curvadescarga_C_37340000.csv", latin1(so1)), o);
    // niveisCurvas lists the levels whose curves were replaced, here level 1 only.
    EXPECT_EQ(r.curvas, 1);
    EXPECT_EQ(r.niveisCurvas, std::vector<int>{1});
    auto c = curves::curvasOficiais(dm.db(), est);
    // The count stays at three: both level-2 segments survive, and the old level-1 curve gives way
    // to the new one, whose start serial 43132 reads as 2018-02-01.
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].nivel, 2);
    EXPECT_EQ(c[1].nivel, 2);
    EXPECT_EQ(c[2].nivel, 1);
    EXPECT_EQ(c[2].a, 101.4035);
    EXPECT_EQ(c[2].inicio, (Date{2018, 2, 1}));
    // Passing a level restricts the query to that level's curves.
    EXPECT_EQ(curves::curvasOficiais(dm.db(), est, 1).size(), 1u);
    // The gaugings were left alone.
    EXPECT_EQ(dm.qu_medida1(est).size(), 3u);
}

// A failure during import, a declined plan and a simulation must each leave the database content
// exactly as the first import made it.
TEST_F(ImportaHidroWeb, RefusedCancelledOrSimulatedImportChangesNothing) {
    importaHidroWeb(dm, pacote, opcoes(2, 1));
    const std::string antes = hwfix::conteudo(dm);

    // The added row's CoefN field, 2,88,1, has two commas and so is not a number.
    std::string ruim = latin1(hwfix::curvasUtf8({"37340000;2;27942;33046;111;60;1;01/03;1;58,3;0,78;2,88,1;;;;;1;"}));
    auto pacoteRuim = arquivo("ruim.zip", hwfix::pacote(latin1(hwfix::resumoUtf8()),
                                                         latin1(hwfix::perfilUtf8()), ruim));
    try {
        // These options differ from the first import's, so any partial write would show up in the
        // comparison below.
        importaHidroWeb(dm, pacoteRuim, opcoes(1, 2));
        FAIL() << "aceitou";
    } catch (const Error& e) {
        std::string m = e.what();
        // The message names the path through both zips down to the csv, together with the line and
        // the column.
        EXPECT_NE(m.find("ruim.zip/curvadescarga_C_37340000.zip/curvadescarga_C_37340000.csv\", "
                         "linha 17, campo CoefN"),
                  std::string::npos)
            << m;
    }
    // The gauging and profile tables in the bad bundle were valid, yet none of their rows were
    // written either.
    EXPECT_EQ(hwfix::conteudo(dm), antes);

    // The bundle holds two surveys, so both position 3 and position 0 are refused.
    struct Caso {
        const char* nome;
        OpcoesHidroWeb o;
    } casos[] = {
        {"levantamento inexistente", opcoes(1, 3)},
        {"levantamento zero", opcoes(1, 0)},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_THROW(importaHidroWeb(dm, pacote, c.o), Error);
        EXPECT_EQ(hwfix::conteudo(dm), antes);
    }

    // The plan turned down.
    HooksHidroWeb h;
    // The hook is handed the plan; returning false makes the call return with cancelado set
    // instead of throwing.
    const import::PlanoImportacao* visto = nullptr;
    h.confirmaPlano = [&](const import::PlanoImportacao& p) {
        visto = &p;
        return false;
    };
    auto r = importaHidroWeb(dm, pacote, opcoes(1, 2), h);
    EXPECT_TRUE(r.cancelado);
    ASSERT_TRUE(visto);
    EXPECT_EQ(hwfix::conteudo(dm), antes);

    // A simulation reports what an import would do.
    auto o = opcoes(1, 2);
    // The simulation reports level 1's 2 writable gaugings (4 rows minus 2 skipped), the 3
    // verticals of survey 2 and all 3 curves, yet stores nothing.
    o.simulacao = true;
    r = importaHidroWeb(dm, pacote, o);
    EXPECT_EQ(r.medicoes->plano.gravar.size(), 2u);
    EXPECT_EQ(r.pontos, 3);
    EXPECT_EQ(r.curvas, 3);
    EXPECT_EQ(hwfix::conteudo(dm), antes);

    // An unknown station without leave to create it.
    test::TempDir vazio;
    // A fresh database has no station 37340000, so without criarEstacao the import throws and
    // creates none.
    db::TDM dm2;
    dm2.open(vazio.path());
    auto sem = opcoes(2);
    sem.criarEstacao = false;
    EXPECT_THROW(importaHidroWeb(dm2, pacote, sem), Error);
    EXPECT_TRUE(dm2.qu_estacao1().empty());
}

TEST(PlanoHidroWeb, OnlyTrueCopiesAreRepetitions) {
    // Two gaugings of the same day, stage and discharge that differ in area
    // and velocity are both kept; a true copy under another number is not.
    auto texto = hwfix::preambulo("", 37340000) +
                 hwfix::linhas({"EstacaoCodigo;NivelConsistencia;Data;Hora;NumMedicao;Cota;Vazao;"
                                "AreaMolhada;VelMedia;",
                                "37340000;2;10/07/1969;;180;82;1,71;4,79;0,357;",
                                "37340000;2;10/07/1969;;181;82;1,71;4,84;0,353;",
                                "37340000;2;10/07/1969;;182;82;1,71;4,84;0,353;",
                                "37340000;2;11/07/1969;;183;82;1,71;;;",
                                "37340000;2;11/07/1969;;184;82;1,71;;;"});
    // lerTabelaTexto parses in-memory text, and the name given labels the table.
    auto t = lerTabelaTexto(texto, "r.csv");
    // All these rows are marked with consistency 2, so level 2 selects them.
    auto p = planoMedicoes(t.medicoes, 2, "r.csv").plano;
    std::vector<double> numeros;
    for (auto& g : p.gravar) numeros.push_back(g.numero);
    EXPECT_EQ(numeros, (std::vector<double>{180, 181, 183}));
    // Row 182 matches 181 in every field but the number, and row 184 matches 183, both with empty
    // area and velocity. Row 180 differs from 181 in area and velocity, so it is kept.
    ASSERT_EQ(p.pulados.size(), 2u);
    EXPECT_EQ(p.pulados[0].ondeRepete, "linha 13");
    EXPECT_EQ(p.pulados[1].ondeRepete, "linha 15");
}

// resumoHidroWeb reads the bundle and reports, per level, per survey and per curve, what an import
// would find.
TEST_F(ImportaHidroWeb, PreviewListsWhatTheFileHolds) {
    auto r = resumoHidroWeb(pacote);
    EXPECT_EQ(r.codigo, 37340000);
    ASSERT_EQ(r.medicoes.size(), 2u);
    // Level 1 has 4 rows: 2 importable and 2 skipped. The renumbered row is counted among the
    // importable ones.
    EXPECT_EQ(r.medicoes[0].nivel, 1);
    EXPECT_EQ(r.medicoes[0].linhas, 4);
    EXPECT_EQ(r.medicoes[0].importaveis, 2);
    EXPECT_EQ(r.medicoes[0].puladas, 2);
    EXPECT_EQ(r.medicoes[0].renumeradas, 1);
    // Level 2's three rows span 1969-07-10 to 1973-03-05, the same three that the level-2 import
    // writes.
    EXPECT_EQ(r.medicoes[1].importaveis, 3);
    EXPECT_EQ(r.medicoes[1].primeira, (Date{1969, 7, 10}));
    EXPECT_EQ(r.medicoes[1].ultima, (Date{1973, 3, 5}));
    ASSERT_EQ(r.levantamentos.size(), 2u);
    // posicao is the same 1-based number that OpcoesHidroWeb::levantamento takes.
    EXPECT_EQ(r.levantamentos[1].posicao, 2);
    EXPECT_EQ(r.levantamentos[1].data, (Date{1986, 5, 19}));
    EXPECT_EQ(r.levantamentos[1].verticais, 3u);
    EXPECT_EQ(r.levantamentos[1].largura, 165.0);
    EXPECT_EQ(r.curvas.size(), 3u);
    // The daily-stage table inside the bundle is reported as ignored.
    EXPECT_EQ(r.ignorados.size(), 1u);
}

// Opening an existing database that lacks Curva_oficial adds the table, empty.
TEST(CurvaOficialTabela, ExistingDatabaseGainsTheTable) {
    test::TempDir dir;
    {
        // Creates the full schema, then drops Curva_oficial. The block closes this connection
        // before TDM opens the same file.
        auto d = db::Database::open((dir / db::TDM::kFileName).string(), true);
        db::createSchema(d);
        d.exec("DROP TABLE Curva_oficial");
    }
    db::TDM dm;
    dm.open(dir.path());
    EXPECT_EQ(hwfix::consulta(dm.db(), "SELECT count(*) FROM Curva_oficial"), "0|\n");
}

// vazaoOficial takes the stage in centimetres and evaluates the curve with the stage in metres.
TEST(CurvaOficialModelo, DischargeDeviationAndChoiceOfSegment) {
    // Builds a power-equation curve (tipoEquacao 1), a·(h−h0)^n, valid over a period and a stage
    // range.
    auto potencia = [](int nivel, Date ini, Date fim, double cmin, double cmax, double a, double h0,
                       double n) {
        curves::CurvaOficial c;
        c.nivel = nivel;
        c.inicio = ini;
        c.fim = fim;
        c.cotaMin = cmin;
        c.cotaMax = cmax;
        c.tipoEquacao = 1;
        c.a = a;
        c.h0 = h0;
        c.n = n;
        return c;
    };
    // Two consisted segments of one curve split at stage 247, plus a raw curve covering a wider
    // period and range.
    std::vector<curves::CurvaOficial> cs = {
        potencia(2, {1974, 5, 11}, {1976, 6, 30}, 30, 247, 22.2596, 0.80, 2.295),
        potencia(2, {1974, 5, 11}, {1976, 6, 30}, 247, 400, 35.8123, 1.09, 2.179),
        potencia(1, {1974, 1, 1}, {1980, 12, 31}, 0, 500, 10, 0, 2),
    };
    // A tipoCurva 2 table holds discharges 5, 7 and 11 at stages 100, 110 and 120, which are passo
    // apart.
    curves::CurvaOficial tabela;
    tabela.tipoCurva = 2;
    tabela.cotaMin = 100;
    tabela.cotaMax = 120;
    tabela.passo = 10;
    tabela.tabela = {5, 7, 11};
    // tipoEquacao 3 evaluates a0 + a1·h + a2·h² with h in metres.
    curves::CurvaOficial parabola;
    parabola.tipoEquacao = 3;
    parabola.a0 = 1;
    parabola.a1 = 2;
    parabola.a2 = 3;

    // Caso holds a reference, which stays valid because cs, tabela and parabola outlive the loop.
    struct Caso {
        const char* nome;
        const curves::CurvaOficial& c;
        double cota;
        std::optional<double> q;
    } casos[] = {
        {"potência", cs[0], 150, 22.2596 * std::pow(0.70, 2.295)},
        {"na cota h0", cs[0], 80, 0.0},
        {"abaixo de h0", cs[0], 79, std::nullopt},
        {"acima da faixa", cs[0], 248, std::nullopt},
        {"tabela no passo", tabela, 110, 7.0},
        {"tabela entre passos", tabela, 115, 9.0},
        {"tabela fora", tabela, 121, std::nullopt},
        {"parábola em metros", parabola, 200, 1 + 2 * 2.0 + 3 * 4.0},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Stage 150 cm is 1.50 m; minus h0 0.80 this gives 0.70, so Q = 22.2596·0.70^2.295. At 80
        // the base is zero and Q is 0; at 79 it is negative and no value comes back. Stage 248
        // exceeds cotaMax 247. The table puts 115 halfway between 7 and 11, giving 9, and 121 lies
        // past 120. Stage 200 gives 1 + 2·2 + 3·4 = 17.
        auto q = curves::vazaoOficial(c.c, c.cota);
        // An absent value must be absent on both sides before any numbers are compared.
        ASSERT_EQ(q.has_value(), c.q.has_value());
        if (q) EXPECT_NEAR(*q, *c.q, 1e-12);
    }

    // The boundary stage goes to the first segment; consisted curves first,
    // raw ones where no consisted one applies, or when asked for.
    EXPECT_EQ(curves::curvaOficialPara(cs, {1975, 1, 1}, 247), &cs[0]);
    // Stage 247 lies in both segments' ranges and goes to the first. Stage 300 lies only in the
    // second. Stage 20 is below the consisted minimum of 30, so the raw curve answers. The last
    // argument 1 asks for the raw level. The year 1981 lies past every period.
    EXPECT_EQ(curves::curvaOficialPara(cs, {1975, 1, 1}, 300), &cs[1]);
    EXPECT_EQ(curves::curvaOficialPara(cs, {1975, 1, 1}, 20), &cs[2]);
    EXPECT_EQ(curves::curvaOficialPara(cs, {1975, 1, 1}, 300, 1), &cs[2]);
    EXPECT_EQ(curves::curvaOficialPara(cs, {1981, 1, 1}, 300), nullptr);

    db::Medida m;
    m.Data = Date{1975, 1, 1};
    m.Cota = 150;
    m.Vazao = 10;
    // The gauging's date and stage pick cs[0], and the deviation is given in percent of the
    // measured discharge: (Qcurve − 10)/10·100.
    auto d = curves::desvioOficial(cs, m);
    ASSERT_EQ(d.curva, &cs[0]);
    const double qc = 22.2596 * std::pow(0.70, 2.295);
    EXPECT_NEAR(*d.desvio, (qc - 10) / 10 * 100, 1e-9);
    // No curve covers 1990, so the curve is null and texto says so.
    m.Data = Date{1990, 1, 1};
    d = curves::desvioOficial(cs, m);
    EXPECT_EQ(d.curva, nullptr);
    EXPECT_EQ(d.texto(), "sem curva oficial");
}

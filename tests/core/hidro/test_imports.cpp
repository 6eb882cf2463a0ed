// Copies from a Hidro file into the local database: measurements, profiles,
// rivers; what is created, replaced, kept and rolled back.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/error.h"
#include "db/datamodule.h"
#include "hidrofixture.h"
#include "import/hidro/importacao.h"

using namespace tarvo;
using namespace tarvo::import::hidro;
using tarvo::test::HidroSpec;
using tarvo::test::NUL;
using tarvo::test::q;
using tarvo::test::TempDir;

namespace {

// Both names are longer than 30 characters, the length the tests expect local names to be cut to
// by db::cutText.
const std::string kNomeLongo = "ESTAÇÃO FLUVIOMÉTRICA DE PONTE NOVA DO PARAÍSO";  // 47 characters
const std::string kRioLongo = "RIO SÃO FRANCISCO VERDADEIRO DO NORTE";

// 100 on river 9000 (in Rio), 200 on river 7777 (absent from Rio), 300 with
// repeated and missing numbers, a row without stage and a repeated gauging,
// 400 without profiles.
HidroSpec spec() {
    // medicao numbers records in call order. Station 100 gets records 1 to 5, 200 gets 6 and 7,
    // 300 gets 8 to 13 and 400 gets 14. Expectations such as "registro 8" and "registro 11" depend
    // on this order.
    HidroSpec s;
    // These become Rio records 1 and 2. River 7777 has no row, so station 200 points to a river
    // Hidro lacks.
    s.rio(9000, kRioLongo).rio(9100, "RIO PEQUENO");
    s.estacao(100, kNomeLongo, "9000")
        .estacao(200, "SEM RIO NO HIDRO", "7777")
        .estacao(300, "NÚMEROS REPETIDOS", "9100")
        .estacao(400, "SEM PERFIS", NUL);
    using M = HidroSpec::Med;
    { M m{100, "12"}; m.cota = "151"; m.vazao = "33.75"; m.area = "40.5"; m.vel = "0.83";
      // Record 1 is number 12 and record 2 is number 11, so the expected order 11, 12, 13 does not
      // follow the record order.
      m.data = q("1999-03-04"); s.medicao(m); }
    { M m{100, "11"}; m.data = NUL; m.area = NUL; m.vel = NUL; s.medicao(m); }
    { M m{100, "13"}; m.removido = 1; s.medicao(m); }           // listed and copied
    { M m{100, "14"}; m.repetido = 1; s.medicao(m); }           // never copied
    { M m{100, "20"}; m.temporario = 0; m.nivel = 2; s.medicao(m); }
    s.medicao(M{200, "1"}).medicao(M{200, "2"});
    s.medicao(M{300, "1"});                                            // 2020-01-15 100 cm
    { M m{300, "2"}; m.cota = "110"; s.medicao(m); }
    { M m{300, "1"}; m.cota = "120"; m.data = q("2020-02-01"); s.medicao(m); } // another gauging
    { M m{300, "5"}; m.cota = NUL; s.medicao(m); }                     // no stage
    // Record 12 has the same date, stage and discharge as record 8 under another number, and it is
    // later reported as repeating "registro 8".
    s.medicao(M{300, "9"});                                            // the first one again
    { M m{300, NUL}; m.cota = "130"; s.medicao(m); }                   // no number
    s.medicao(M{400, "1"});
    using P = HidroSpec::Perf;
    // Profiles 50 and 51 share survey 7 and differ only in date, so survey 7 alone names two
    // profiles.
    s.perfil(P{50, 100, "7", q("2001-01-01")}).perfil(P{51, 100, "7", q("2001-01-02")});
    s.perfil(P{52, 100, "8", q("2002-01-01")});
    // Profile 53 has no survey number. Profile 60 belongs to station 200, so station 100 has four
    // profiles.
    s.perfil(P{53, 100, NUL, q("2003-01-01")});
    s.perfil(P{60, 200, "1"});
    // Profile 50's verticals are stored out of distance order and with a tie at 20 m. The profile
    // test expects them sorted with the tie kept in file order.
    s.vertical(50, 20, 400).vertical(50, 0, 500).vertical(50, 20, 410).vertical(51, 10, 300);
    s.vertical(52, 1, 1).vertical(52, 2, 2);
    s.vertical(53, 3, 33);
    s.vertical(60, 0, 0);
    return s;
}

// Each Local is a new, empty database in its own temporary directory, so every test and every loop
// pass starts from nothing.
struct Local {
    TempDir dir;
    db::TDM dm;
    Local() { dm.open(dir.path()); }

    // Returns the IdEstacao given by insertEstacao. The river is left absent unless a code is
    // passed.
    int64_t estacao(int64_t codigo, std::optional<double> rio = std::nullopt) {
        db::Estacao e;
        e.Codigo = codigo;
        e.Descricao = "LOCAL";
        e.Rio = rio;
        return dm.insertEstacao(e);
    }
    // Stage 1 and discharge 2 make these rows easy to tell apart from imported ones. obrig fills
    // Ponto_obrigatorio.
    void medida(int64_t est, double num, double obrig = 0) {
        db::Medida m;
        m.Estacao = static_cast<double>(est);
        m.Numero = num;
        m.Cota = 1;
        m.Vazao = 2;
        m.Ponto_obrigatorio = obrig;
        dm.insertMedida(m);
    }
    // Y is twice X, so each point is recognizable in the snapshots.
    void ponto(int64_t est, double x) {
        db::Ponto p;
        p.Estacao = static_cast<double>(est);
        p.X = x;
        p.Y = x * 2;
        dm.insertPonto(p);
    }
    // The whole local database as text, to compare before and after.
    std::string retrato() {
        // Every cell is followed by "|", nulls are written as NULL and each table ends with "--".
        // Rows come in id order, so any added, removed or changed row alters the text.
        std::string r;
        for (const char* sql :
             {"SELECT IdEstacao, Rio, Codigo, Descricao FROM Estacao ORDER BY IdEstacao",
              "SELECT Estacao, Numero, Data, Cota, Vazao, Area, Velocidade, Ponto_obrigatorio"
              " FROM Medida ORDER BY Id_medida",
              "SELECT Estacao, X, Y, Perfil FROM Ponto ORDER BY IdPonto",
              "SELECT IdRio, Nome FROM Rio ORDER BY IdRio"}) {
            auto st = dm.db().prepare(sql);
            while (st.step()) {
                for (int c = 0; c < st.columnCount(); ++c)
                    r += (st.isNull(c) ? "NULL" : st.getText(c)) + "|";
                r += "\n";
            }
            r += "--\n";
        }
        return r;
    }
};

} // namespace

TEST(HidroImportacao, MedicoesSubstituemAsDaEstacao) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    Local l;
    // The local station already exists and points to river 9000. That river is inserted afterwards
    // with a local name that the import must keep.
    int64_t id = l.estacao(100, 9000);
    l.dm.insertRio(db::Rio{9000, "NOME LOCAL"});
    l.medida(id, 1);
    l.medida(id, 2, 3);  // a mandatory-point copy goes too
    int64_t outra = l.estacao(555);
    l.medida(outra, 1);

    std::vector<int> progresso;
    HidroHooks hooks;
    hooks.progress = [&](int p) { progresso.push_back(p); };
    // Records 1, 2 and 3 qualify. Record 4 is marked repeated, and record 5 has Temporario 0 and
    // level 2.
    auto r = importaMedicoes(l.dm, h, 100, Situacao::Novo, Consistencia::Bruto, hooks);
    EXPECT_FALSE(r.estacaoCriada);
    EXPECT_FALSE(r.rioCriado);
    EXPECT_EQ(r.idEstacao, id);
    EXPECT_EQ(r.inseridos, 3);
    EXPECT_EQ(r.mensagem, "Total de registros para a estação 100 " + kNomeLongo + ": 3");
    EXPECT_EQ(r.caixa, Caixa::Confirmacao);
    // One progress call per inserted row, each giving that row's share of the three: 33, 66, 100.
    EXPECT_EQ(progresso, (std::vector<int>{33, 66, 100}));

    auto m = l.dm.qu_medida1(id);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].Numero, 11);
    EXPECT_FALSE(m[0].Data);             // no date in Hidro: empty Data
    EXPECT_FALSE(m[0].Area);
    EXPECT_FALSE(m[0].Velocidade);
    EXPECT_EQ(m[1].Numero, 12);
    EXPECT_EQ(m[1].Data, (Date{1999, 3, 4}));
    EXPECT_EQ(m[1].Cota, 151);
    EXPECT_EQ(m[1].Vazao, 33.75);
    EXPECT_EQ(m[1].Area, 40.5);
    EXPECT_EQ(m[1].Velocidade, 0.83);
    EXPECT_EQ(m[2].Numero, 13);          // removed in Hidro, but listed: copied
    // The local copy with Ponto_obrigatorio 3 is replaced along with the other local row.
    for (auto& x : m) EXPECT_EQ(x.Ponto_obrigatorio, 0);
    // Only the rows of the imported station are replaced.
    EXPECT_EQ(l.dm.qu_medida1(outra).size(), 1u);
    EXPECT_EQ(l.dm.rioPorId(9000)->Nome, "NOME LOCAL");  // an existing river is kept

    // The same group again gives the same rows.
    importaMedicoes(l.dm, h, 100, Situacao::Novo, Consistencia::Bruto);
    // A second import replaces the rows again instead of appending, so the count stays at 3.
    EXPECT_EQ(l.dm.qu_medida1(id).size(), 3u);
}

TEST(HidroImportacao, EstacaoERioCriados) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    Local l;
    // Only record 5 (number 20) of station 100 has Temporario 0 and level 2, and it is the single
    // row copied.
    auto r = importaMedicoes(l.dm, h, 100, Situacao::Permanente, Consistencia::Consistido);
    EXPECT_TRUE(r.estacaoCriada);
    EXPECT_TRUE(r.rioCriado);
    auto e = l.dm.estacaoPorCodigo(100);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Descricao, db::cutText(kNomeLongo, 30));
    EXPECT_EQ(e->Rio, 9000.0);
    EXPECT_EQ(l.dm.rioPorId(9000)->Nome, db::cutText(kRioLongo, 30));
    EXPECT_EQ(l.dm.qu_medida1(e->IdEstacao).size(), 1u);

    // A river code Hidro does not know.
    auto r2 = importaMedicoes(l.dm, h, 200, Situacao::Novo, Consistencia::Bruto);
    EXPECT_TRUE(r2.rioCriado);
    EXPECT_EQ(l.dm.rioPorId(7777)->Nome, kSemRioDefinido);
    // No river code at all: the station has no river and no river is made.
    auto r3 = importaMedicoes(l.dm, h, 400, Situacao::Novo, Consistencia::Bruto);
    EXPECT_TRUE(r3.estacaoCriada);
    EXPECT_FALSE(r3.rioCriado);
    EXPECT_FALSE(l.dm.estacaoPorCodigo(400)->Rio);
    // The rivers are now 9000 and 7777. Station 400's null river code created none.
    EXPECT_EQ(l.dm.qu_rio1().size(), 2u);

    // A code missing from the Hidro station table.
    EXPECT_THROW(importaMedicoes(l.dm, h, 999, Situacao::Novo, Consistencia::Bruto), Error);
}

TEST(HidroImportacao, GrupoVazio) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    Local l;
    // Every fixture row has Importado 0, so this group is empty.
    auto r = importaMedicoes(l.dm, h, 100, Situacao::Importado, Consistencia::Bruto);
    EXPECT_TRUE(r.semRegistros);
    EXPECT_EQ(r.mensagem, kMsgSemRegistros);
    EXPECT_EQ(r.caption, "");
    // The station and its river are created all the same, without measurements.
    ASSERT_TRUE(l.dm.estacaoPorCodigo(100));
    EXPECT_TRUE(l.dm.rioPorId(9000));

    int64_t id = l.dm.estacaoPorCodigo(100)->IdEstacao;
    l.medida(id, 5);
    // An empty group deletes nothing, so the local measurement 5 survives.
    importaMedicoes(l.dm, h, 100, Situacao::Importado, Consistencia::Consistido);
    EXPECT_EQ(l.dm.qu_medida1(id).size(), 1u);  // kept
}

TEST(HidroImportacao, NumerosRepetidosEFaltasSeguemOPlano) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    // Runs once with station 300 already stored locally and once without it. Refusing the plan
    // must change nothing in either case.
    for (bool estacaoExiste : {true, false}) {
        SCOPED_TRACE(estacaoExiste);
        Local l;
        if (estacaoExiste) {
            int64_t id = l.estacao(300);
            l.medida(id, 7);
            l.medida(id, 8, 1);
        }
        // The report refused: neither the old rows nor a station or river change.
        const std::string antes = l.retrato();
        std::optional<import::PlanoImportacao> visto;
        HidroHooks recusa;
        // Records the plan it is shown and refuses it.
        recusa.confirmaPlano = [&](const import::PlanoImportacao& p) {
            visto = p;
            return false;
        };
        auto r = importaMedicoes(l.dm, h, 300, Situacao::Novo, Consistencia::Bruto, recusa);
        EXPECT_TRUE(r.cancelado);
        // Even when the station was missing, refusing creates neither the station nor its river.
        EXPECT_EQ(l.retrato(), antes);
        ASSERT_TRUE(visto);
        // Two rows are skipped: number 5 (record 11) for having no stage, and number 9 (record 12)
        // for repeating record 8.
        ASSERT_EQ(visto->pulados.size(), 2u);
        EXPECT_EQ(visto->pulados[0].motivo, import::MotivoPulo::SemCota);
        EXPECT_EQ(visto->pulados[0].linha.numero, 5.0);
        EXPECT_EQ(visto->pulados[1].motivo, import::MotivoPulo::Repetida);
        EXPECT_EQ(visto->pulados[1].linha.numero, 9.0);
        EXPECT_EQ(visto->pulados[1].ondeRepete, "registro 8");  // 7 rows of 100 and 200 first

        // Accepted: every gauging with a stage and a discharge, once.
        auto ok = importaMedicoes(l.dm, h, 300, Situacao::Novo, Consistencia::Bruto);
        // Six rows were read and two were skipped, leaving four.
        EXPECT_EQ(ok.inseridos, 4);
        auto m = l.dm.qu_medida1(ok.idEstacao);
        std::vector<std::pair<double, double>> numeroCota;
        for (auto& x : m) numeroCota.emplace_back(x.Numero, x.Cota);
        std::sort(numeroCota.begin(), numeroCota.end());
        // Numbers 1 and 2 (records 8 and 9) keep theirs. The row without a number (stage 130) gets
        // 3, and the second number 1 (record 10, stage 120) gets 4. The local rows 7 and 8 are
        // gone.
        EXPECT_EQ(numeroCota, (std::vector<std::pair<double, double>>{
                                  {1, 100}, {2, 110}, {3, 130}, {4, 120}}));
        // The row without a number is listed first, then the repeated number 1 moved to 4.
        ASSERT_EQ(ok.plano.renumerados.size(), 2u);
        EXPECT_FALSE(ok.plano.renumerados[0].linha.numero);
        EXPECT_EQ(ok.plano.renumerados[1].linha.numero, 1.0);
        EXPECT_EQ(ok.plano.renumerados[1].novo, 4.0);
    }
}

// Rows without stage or discharge stay absent when read: never 0.
TEST(HidroImportacao, CotaEVazaoNulasNaoViramZero) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    // All six rows of station 300 are returned, including record 11, whose stage is absent.
    auto m = h.ado_medicaoHidro(300, 0, 1, 1);
    ASSERT_EQ(m.size(), 6u);
    size_t semCota = 0;
    for (auto& x : m) {
        if (!x.Cota) ++semCota;
        else EXPECT_GT(*x.Cota, 0);
        EXPECT_TRUE(x.Vazao);
    }
    EXPECT_EQ(semCota, 1u);
}

TEST(HidroImportacao, PerfilSubstituiOsPontos) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    Local l;
    int64_t id = l.estacao(100);
    l.ponto(id, 99);  // from a .sec file: no profile
    int64_t outra = l.estacao(555);
    l.ponto(outra, 1);

    // In stored order, the points of the station as "X/Y/Perfil".
    auto pontos = [&](int64_t est) {
        std::vector<std::string> r;
        auto st = l.dm.db().prepare(
            "SELECT X, Y, Perfil FROM Ponto WHERE Estacao = ? ORDER BY IdPonto");
        st.bind(1, static_cast<double>(est));
        while (st.step())
            r.push_back(st.getText(0) + "/" + st.getText(1) + "/" + st.getText(2));
        return r;
    };

    // The four profiles are records 50 to 53, and perfis[0] is expected to be record 50.
    auto perfis = h.ado_perfisHidro(100);
    ASSERT_EQ(perfis.size(), 4u);
    std::vector<int> progresso;
    HidroHooks hooks;
    hooks.progress = [&](int p) { progresso.push_back(p); };
    // Survey 7 has two profiles (50 and 51): the chosen one comes alone, in
    // distance order, the two verticals at 20 m in their order in the file.
    auto r = importaPerfil(l.dm, h, 100, perfis[0], hooks);
    EXPECT_EQ(r.inseridos, 3);
    EXPECT_EQ(r.mensagem, "Total de registros para a secao 100 " + kNomeLongo + ": 3");
    EXPECT_EQ(progresso, (std::vector<int>{33, 66, 100}));
    // The point at 99 is gone, and every new point carries Perfil 50.
    EXPECT_EQ(pontos(id), (std::vector<std::string>{"0.0/500.0/50.0", "20.0/400.0/50.0",
                                                    "20.0/410.0/50.0"}));
    EXPECT_EQ(pontos(outra).size(), 1u);

    // By survey number, narrowed by date when the number is shared.
    PedidoLevantamento p8{8, {}, {}};
    importaLevantamento(l.dm, h, 100, p8);
    EXPECT_EQ(pontos(id), (std::vector<std::string>{"1.0/1.0/52.0", "2.0/2.0/52.0"}));
    // The date narrows survey 7 to record 51, which has a single vertical.
    PedidoLevantamento p7{7, Date{2001, 1, 2}, {}};
    EXPECT_EQ(importaLevantamento(l.dm, h, 100, p7).inseridos, 1);
    EXPECT_EQ(pontos(id), (std::vector<std::string>{"10.0/300.0/51.0"}));

    // A profile without survey number brings its own verticals.
    auto r3 = importaPerfil(l.dm, h, 100, perfis[3]);
    EXPECT_EQ(r3.inseridos, 1);
    EXPECT_EQ(pontos(id), (std::vector<std::string>{"3.0/33.0/53.0"}));

    // A number shared by two profiles, or one the station lacks, is refused
    // with the candidates, and nothing changes.
    const std::string antes = l.retrato();
    struct Caso { PedidoLevantamento pedido; std::string texto; };
    // Survey 7 without a date lists both candidates, with point counts taken from their verticals.
    // Survey 9 does not exist. Level 1 excludes both profiles of survey 7, which are at level 2.
    const Caso recusas[] = {
        {{7, {}, {}},
         "tem 2 perfis do levantamento 7; indique a data e o nível de consistência do que"
         " deve ser importado:\n"
         "- 01/01/2001, nível 2 (Consistido), levantamento 7, 3 pontos, registro 50\n"
         "- 02/01/2001, nível 2 (Consistido), levantamento 7, 1 ponto, registro 51\n"},
        {{9, {}, {}}, "não tem perfil do levantamento 9. Perfis disponíveis:\n- 01/01/2001"},
        {{7, {}, 1}, "não tem perfil do levantamento 7 de nível 1. Perfis disponíveis:"},
    };
    for (auto& c : recusas) {
        try {
            importaLevantamento(l.dm, h, 100, c.pedido);
            ADD_FAILURE() << c.texto;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.texto), std::string::npos) << e.what();
        }
        // Each refusal must leave the local database exactly as the snapshot.
        EXPECT_EQ(l.retrato(), antes);
    }
}

// Choosing the survey: the number alone, or with date and level, must name
// exactly one profile (the real raw and consisted copies share number and
// date).
TEST(HidroImportacao, EscolhaDoLevantamento) {
    // Every profile claims 74 points, so the descriptions differ only by date, level, survey and
    // record.
    auto perfil = [](int64_t reg, std::optional<double> num, Date data, int64_t nivel) {
        PerfilHidro p;
        p.RegistroID = reg;
        p.NumLevantamento = num;
        p.Data = data;
        p.NivelConsistencia = nivel;
        p.TotPontos = 74;
        return p;
    };
    const Date d97{1997, 8, 15};
    // Records 81 and 92 share survey 3 and date and differ only in level. Record 94 is survey 3 on
    // another date, 93 is survey 2 and 95 has no survey number.
    const std::vector<PerfilHidro> perfis = {
        perfil(81, 3, d97, 1), perfil(92, 3, d97, 2), perfil(93, 2, Date{1996, 6, 21}, 2),
        perfil(94, 3, Date{1998, 1, 1}, 2), perfil(95, std::nullopt, d97, 1)};
    // Dates print as dd/mm/yyyy, and level 1 is named Bruto.
    EXPECT_EQ(descricaoPerfil(perfis[0]),
              "15/08/1997, nível 1 (Bruto), levantamento 3, 74 pontos, registro 81");

    struct Caso {
        PedidoLevantamento pedido;
        std::vector<int64_t> registros;
    };
    // Candidates come back in the order of perfis. {3, d97, {}} gives 81 and 92, {3, {}, 2} gives
    // 92 and 94, and {2, {}, 1} gives nothing because record 93 is at level 2.
    const Caso casos[] = {
        {{2, {}, {}}, {93}},                       // unique by number
        {{3, {}, {}}, {81, 92, 94}},               // several: the candidates
        {{3, d97, {}}, {81, 92}},                  // date alone: raw and consisted
        {{3, d97, 1}, {81}},
        {{3, d97, 2}, {92}},
        {{3, {}, 2}, {92, 94}},
        {{3, Date{1997, 8, 16}, {}}, {}},          // no match
        {{2, {}, 1}, {}},
        {{4, {}, {}}, {}},
    };
    for (auto& c : casos) {
        std::vector<int64_t> r;
        for (auto& p : candidatosLevantamento(perfis, c.pedido)) r.push_back(*p.RegistroID);
        EXPECT_EQ(r, c.registros) << "levantamento " << c.pedido.numero;
    }
}

// A vertical without distance or elevation cannot be placed in the section:
// the copy is refused, naming the survey and its record, and nothing changes
// (no point stored as 0, none left out, no station created).
TEST(HidroImportacao, VerticalSemDistanciaOuCota) {
    TempDir tmp;
    HidroSpec s = spec();
    using P = HidroSpec::Perf;
    // Both profiles belong to station 100, which the empty Local lacks.
    s.perfil(P{70, 100, "30", q("2004-06-07")}).perfil(P{71, 100, "31", q("2004-06-08")});
    s.vertical(70, 0, 10).vertical(70, 5, 4);
    // Pushed raw because vertical() cannot write a null. Profile 70's third vertical has no
    // distance.
    s.tabela("PerfilTransversalVert").linhas.push_back({"70", NUL, "3"});
    s.vertical(71, 0, 10);
    // Profile 71 gets two verticals without elevation, which the message counts as "2 verticais".
    s.tabela("PerfilTransversalVert").linhas.push_back({"71", "8", NUL});
    s.tabela("PerfilTransversalVert").linhas.push_back({"71", "9", NUL});
    // The spec text differs from spec(), so build writes a new file.
    auto h = ArquivoHidro::abrir(s.build(tmp).string());
    Local l;
    const std::string antes = l.retrato();
    struct Caso { int64_t registro; std::string texto; };
    const Caso casos[] = {
        {70, "perfil de 07/06/2004, nível 2 (Consistido), levantamento 30, 3 pontos, registro 70:"
             " 1 vertical sem distância ou sem cota."},
        {71, "levantamento 31, 3 pontos, registro 71: 2 verticais sem distância ou sem cota."},
    };
    for (auto& c : casos) {
        auto perfil = h.perfil(c.registro);
        ASSERT_TRUE(perfil);
        // Pass 0 imports the whole profile and pass 1 the list of its verticals. Both must give
        // the same refusal.
        for (int lote = 0; lote < 2; ++lote) {
            try {
                if (lote)
                    importaListaVerticais(l.dm, h, 100, h.verticaisDoPerfil(c.registro));
                else
                    importaPerfil(l.dm, h, 100, *perfil);
                ADD_FAILURE() << c.registro;
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.texto), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("nenhum dado foi alterado"),
                          std::string::npos);
            }
            // No station is created either, even though station 100 was missing.
            EXPECT_EQ(l.retrato(), antes);
        }
    }
}

TEST(HidroImportacao, PerfilSemVerticaisOuEstacaoSemPerfis) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    Local l;
    int64_t id = l.estacao(100);
    l.ponto(id, 1);
    l.ponto(id, 2);
    const std::string antes = l.retrato();

    // A survey with no verticals leaves the cross-section as it was.
    PerfilHidro vazio;
    // A profile with no record number finds no verticals.
    vazio.NumLevantamento = 42;
    auto r = importaPerfil(l.dm, h, 100, vazio);
    EXPECT_TRUE(r.semRegistros);
    EXPECT_EQ(r.mensagem, kMsgSemPontos);
    // The two existing points remain.
    EXPECT_EQ(l.retrato(), antes);

    // A station without profiles: the message, and the station is created.
    auto r2 = importaLevantamento(l.dm, h, 400, PedidoLevantamento{1, {}, {}});
    EXPECT_EQ(r2.mensagem, kMsgSemPerfis);
    EXPECT_EQ(r2.caption, "");
    EXPECT_TRUE(r2.estacaoCriada);
    EXPECT_TRUE(l.dm.qu_ponto1(r2.idEstacao).empty());
}

TEST(HidroImportacao, TabelaDeRios) {
    TempDir tmp;
    auto arq = spec().build(tmp);
    Local l;
    // River 9100 exists under an old name, and river 1 exists only locally.
    l.dm.insertRio(db::Rio{9100, "NOME ANTIGO"});
    l.dm.insertRio(db::Rio{1, "SÓ LOCAL"});
    // Takes the file path directly instead of an ArquivoHidro.
    auto r = ImportaDadosRio(l.dm, arq.string());
    EXPECT_EQ(r.mensagem, "Dados atualizados!");
    EXPECT_EQ(r.caption, "");
    // River 9000 is created and 9100 renamed, while river 1 is left untouched.
    EXPECT_EQ(r.criados, 1);
    EXPECT_EQ(r.atualizados, 1);
    const std::string uma = l.retrato();
    auto rios = l.dm.qu_rio1();
    ASSERT_EQ(rios.size(), 3u);
    EXPECT_EQ(l.dm.rioPorId(1)->Nome, "SÓ LOCAL");
    EXPECT_EQ(l.dm.rioPorId(9100)->Nome, "RIO PEQUENO");
    EXPECT_EQ(l.dm.rioPorId(9000)->Nome, db::cutText(kRioLongo, 30));
    // A second run changes nothing.
    ImportaDadosRio(l.dm, arq.string());
    EXPECT_EQ(l.retrato(), uma);

    // A file that is not a Hidro database changes nothing.
    EXPECT_THROW(ImportaDadosRio(l.dm, (tmp / "nada.mdb").string()), Error);
    EXPECT_EQ(l.retrato(), uma);
}

TEST(HidroImportacao, LinhaDeComando) {
    TempDir tmp;
    auto arq = spec().build(tmp).string();
    auto tool = tarvo::test::tarvoTool().string();
    auto dados = (tmp / "dados").string();
    std::string out;
    ASSERT_EQ(tarvo::test::runCommand("'" + tool + "' init '" + dados + "' 2>&1", &out), 0) << out;

    // Exit code 0 means success and 1 means a refused file or request. Code 2 is for rejected
    // arguments: lowercase "novo", level 3, an ISO date and an unknown subcommand.
    struct Caso { std::string args; int rc; std::string saida; };
    const Caso casos[] = {
        {"hidro stations '" + arq + "'", 0, "100\t" + kNomeLongo + "\t" + kRioLongo},
        {"hidro stations '" + arq + "' --json", 0, "\"levantamento\":7"},
        {"hidro import-measurements '" + arq + "' --data '" + dados +
             "' --station 100 --situation Novo --consistency Bruto",
         0, "Total de registros para a estação 100 " + kNomeLongo + ": 3"},
        {"hidro import-measurements '" + arq + "' --data '" + dados +
             "' --station 100 --situation novo --consistency Bruto",
         2, ""},
        {"hidro import-measurements '" + arq + "' --data '" + dados +
             "' --station 300 --situation Novo --consistency Bruto --dry-run --json",
         0, "\"station\":300,\"read\":6,\"imported\":4,\"dry_run\":true,\"skipped\":[{"
            "\"where\":\"registro 11\",\"number\":5,\"date\":\"2020-01-15\",\"stage_cm\":null,"
            "\"q\":10.5,\"reason\":\"sem cota\"}"},
        {"hidro import-measurements '" + arq + "' --data '" + dados +
             "' --station 300 --situation Novo --consistency Bruto",
         0, "gravada como nº 4, número repetido (já é de registro 8)."},
        {"hidro import-profile '" + arq + "' --data '" + dados + "' --station 100 --survey 7", 1,
         "tem 2 perfis do levantamento 7"},
        {"hidro import-profile '" + arq + "' --data '" + dados +
             "' --station 100 --survey 7 --date 01/01/2001 --level 2",
         0, "Total de registros para a secao 100 " + kNomeLongo + ": 3"},
        {"hidro import-profile '" + arq + "' --data '" + dados +
             "' --station 100 --survey 7 --date 01/01/2001 --level 1",
         1, "não tem perfil do levantamento 7 de 01/01/2001 de nível 1"},
        {"hidro import-profile '" + arq + "' --data '" + dados +
             "' --station 100 --survey 7 --level 3",
         2, ""},
        {"hidro import-profile '" + arq + "' --data '" + dados +
             "' --station 100 --survey 7 --date 2001-01-01",
         2, ""},
        {"hidro stations '" + arq + "'", 0, "200\tSEM RIO NO HIDRO\tsem rio definido"},
        {"hidro stations '" + arq + "' --json", 0, "\"rio\":\"sem rio definido\",\"rio_definido\":false"},
        {"hidro import-rivers '" + arq + "' --data '" + dados + "'", 0, "Dados atualizados!"},
        {"hidro import-rivers /etc/hostname --data '" + dados + "'", 1,
         "não é um banco de dados do MS Access"},
        {"hidro frobnicate x", 2, ""},
    };
    // The cases run in order against the same data directory, and 2>&1 makes messages written to
    // stderr part of out.
    for (auto& c : casos) {
        int rc = tarvo::test::runCommand("'" + tool + "' " + c.args + " 2>&1", &out);
        EXPECT_EQ(rc, c.rc) << c.args << "\n" << out;
        // An empty expected text is found in any output, so those cases check only the exit code.
        EXPECT_NE(out.find(c.saida), std::string::npos) << c.args << "\n" << out;
    }
    out.clear();
    // Station 100 was created by the import-measurements case, with its name cut to 30 characters.
    tarvo::test::runCommand("'" + tool + "' stations --data '" + dados + "'", &out);
    EXPECT_NE(out.find("100\t" + db::cutText(kNomeLongo, 30)), std::string::npos) << out;
}

// The station request of the other build's batch: giving up changes nothing,
// and a station made by the request goes away with a refused copy.
TEST(HidroImportacao, PedidoDeEstacao) {
    TempDir tmp;
    auto h = ArquivoHidro::abrir(spec().build(tmp).string());
    Local l;
    const std::string vazio = l.retrato();
    int pedidos = 0;
    HidroHooks desiste;
    // Asked once because station 100 is missing locally. Returning nullopt gives up the import.
    desiste.novaEstacao = [&](const EstacaoHidro& e) -> std::optional<int64_t> {
        ++pedidos;
        EXPECT_EQ(e.codigo, 100);
        EXPECT_EQ(e.nome, kNomeLongo);
        return std::nullopt;
    };
    auto r = importaMedicoes(l.dm, h, 100, Situacao::Novo, Consistencia::Bruto, desiste);
    EXPECT_TRUE(r.cancelado);
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(l.retrato(), vazio);

    HidroHooks cria;
    // Creates the station itself and returns its id, so the import uses that station.
    cria.novaEstacao = [&](const EstacaoHidro& e) -> std::optional<int64_t> {
        db::Estacao n;
        n.Codigo = e.codigo;
        n.Descricao = "DIGITADA";
        return l.dm.insertEstacao(n);
    };
    // The database refuses a row after the request made the station.
    l.dm.db().exec("CREATE TRIGGER recusa BEFORE INSERT ON Medida"
                   " BEGIN SELECT RAISE(ABORT, 'recusada'); END;");
    EXPECT_THROW(importaMedicoes(l.dm, h, 300, Situacao::Novo, Consistencia::Bruto, cria),
                 Error);
    l.dm.db().exec("DROP TRIGGER recusa");
    // The station made by the hook was undone along with the refused copy.
    EXPECT_EQ(l.retrato(), vazio);
    // Profile 52's two verticals, with station 100 again created through the hook.
    auto ok = importaListaVerticais(l.dm, h, 100, h.verticaisDoPerfil(52), cria);
    EXPECT_TRUE(ok.estacaoCriada);
    EXPECT_FALSE(ok.rioCriado);  // the request decides the river
    EXPECT_EQ(l.dm.estacaoPorCodigo(100)->Descricao, "DIGITADA");
    EXPECT_EQ(l.dm.qu_ponto1(ok.idEstacao).size(), 2u);
}

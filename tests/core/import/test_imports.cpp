// The three imports against a real data directory: what a station holds after
// an import, the station request of an unknown code, and that no bad input
// and no failure half-way changes anything.
#include <gtest/gtest.h>

#include <tuple>

#include "db/datamodule.h"
#include "import/fileimport.h"
#include "rsmfixture.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::import;
using test::RegistroTeste;

namespace {

using LinhaMedida = std::tuple<double, double, std::string, double, double, double, double, double>;
using LinhaPonto = std::tuple<double, double, double, double>;

// Each test gets its own TDM on a fresh temporary directory. semHooks is a default ImportHooks:
// with it an unknown station code ends in an Error instead of a request, as the unknown-code test
// checks.
class Importacao : public ::testing::Test {
protected:
    void SetUp() override { dm.open(dir.path()); }

    // Inserts a station with Rio 7 and returns the id from insertEstacao; measurement and point
    // rows are keyed by this id, so the tests pass it, not the code, to medidas and pontos.
    int64_t estacao(int64_t codigo, const std::string& nome = "POSTO") {
        db::Estacao e;
        e.Codigo = codigo;
        e.Descricao = nome;
        e.Rio = 7;
        return dm.insertEstacao(e);
    }
    std::string arquivo(const std::string& nome, const std::string& bytes) {
        auto p = dir / nome;
        test::writeFile(p, bytes);
        return p.string();
    }
    // Rows of a station, without the auto-increment keys.
    std::vector<LinhaMedida> medidas(int64_t est) {
        // Ordered by Id_medida, so the vector follows insertion order and can be compared with
        // file order; ifnull makes a missing date compare as an empty string.
        auto st = dm.db().prepare(
            "SELECT Estacao, Numero, ifnull(Data, ''), Cota, Vazao, Area, Velocidade,"
            " Ponto_obrigatorio FROM Medida WHERE Estacao = ? ORDER BY Id_medida");
        st.bind(1, est);
        std::vector<LinhaMedida> out;
        while (st.step())
            out.emplace_back(st.getDouble(0), st.getDouble(1), st.getText(2), st.getDouble(3),
                             st.getDouble(4), st.getDouble(5), st.getDouble(6), st.getDouble(7));
        return out;
    }
    std::vector<LinhaPonto> pontos(int64_t est) {
        // ifnull turns a missing Perfil into -1, which tells imported points, stored without one,
        // from the fixture's points that carry a Perfil.
        auto st = dm.db().prepare(
            "SELECT Estacao, X, Y, ifnull(Perfil, -1) FROM Ponto WHERE Estacao = ? ORDER BY IdPonto");
        st.bind(1, est);
        std::vector<LinhaPonto> out;
        while (st.step())
            out.emplace_back(st.getDouble(0), st.getDouble(1), st.getDouble(2), st.getDouble(3));
        return out;
    }
    int64_t conta(const char* tabela) {
        // Counts the rows of the whole table across all stations, so it also catches rows written
        // to a station other than the one checked.
        auto st = dm.db().prepare(std::string("SELECT count(*) FROM ") + tabela);
        st.step();
        return st.getInt(0);
    }
    // A station with measurements (a mandatory-point copy among them) and a section.
    int64_t estacaoComDados(int64_t codigo) {
        // Three measurements dated 1 to 3 January 1990 with stages 101 to 103 and flows 10 to 30,
        // the third with Ponto_obrigatorio 2; the two points form the section that SEC replaces
        // and COP must leave alone.
        int64_t id = estacao(codigo);
        for (int i = 1; i <= 3; ++i) {
            db::Medida m;
            m.Estacao = static_cast<double>(id);
            m.Numero = i;
            m.Data = Date{1990, 1, i};
            m.Cota = 100 + i;
            m.Vazao = 10 * i;
            m.Ponto_obrigatorio = i == 3 ? 2 : 0;
            dm.insertMedida(m);
        }
        dm.insertPonto(db::Ponto{static_cast<double>(id), 0, 500, 0, 4711.0});
        dm.insertPonto(db::Ponto{static_cast<double>(id), 10, 100, 0, 4711.0});
        return id;
    }

    test::TempDir dir;
    db::TDM dm;
    ImportHooks semHooks;
};

// The header holds the code and then a river name; data lines are date, number, stage, discharge,
// velocity, area, stored as stage, discharge, area, velocity. Two-digit years 98, 20 and 21 become
// 1998, 2020 and 2021, and the blank line is skipped.
const std::string kCop =
    "58110002 PARAIBA DO SUL\r\n"
    "15/03/98 12 135 48.30 0.62 77.90\r\n"
    "16/04/20 13 140 50 0.7 80\r\n"
    "\r\n"
    "01/01/21 14 150 55.5 0.75 74\r\n";

// Running the same file twice still leaves three rows in the whole Medida table, so the import
// replaces the station's measurements instead of appending to them.
TEST_F(Importacao, CopReplacesTheMeasurementsAndReimportLeavesTheSameRows) {
    int64_t id = estacaoComDados(58110002);
    auto r = ImportaDadosCOP(dm, arquivo("a.cop", kCop), semHooks);
    EXPECT_FALSE(r.cancelado);
    EXPECT_FALSE(r.estacaoCriada);
    EXPECT_EQ(r.idEstacao, id);
    EXPECT_EQ(r.inseridos, 3);
    EXPECT_EQ(r.mensagem, "Total de registros inseridos: 3");
    EXPECT_EQ(r.caption, "58110002");
    double e = static_cast<double>(id);
    std::vector<LinhaMedida> esperado = {
        {e, 12, "1998-03-15", 135, 48.30, 77.90, 0.62, 0},
        {e, 13, "2020-04-16", 140, 50, 80, 0.7, 0},
        {e, 14, "2021-01-01", 150, 55.5, 74, 0.75, 0},
    };
    EXPECT_EQ(medidas(id), esperado); // mandatory-point copy gone too
    EXPECT_EQ(pontos(id).size(), 2u); // the section is not touched

    auto r2 = ImportaDadosCOP(dm, arquivo("a.cop", kCop), semHooks);
    EXPECT_EQ(r2.inseridos, 3);
    EXPECT_EQ(medidas(id), esperado);
    EXPECT_EQ(conta("Medida"), 3);
}

TEST_F(Importacao, OnlyTheCodeLineEmptiesTheStation) {
    int64_t id = estacaoComDados(99);
    // A file of only the code line gives zero rows but still empties the station: COP removes all
    // its measurements, SEC all its points.
    auto r = ImportaDadosCOP(dm, arquivo("v.cop", "99\r\n"), semHooks);
    EXPECT_EQ(r.inseridos, 0);
    EXPECT_EQ(r.mensagem, "Total de registros inseridos: 0");
    EXPECT_TRUE(medidas(id).empty());

    auto s = ImportaDadosSEC(dm, arquivo("v.sec", "99\r\n\r\n"), semHooks);
    EXPECT_EQ(s.mensagem, "Total de registros inseridos: 0");
    EXPECT_EQ(s.caption, "99");
    EXPECT_TRUE(pontos(id).empty());
}

TEST_F(Importacao, SecReplacesHidroPointsInFileOrder) {
    int64_t id = estacaoComDados(321);
    // Points keep file order, a negative stage such as -10 is accepted, and Perfil is left empty,
    // read here as -1; the three measurements stay.
    auto r = ImportaDadosSEC(dm, arquivo("s.sec", "321\n0 520\n12.5 80.5\n5 -10\n"), semHooks);
    EXPECT_EQ(r.inseridos, 3);
    double e = static_cast<double>(id);
    EXPECT_EQ(pontos(id), (std::vector<LinhaPonto>{{e, 0, 520, -1}, {e, 12.5, 80.5, -1}, {e, 5, -10, -1}}));
    EXPECT_EQ(medidas(id).size(), 3u);
}

TEST_F(Importacao, SecWithCodeZeroAlwaysAsksForANewStation) {
    // A request goes out for code 0 even though estacaoComDados(0) made a station with that code,
    // and the points go to whatever id the hook returns; the result's caption still shows the code
    // from the file.
    int64_t zero = estacaoComDados(0);
    std::vector<PedidoEstacao> pedidos;
    ImportHooks h;
    int64_t nova = 0;
    h.novaEstacao = [&](const PedidoEstacao& p) -> std::optional<int64_t> {
        pedidos.push_back(p);
        nova = estacao(777, p.descricao); // the user typed another code in the dialog
        return nova;
    };
    auto r = ImportaDadosSEC(dm, arquivo("z.sec", "0\n1 2\n3 4\n"), h);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].codigo, 0);
    EXPECT_EQ(pedidos[0].descricao, "Estação código 0");
    EXPECT_EQ(pedidos[0].caption, "Inserir nova estação");
    EXPECT_TRUE(r.estacaoCriada);
    EXPECT_EQ(r.idEstacao, nova);
    EXPECT_EQ(r.caption, "0");
    EXPECT_EQ(pontos(nova).size(), 2u);
    EXPECT_EQ(pontos(zero).size(), 2u); // the existing station with code 0 keeps its section
    // The hook created the station with the description from the request, so this is the default
    // text offered for code 0.
    EXPECT_EQ(dm.estacaoPorId(nova)->Descricao, "Estação código 0");

    // Once more: asked again although a station with code 0 exists.
    h.novaEstacao = [&](const PedidoEstacao& p) -> std::optional<int64_t> {
        pedidos.push_back(p);
        return std::nullopt;
    };
    // The second request is cancelled, so cancelado is set and the station from the first run
    // keeps its two points.
    auto c = ImportaDadosSEC(dm, arquivo("z.sec", "0\n1 2\n"), h);
    EXPECT_EQ(pedidos.size(), 2u);
    EXPECT_TRUE(c.cancelado);
    EXPECT_EQ(pontos(nova).size(), 2u);
}

// Each format is run three times on the same file: with no hook, with a cancelled request and with
// an accepted one. The RSM request has its own caption and keeps the spaces of the code field in
// the description while the code is read as 654321; the SEC header keeps the sign and ignores the
// text after the code.
TEST_F(Importacao, UnknownCodeAsksForTheStationOfEachFormat) {
    struct Case {
        Formato f;
        std::string nome, bytes;
        int64_t codigo;
        std::string descricao, caption;
        long linhas;
    } cases[] = {
        {Formato::COP, "n.cop", "4321\n01/02/03 1 1 1 1 1\n", 4321, "Estação código 4321",
         "Inserir nova estação", 1},
        {Formato::SEC, "n.sec", "  -12 x\n1 1\n2 2\n", -12, "Estação código -12",
         "Inserir nova estação", 2},
        {Formato::RSM, "n.rsm",
         test::arquivoRSM("  654321", {RegistroTeste{1, 1, 2, 3, 1, 1, 1, 1}}), 654321,
         "Estação código   654321", "Inserir resumo de medições", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.nome);
        std::string path = arquivo(c.nome, c.bytes);
        // Without the hook: an error naming the code, nothing written.
        try {
            importaDados(c.f, dm, path, semHooks);
            ADD_FAILURE() << "sem erro";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.codigo)), std::string::npos)
                << e.what();
        }
        // Cancelled dialog: nothing written, no message.
        std::optional<PedidoEstacao> pedido;
        ImportHooks h;
        h.novaEstacao = [&](const PedidoEstacao& p) -> std::optional<int64_t> {
            pedido = p;
            return std::nullopt;
        };
        auto r = importaDados(c.f, dm, path, h);
        EXPECT_TRUE(r.cancelado);
        EXPECT_TRUE(r.mensagem.empty());
        ASSERT_TRUE(pedido);
        EXPECT_EQ(pedido->codigo, c.codigo);
        EXPECT_EQ(pedido->descricao, c.descricao);
        EXPECT_EQ(pedido->caption, c.caption);
        // The database holds no station here, so any row left by either refused attempt would make
        // this total non-zero.
        EXPECT_EQ(conta("Estacao") + conta("Medida") + conta("Ponto"), 0);
        // Confirmed dialog: the rows go to the new station.
        h.novaEstacao = [&](const PedidoEstacao& p) -> std::optional<int64_t> {
            return estacao(p.codigo, p.descricao);
        };
        auto ok = importaDados(c.f, dm, path, h);
        EXPECT_TRUE(ok.estacaoCriada);
        EXPECT_EQ(ok.inseridos, c.linhas);
        EXPECT_EQ(ok.caption, std::to_string(c.codigo));
        EXPECT_EQ(dm.estacaoPorCodigo(c.codigo)->IdEstacao, ok.idEstacao);
        // The next case expects Estacao, Medida and Ponto to total zero again after its cancelled
        // request, so the station made here is removed first.
        dm.deleteEstacao(ok.idEstacao);
    }
}

TEST_F(Importacao, RsmImportsEveryRecordTheLastIncluded) {
    int64_t id = estacaoComDados(58110002);
    // Fields are number, day, month, year, stage, discharge, area, velocity; the third record's
    // number goes into a 16-bit field.
    auto bytes = test::arquivoRSM("58110002", {RegistroTeste{1, 5, 3, 98, 135, 48.3, 77.9, 0.62},
                                               RegistroTeste{2, 6, 4, 7, 140, 50, 80, 0.7},
                                               RegistroTeste{40000 - 65536, 7, 5, 1987, 150, 55, 81, 0.75}});
    auto r = ImportaDadosRSM(dm, arquivo("r.rsm", bytes), semHooks);
    EXPECT_EQ(r.inseridos, 3);
    EXPECT_EQ(r.caption, "58110002");
    auto m = medidas(id);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(std::get<1>(m[0]), 1);
    EXPECT_EQ(std::get<2>(m[0]), "1998-03-05");
    EXPECT_NEAR(std::get<4>(m[0]), 48.3, 1e-9);
    EXPECT_NEAR(std::get<5>(m[0]), 77.9, 1e-9); // area
    EXPECT_NEAR(std::get<6>(m[0]), 0.62, 1e-9); // velocity
    EXPECT_EQ(std::get<2>(m[1]), "2007-04-06");
    // 40000 - 65536 = -25536 goes into the file as the bytes of 40000 and is read back signed, so
    // the stored number is -25536 again.
    EXPECT_EQ(std::get<1>(m[2]), -25536);
    // Years 98 and 7 become 1998 and 2007, while the four-digit 1987 stays as it is.
    EXPECT_EQ(std::get<2>(m[2]), "1987-05-07");
}

TEST_F(Importacao, RepeatedNumbersAndGaugingsGoThroughThePlan) {
    // No. 25 twice for two different gaugings, one gauging under two numbers.
    const std::string cop =
        "500\n"
        "06/07/2001 25 102 122.8 0.9 136\n"
        "24/01/2002 25 37 59.14 0.5 118\n"
        "06/07/2001 31 102 122.8 0.9 136\n"
        "10/02/2002 30 40 61 0.5 120\n";
    // Records 1 and 3 are the same gauging under 25 and 26, record 2 is another gauging under 25;
    // record 3 is skipped, so 26 is free and record 2 takes it.
    const std::string rsm = test::arquivoRSM(
        "500", {RegistroTeste{25, 6, 7, 1, 102, 122.8, 136, 0.9},
                RegistroTeste{25, 24, 1, 2, 37, 59.14, 118, 0.5},
                RegistroTeste{26, 6, 7, 1, 102, 122.8, 136, 0.9}});
    struct Case {
        Formato f;
        std::string nome, bytes;
        std::vector<std::pair<double, std::string>> gravadas;  // number, date
        std::string pulada, renumerada;
    } cases[] = {
        {Formato::COP, "p.cop", cop, {{25, "2001-07-06"}, {31, "2002-01-24"}, {30, "2002-02-10"}},
         "linha 4", "linha 3"},
        {Formato::RSM, "p.rsm", rsm, {{25, "2001-07-06"}, {26, "2002-01-24"}}, "registro 3",
         "registro 2"},
    };
    int64_t id = estacaoComDados(500);
    for (auto& c : cases) {
        SCOPED_TRACE(c.nome);
        auto path = arquivo(c.nome, c.bytes);
        auto antes = medidas(id);
        // Refused report: nothing written, no station asked for.
        std::vector<PlanoImportacao> vistos;
        ImportHooks h;
        // Refusing the plan returns cancelado with the station's rows untouched; the plan shown
        // still lists one skipped and one renumbered row.
        h.confirmaPlano = [&](const PlanoImportacao& p) {
            vistos.push_back(p);
            return false;
        };
        bool pediu = false;
        h.novaEstacao = [&](const PedidoEstacao&) -> std::optional<int64_t> {
            pediu = true;
            return std::nullopt;
        };
        auto r = importaDados(c.f, dm, path, h);
        EXPECT_TRUE(r.cancelado);
        EXPECT_FALSE(pediu);
        EXPECT_EQ(medidas(id), antes);
        ASSERT_EQ(vistos.size(), 1u);
        ASSERT_EQ(vistos[0].pulados.size(), 1u);
        EXPECT_EQ(vistos[0].pulados[0].linha.onde, c.pulada);
        ASSERT_EQ(vistos[0].renumerados.size(), 1u);
        EXPECT_EQ(vistos[0].renumerados[0].linha.onde, c.renumerada);
        // The renumbered entry keeps the row as read, so its numero is the old 25, not the new
        // one.
        EXPECT_EQ(vistos[0].renumerados[0].linha.numero, 25.0);
        // Accepted: every gauging once, the second No. 25 under a new number.
        h.confirmaPlano = [](const PlanoImportacao&) { return true; };
        r = importaDados(c.f, dm, path, h);
        EXPECT_FALSE(r.cancelado);
        EXPECT_EQ(r.inseridos, static_cast<long>(c.gravadas.size()));
        auto m = medidas(id);
        ASSERT_EQ(m.size(), c.gravadas.size());
        for (size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(std::get<1>(m[i]), c.gravadas[i].first) << i;
            EXPECT_EQ(std::get<2>(m[i]), c.gravadas[i].second) << i;
        }
        // m[1] is the renumbered gauging in both formats; its discharge 59.14 shows the values
        // moved with the new number.
        EXPECT_NEAR(std::get<4>(m[1]), 59.14, 1e-9);
        EXPECT_EQ(r.plano.gravar.size(), c.gravadas.size());
    }
}

TEST_F(Importacao, BadInputLeavesTheStationAsItWas) {
    // ok1 and ok2 are valid records, so a bad third record fails only after two good ones have
    // been parsed.
    RegistroTeste ok1{1, 1, 1, 99, 1, 1, 1, 1}, ok2{2, 2, 1, 99, 1, 1, 1, 1};
    std::string rsm = test::arquivoRSM("500", {ok1, ok2, RegistroTeste{3, 3, 1, 99, 1, 1, 1, 1}});
    struct Case {
        Formato f;
        std::string nome, bytes, esperado;
    } cases[] = {
        {Formato::COP, "a.cop", "500\n01/01/99 1 1 1 1 1\n02/01/99 2 1 4,5 1 1\n",
         "linha 3, campo vazão: \"4,5\" não é um número válido"},
        {Formato::COP, "b.cop", "500\n01/01/99 1 1 1 1 1\n30/02/99 2 1 1 1 1\n",
         "linha 3, campo data: \"30/02/99\" não é uma data válida"},
        {Formato::COP, "c.cop", "500\n01/01/99 1 1 1 1 1\n01/01/99 2.5 1 1 1 1\n",
         "linha 3, campo número da medição"},
        {Formato::COP, "d.cop", "500\n01/01/99 1 1 1 1 1\n08/09/95 2 96",
         "linha 3, campo vazão: falta o valor"},
        {Formato::COP, "e.cop", "500\n15/03/1997 12 135 48.30 0.62\n", "linha 2, campo área: falta o valor"},
        {Formato::RSM, "a.rsm", rsm.substr(0, 64 * 3 - 1), "registro 3: registro incompleto (63 de 64 bytes)"},
        {Formato::RSM, "b.rsm", rsm.substr(0, 128) + test::registroRSM("500", RegistroTeste{3, 0, 1, 99, 1, 1, 1, 1}),
         "registro 3, campo data: dia 0, mês 1, ano 99"},
        {Formato::RSM, "d.rsm", test::arquivoRSM("50x", {ok1}), "registro 1, campo código da estação"},
        {Formato::SEC, "a.sec", "500\n1 2\n3 4\n5 y\n", "linha 4, campo cota: \"y\""},
        {Formato::SEC, "b.sec", "", "o arquivo está vazio"},
        {Formato::SEC, "c.sec", "500\n0 520\n10\n20 80\n", "linha 3, campo cota: falta o valor"},
        {Formato::SEC, "d.sec", "500\n0 520 10\n", "linha 2: \"10\": cada linha deve ter só"},
    };
    // Every case targets station 500, which holds data, so a partial write would change medidas or
    // pontos. The messages show how fields are counted: a short line reports the first absent
    // field from the left, a file cut to 191 bytes leaves 63 of 64 for record 3, and a SEC line
    // with three values is refused.
    int64_t id = estacaoComDados(500);
    auto medAntes = medidas(id);
    auto ptsAntes = pontos(id);
    ImportHooks h;
    bool pediu = false;
    h.novaEstacao = [&](const PedidoEstacao&) -> std::optional<int64_t> {
        pediu = true;
        return std::nullopt;
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.nome);
        std::string path = arquivo(c.nome, c.bytes);
        try {
            importaDados(c.f, dm, path, h);
            ADD_FAILURE() << "sem erro";
        } catch (const Error& e) {
            std::string msg = e.what();
            // Each message has to name the place and field, the file path, and say that no data
            // was changed.
            EXPECT_NE(msg.find(c.esperado), std::string::npos) << msg;
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            EXPECT_NE(msg.find("nenhum dado foi alterado"), std::string::npos) << msg;
        }
        EXPECT_EQ(medidas(id), medAntes);
        EXPECT_EQ(pontos(id), ptsAntes);
    }
    // A bad file with an unknown code is refused before any station is asked for.
    try {
        ImportaDadosCOP(dm, arquivo("u.cop", "9999\n01/01/99 x 1 1 1 1\n"), h);
        ADD_FAILURE() << "sem erro";
    } catch (const Error&) {
    }
    EXPECT_FALSE(pediu);
    // Only station 500 exists: the bad number x stopped the import before any request for code
    // 9999.
    EXPECT_EQ(conta("Estacao"), 1);
    // A file that cannot be opened, and a folder given as the file.
    for (auto p : {dir / "nao-existe.sec", dir.path()}) {
        for (auto f : {Formato::COP, Formato::SEC, Formato::RSM}) {
            try {
                // Each format must give the same open error for a missing file and for a
                // directory.
                importaDados(f, dm, p.string(), h);
                ADD_FAILURE() << "sem erro";
            } catch (const Error& e) {
                EXPECT_NE(std::string(e.what()).find("Não foi possível abrir o arquivo"),
                          std::string::npos) << e.what();
            }
        }
    }
    EXPECT_EQ(medidas(id), medAntes);
    EXPECT_EQ(pontos(id), ptsAntes);
}

TEST_F(Importacao, AFailureWhileWritingUndoesTheDeletion) {
    int64_t id = estacaoComDados(600);
    auto medAntes = medidas(id);
    auto ptsAntes = pontos(id);
    // The database refuses the third new row: what was deleted and inserted
    // before it must come back.
    dm.db().exec("CREATE TRIGGER recusa_m BEFORE INSERT ON Medida WHEN NEW.Numero = 30"
                 " BEGIN SELECT RAISE(ABORT, 'recusada'); END;"
                 "CREATE TRIGGER recusa_p BEFORE INSERT ON Ponto WHEN NEW.X = 30"
                 " BEGIN SELECT RAISE(ABORT, 'recusada'); END;");
    std::string cop = "600\n01/01/99 10 1 1 1 1\n01/01/99 20 2 1 1 1\n01/01/99 30 3 1 1 1\n";
    try {
        ImportaDadosCOP(dm, arquivo("t.cop", cop), semHooks);
        ADD_FAILURE() << "sem erro";
    } catch (const Error& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("t.cop\", linha 4: o banco de dados recusou a gravação (recusada)"),
                  std::string::npos) << msg;
        EXPECT_NE(msg.find("nenhum dado foi alterado"), std::string::npos) << msg;
    }
    EXPECT_EQ(medidas(id), medAntes);
    // In the RSM file the second record carries number 30, so the refusal comes after one insert.
    EXPECT_ANY_THROW(ImportaDadosRSM(
        dm, arquivo("t.rsm", test::arquivoRSM("600", {RegistroTeste{10, 1, 1, 1, 1, 1, 1, 1},
                                                       RegistroTeste{30, 1, 1, 1, 2, 1, 1, 1}})),
        semHooks));
    EXPECT_EQ(medidas(id), medAntes);
    // The SEC file's third point has X 30, which the Ponto trigger refuses.
    EXPECT_ANY_THROW(ImportaDadosSEC(dm, arquivo("t.sec", "600\n10 1\n20 2\n30 3\n"), semHooks));
    EXPECT_EQ(pontos(id), ptsAntes);
    // And the database is usable afterwards: no transaction was left open.
    EXPECT_EQ(ImportaDadosSEC(dm, arquivo("t2.sec", "600\n10 1\n"), semHooks).inseridos, 1);
}

TEST_F(Importacao, ProgressMovesByBytesFromZeroToHundred) {
    estacao(1);
    // 400 rows per format give enough bytes for more than 50 distinct progress values; each run
    // replaces the rows of station code 1 left by the one before.
    std::string cop = "1\n";
    for (int i = 1; i <= 400; ++i)
        cop += "01/01/99 " + std::to_string(i) + " " + std::to_string(i) + " 10 1 10\n";
    std::string sec = "1\n";
    for (int i = 1; i <= 400; ++i) sec += std::to_string(i) + " 100\n";
    std::string rsm;
    for (int i = 1; i <= 400; ++i) rsm += test::registroRSM("1", RegistroTeste{i, 1, 1, 99, static_cast<double>(i), 1, 1, 1});
    struct Case {
        Formato f;
        std::string nome, bytes;
    } cases[] = {{Formato::COP, "p.cop", cop}, {Formato::SEC, "p.sec", sec}, {Formato::RSM, "p.rsm", rsm}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.nome);
        std::vector<int> p;
        ImportHooks h;
        h.progress = [&](int v) { p.push_back(v); };
        importaDados(c.f, dm, arquivo(c.nome, c.bytes), h);
        ASSERT_GT(p.size(), 50u);
        EXPECT_EQ(p.front(), 0);
        EXPECT_EQ(p.back(), 100);
        EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
        EXPECT_EQ(std::adjacent_find(p.begin(), p.end()), p.end()); // reported only on change
    }
}

TEST(ComandoImport, DryRunWritesNothingAndJsonListsTheReport) {
    test::TempDir dir;
    auto tool = test::tarvoTool().string();
    auto cop = (dir / "x.cop").string();
    test::writeFile(cop, "7654\n06/07/2001 25 102 122.8 0.9 136\n24/01/2002 25 37 59.14 0.5 118\n"
                         "06/07/2001 31 102 122.8 0.9 136\n");
    std::string data = (dir / "dados").string();
    std::filesystem::create_directories(data);
    const std::string base = tool + " import cop '" + cop + "' --data '" + data + "'";
    std::string out;
    // The station does not exist: a dry run neither asks for it nor fails.
    int rc = test::runCommand(base + " --dry-run", &out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("3 medições lidas: 2 a gravar (1 com número novo), 1 ignorada."),
              std::string::npos) << out;
    EXPECT_NE(out.find("linha 3 (nº 25, 24/01/2002, cota 37 cm, vazão 59.14 m³/s): gravada como nº 26"),
              std::string::npos) << out;
    EXPECT_NE(out.find("nada foi gravado"), std::string::npos) << out;
    rc = test::runCommand(base + " --dry-run --json", &out);
    EXPECT_EQ(rc, 0);
    // The JSON must match exactly, key order included; skipped and renumbered entries carry the
    // place, numbers, ISO date, stage in cm, discharge and reason.
    EXPECT_EQ(out,
              "{\"station\":7654,\"read\":3,\"imported\":2,\"dry_run\":true,"
              "\"skipped\":[{\"where\":\"linha 4\",\"number\":31,\"date\":\"2001-07-06\","
              "\"stage_cm\":102,\"q\":122.8,\"reason\":\"repete linha 2\"}],"
              "\"renumbered\":[{\"where\":\"linha 3\",\"old\":25,\"new\":26,"
              "\"date\":\"2002-01-24\",\"stage_cm\":37,\"q\":59.14,"
              "\"reason\":\"número repetido (já é de linha 2)\"}]}\n");
    {
        // This handle lives only inside the braces, so it is closed before the tool runs again on
        // the same directory.
        db::TDM dm;
        dm.open(data);
        EXPECT_FALSE(dm.estacaoPorCodigo(7654));
    }
    // For real: the same report, then the rows written.
    rc = test::runCommand(base + " --create-station --json 2>/dev/null", &out);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("\"imported\":2,\"dry_run\":false"), std::string::npos) << out;
    db::TDM dm;
    dm.open(data);
    auto e = dm.estacaoPorCodigo(7654);
    ASSERT_TRUE(e);
    EXPECT_EQ(dm.qu_medida1(e->IdEstacao).size(), 2u);
    // A dry run over stored rows leaves them as they are.
    test::writeFile(cop, "7654\n01/01/2001 1 1 1 1 1\n");
    // The new file has a single row; as a dry run it must leave the two stored rows.
    rc = test::runCommand(base + " --dry-run", &out);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dm.qu_medida1(e->IdEstacao).size(), 2u);
}

TEST(ComandoImport, CreatesTheStationOnlyWhenAsked) {
    test::TempDir dir;
    auto tool = test::tarvoTool().string();
    auto cop = (dir / "x.cop").string();
    test::writeFile(cop, "7654 RIO\n15/03/98 12 135 48.30 0.62 77.90\n16/03/98 13 136 49 0.6 78\n");
    std::string data = (dir / "dados").string();
    std::filesystem::create_directories(data);
    std::string out;
    // Without --create-station the command exits 1; 2>&1 joins stderr to the captured output so
    // the message naming the code and the option can be checked.
    int rc = test::runCommand(tool + " import cop '" + cop + "' --data '" + data + "' 2>&1", &out);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("7654"), std::string::npos) << out;
    EXPECT_NE(out.find("--create-station"), std::string::npos) << out;

    rc = test::runCommand(tool + " import cop '" + cop + "' --data '" + data + "' --create-station", &out);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "Total de registros inseridos: 2\n");
    db::TDM dm;
    dm.open(data);
    auto e = dm.estacaoPorCodigo(7654);
    ASSERT_TRUE(e);
    // The default description is the text built from the code, not the RIO after the code in the
    // header, and Rio is left unset.
    EXPECT_EQ(e->Descricao, "Estação código 7654");
    EXPECT_FALSE(e->Rio);
    EXPECT_EQ(dm.qu_medida1(e->IdEstacao).size(), 2u);

    // An unknown format name, xls, is an option error and exits 2.
    rc = test::runCommand(tool + " import xls '" + cop + "' --data '" + data + "' 2>&1", &out);
    EXPECT_EQ(rc, 2);
    auto sec = (dir / "z.sec").string();
    test::writeFile(sec, "0\n1 2\n");
    // A SEC file with code 0 exits 1 with a message naming station code 0.
    rc = test::runCommand(tool + " import sec '" + sec + "' --data '" + data + "' 2>&1", &out);
    EXPECT_EQ(rc, 1);
    EXPECT_NE(out.find("código de estação 0"), std::string::npos) << out;
}

} // namespace

// Filling a data folder by hand: rivers, stations without a river, the
// command that creates a station, and the mark that tells an analysis its
// station changed.
#include <gtest/gtest.h>

#include <functional>

#include "db/datamodule.h"
#include "entry/cadastro.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::entry;

namespace {
// Each test opens a fresh data module on its own temporary directory.
class Cadastro : public ::testing::Test {
protected:
    void SetUp() override { dm.open(dir.path()); }
    test::TempDir dir;
    db::TDM dm;
};
} // namespace

// Rivers created by hand get keys -1, -2, … and so cannot collide with the positive codes of
// rivers inserted directly. The name is trimmed. Renaming a river to its own name in different
// letter case is accepted.
TEST_F(Cadastro, RiversTypedByHandGetNegativeKeysBesideHidroRivers) {
    dm.insertRio(db::Rio{56920000, "RIO DOCE"}); // a Hidro river code
    EXPECT_EQ(criarRio(dm, "  Rio Abaeté "), -1);
    EXPECT_EQ(criarRio(dm, "Córrego Fundo"), -2);
    EXPECT_EQ(dm.rioPorId(-1)->Nome, "Rio Abaeté");
    renomearRio(dm, -2, "Córrego Raso");
    EXPECT_EQ(dm.rioPorId(-2)->Nome, "Córrego Raso");
    renomearRio(dm, -2, "CÓRREGO RASO"); // its own name in other letters
    EXPECT_EQ(dm.rioPorId(-2)->Nome, "CÓRREGO RASO");
    EXPECT_EQ(dm.qu_rio1().size(), 3u);
}

// conferirNomeRio returns, for each bad name, the same message as the Error that criarRio throws.
// The duplicate check ignores case, including accented capitals, and the limit is 30 characters.
TEST_F(Cadastro, BadRiverNamesAreRefusedAndNothingIsStored) {
    dm.insertRio(db::Rio{7, "Rio Abaeté"});
    struct {
        const char* nome;
        std::string mensagem;
    } casos[] = {
        {"   ", "Digite o nome do rio."},
        {"rio abaeté", "Já existe um rio com o nome \"Rio Abaeté\"."},
        {"RIO ABAETÉ", "Já existe um rio com o nome \"Rio Abaeté\"."},
        {"Ribeirão das Almas do Alto Paraopeba", // 36 characters
         "O nome do rio \"Ribeirão das Almas do Alto Paraopeba\" tem mais de 30 caracteres."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(conferirNomeRio(dm, c.nome), c.mensagem);
        try {
            criarRio(dm, c.nome);
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.mensagem);
        }
    }
    // thirty accented characters fit
    EXPECT_EQ(conferirNomeRio(dm, "Ribeirão São João da Conceição"), "");
    EXPECT_EQ(dm.qu_rio1().size(), 1u);
    double outro = criarRio(dm, "Rio Pardo");
    // Renaming to another river's name throws, and so does renaming an id that does not exist. The
    // failed rename leaves "Rio Pardo" stored.
    EXPECT_THROW(renomearRio(dm, outro, "Rio Abaeté"), Error);
    EXPECT_THROW(renomearRio(dm, 999, "Rio Novo"), Error);
    EXPECT_EQ(dm.rioPorId(outro)->Nome, "Rio Pardo");
}

// criarEstacao trims the name and stores no river when given nullopt. It refuses an unknown river
// code or a blank name with Error, while a taken code raises the database's PostError.
TEST_F(Cadastro, StationsWithOrWithoutARiver) {
    double rio = criarRio(dm, "Rio Pardo");
    int64_t a = criarEstacao(dm, 100, " Ponte ", std::nullopt);
    int64_t b = criarEstacao(dm, 200, "Barra", rio);
    EXPECT_FALSE(dm.estacaoPorId(a)->Rio);
    EXPECT_EQ(dm.estacaoPorId(a)->Descricao, "Ponte");
    EXPECT_EQ(dm.estacaoPorId(b)->Rio, rio);
    EXPECT_THROW(criarEstacao(dm, 300, "X", 12345.0), Error);  // no such river
    EXPECT_THROW(criarEstacao(dm, 100, "Outra", std::nullopt), db::PostError); // code taken
    EXPECT_THROW(criarEstacao(dm, 400, "  ", std::nullopt), Error);
    EXPECT_EQ(dm.qu_estacao1().size(), 2u);
}

TEST_F(Cadastro, MarkFollowsTheStationAndItsMeasurementsNotMandatoryCopies) {
    int64_t a = criarEstacao(dm, 100, "Ponte", std::nullopt);
    int64_t b = criarEstacao(dm, 200, "Barra", std::nullopt);
    db::Medida m;
    m.Estacao = static_cast<double>(a);
    m.Numero = 1;
    m.Cota = 120;
    m.Vazao = 4.5;
    m.Id_medida = dm.insertMedida(m);
    // The mark stays the same while the station's data is unchanged. Only marks are compared here,
    // never their values.
    std::size_t antes = marcaDadosEstacao(dm, a);
    EXPECT_EQ(marcaDadosEstacao(dm, a), antes);

    // what an analysis writes itself, or another station's data: no change
    db::Medida copia = m;
    copia.Numero = 9999;
    copia.Ponto_obrigatorio = 1;
    dm.insertMedida(copia);
    db::Medida outra = m;
    outra.Estacao = static_cast<double>(b);
    dm.insertMedida(outra);
    dm.insertPonto(db::Ponto{static_cast<double>(a), 0, 100, 0, {}});
    // The mark does not move for a mandatory copy (Ponto_obrigatorio 1), a measurement of station
    // b, or a section point of station a.
    EXPECT_EQ(marcaDadosEstacao(dm, a), antes);

    // each of these is a change
    struct {
        const char* nome;
        std::function<void()> mudar;
    } casos[] = {
        {"vazão", [&] { m.Vazao = 4.6; dm.updateMedida(m); }},
        {"área", [&] { m.Area = 12; dm.updateMedida(m); }},
        {"nova medição", [&] { db::Medida n = m; n.Numero = 2; dm.insertMedida(n); }},
        {"nome", [&] { auto e = *dm.estacaoPorId(a); e.Descricao = "Ponte Nova"; dm.updateEstacao(e); }},
        {"rio", [&] { auto e = *dm.estacaoPorId(a); e.Rio = criarRio(dm, "Rio X"); dm.updateEstacao(e); }},
        {"medição apagada", [&] { dm.deleteMedida(m.Id_medida); }},
    };
    // Each mark is compared with the mark after the previous change, so every step must move it,
    // not just differ from the first.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.mudar();
        std::size_t depois = marcaDadosEstacao(dm, a);
        EXPECT_NE(depois, antes);
        antes = depois;
    }
    dm.deleteEstacao(a);
    // Once the station is gone the mark is 0.
    EXPECT_EQ(marcaDadosEstacao(dm, a), 0u);
}

// The tool exits 1 when the data rules refuse a station and 2 when an argument is missing. The
// output carries the message in both cases.
TEST(ComandoStation, AddsAStationWithOrWithoutARiver) {
    test::TempDir dir;
    const std::string data = (dir / "dados").string();
    std::string out;
    ASSERT_EQ(test::runTarvo("init '" + data + "'", &out), 0) << out;
    EXPECT_EQ(test::runTarvo("station add --data '" + data + "' --code 123 --name 'Ponte Nova'", &out), 0) << out;
    struct {
        std::string args;
        int rc;
        std::string mensagem;
    } casos[] = {
        {"--code 123 --name X", 1, "Já existe estação com este código!"},
        {"--code 124 --name X --river 5", 1, "O rio 5 não existe neste diretório de dados."},
        {"--code 12x --name X", 1, "O código da estação \"12x\" não é válido"},
        {"--code 125", 2, "--name"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(test::runTarvo("station add --data '" + data + "' " + c.args + "", &out), c.rc);
        EXPECT_NE(out.find(c.mensagem), std::string::npos) << out;
    }
    EXPECT_EQ(test::runTarvo("stations --data '" + data + "'", &out), 0);
    // Only the first station was stored. It is printed tab-separated with its code, its name, the
    // no-river text and two zero fields.
    EXPECT_EQ(out, "123\tPonte Nova\tsem rio definido\t0\t0\n");
}

// The local database: schema, keys, post-error rules, shared queries.
#include <gtest/gtest.h>

#include "common/date.h"
#include "db/config.h"
#include "db/datamodule.h"
#include "db/schema.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::db;

namespace {

// Each test gets a fresh temporary directory and a data module opened on it in SetUp, so no rows
// carry over between tests.
struct DbFixture : ::testing::Test {
    test::TempDir dir;
    TDM dm;
    void SetUp() override { dm.open(dir.path()); }

    // Inserts a station whose description is built from its code (code 100 gives "EST 100"). The
    // optional river is stored as given. The returned row id is the key that the other helpers and
    // queries take for the station.
    int64_t station(int64_t codigo, std::optional<double> rio = std::nullopt) {
        Estacao e;
        e.Codigo = codigo;
        e.Descricao = "EST " + std::to_string(codigo);
        e.Rio = rio;
        return dm.insertEstacao(e);
    }
    // Inserts a measurement for the station id est, always dated 3 May 2001. obr goes into
    // Ponto_obrigatorio, so passing 1.0 stores the row as a mandatory-point copy.
    void medida(int64_t est, double numero, double cota, double vazao, double obr = 0) {
        Medida m;
        m.Estacao = static_cast<double>(est);
        m.Numero = numero;
        m.Cota = cota;
        m.Vazao = vazao;
        m.Ponto_obrigatorio = obr;
        m.Data = Date{2001, 5, 3};
        dm.insertMedida(m);
    }
};

} // namespace

// A freshly opened empty directory gets the schema, WAL journaling and an empty station list.
TEST_F(DbFixture, NewDirectoryGetsSixTablesInWalMode) {
    EXPECT_TRUE(hasSchema(dm.db()));
    auto st = dm.db().prepare("PRAGMA journal_mode");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getText(0), "wal");
    EXPECT_TRUE(dm.qu_estacao1().empty());
}

// A file under the expected name that is not SQLite must make open throw with the Portuguese
// message. Its bytes must stay unchanged and the module must stay closed.
TEST(DbOpen, ForeignFileIsRefusedAndLeftUntouched) {
    test::TempDir dir;
    test::writeFile(dir / "tarvo.sqlite", "this is not a database at all");
    TDM dm;
    try {
        dm.open(dir.path());
        FAIL() << "open should fail";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("não é um banco de dados válido"), std::string::npos);
    }
    EXPECT_EQ(test::readFile(dir / "tarvo.sqlite"), "this is not a database at all");
    EXPECT_FALSE(dm.isOpen());
}

// The inner block closes the raw Database before TDM opens the same file. A valid SQLite file that
// lacks the application tables still makes open throw.
TEST(DbOpen, SqliteFileWithoutOurTablesIsRefused) {
    test::TempDir dir;
    {
        auto d = Database::open((dir / "tarvo.sqlite").string(), true);
        d.exec("CREATE TABLE other (x)");
    }
    TDM dm;
    EXPECT_THROW(dm.open(dir.path()), Error);
}

TEST_F(DbFixture, DuplicateKeysGiveThePortugueseMessages) {
    int64_t id = station(100);
    try {
        station(100);
        FAIL();
    } catch (const PostError& e) {
        EXPECT_STREQ(e.what(), "Já existe estação com este código!");
        EXPECT_EQ(e.caption(), "Erro!");
    }
    medida(id, 1, 100, 10);
    try {
        medida(id, 1, 120, 12);
        FAIL();
    } catch (const PostError& e) {
        EXPECT_STREQ(e.what(), "Já existe medida com esta numeração!");
        EXPECT_EQ(e.caption(), "Erro!");
    }
    // the table is as it was before the failed insert
    auto ms = dm.qu_medida1(id);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0].Cota, 100);
    // a river or a curve default duplicate gives the station message (shared rule)
    dm.insertRio(Rio{7, "A"});
    // A second river with code 7 is refused even though its name differs.
    EXPECT_THROW(dm.insertRio(Rio{7, "B"}), PostError);
    dm.insertCurvaDefault(CurvaDefault{1, 255, 1, 0});
    try {
        // Only the first field repeats the earlier row (1), yet the insert is refused, so the
        // other fields play no part in the duplicate check.
        dm.insertCurvaDefault(CurvaDefault{1, 0, 2, 3});
        FAIL();
    } catch (const PostError& e) {
        EXPECT_STREQ(e.what(), "Já existe estação com este código!");
    }
    // the same number at another station is fine
    int64_t other = station(200);
    EXPECT_NO_THROW(medida(other, 1, 100, 10));
}

// Rows come back ordered by Codigo (10, 20, 30) whatever the insert order. River names come
// through a left join, so a station with no river, or with the unknown river code 99, still
// appears with an empty nome.
TEST_F(DbFixture, StationListCountsAndLeftJoin) {
    dm.insertRio(Rio{5, "RIO DOCE"});
    int64_t a = station(30, 5.0);
    int64_t b = station(10);      // no river
    int64_t c = station(20, 99.0); // river missing from Rio
    medida(a, 1, 100, 10);
    medida(a, 2, 150, 20);
    medida(a, 1000, 300, 90, 1.0); // a mandatory point copy counts too
    // Station 20 reports this point's fifth field, 4711, as perfil, and its single point gives
    // total_secao 1.
    dm.insertPonto(Ponto{static_cast<double>(c), 1, 2, 0, 4711.0});
    auto rows = dm.qu_estacao1();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Codigo, 10);
    EXPECT_EQ(rows[0].IdEstacao, b);
    EXPECT_EQ(rows[0].nome, "");
    EXPECT_EQ(rows[0].total_medida, 0);
    EXPECT_EQ(rows[1].Codigo, 20);
    EXPECT_EQ(rows[1].nome, "");
    EXPECT_EQ(rows[1].total_secao, 1);
    EXPECT_EQ(rows[1].perfil, 4711.0);
    EXPECT_EQ(rows[2].nome, "RIO DOCE");
    // The count is three because the copy numbered 1000 is counted with the two ordinary
    // measurements.
    EXPECT_EQ(rows[2].total_medida, 3);
    EXPECT_EQ(rows[2].total_secao, 0);
}

// quDadosEstacaoAtual gives nothing for a station without measurements. Otherwise it aggregates
// the measurements (min stage 100, max discharge 20 here) and leaves the river name empty when the
// station has none.
TEST_F(DbFixture, StationSummaryNeedsMeasurementsNotARiver) {
    dm.insertRio(Rio{5, "RIO DOCE"});
    int64_t a = station(30, 5.0);
    EXPECT_FALSE(dm.quDadosEstacaoAtual(a)); // no measurements
    medida(a, 1, 100, 10);
    medida(a, 2, 150, 20);
    auto d = dm.quDadosEstacaoAtual(a);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->total_medida, 2);
    EXPECT_EQ(d->min_cota, 100);
    EXPECT_EQ(d->max_vazao, 20);
    EXPECT_EQ(d->nome_rio, "RIO DOCE");
    int64_t b = station(31);
    medida(b, 1, 100, 10);
    auto semRio = dm.quDadosEstacaoAtual(b);
    ASSERT_TRUE(semRio); // a station typed without a river still has its summary
    EXPECT_EQ(semRio->total_medida, 1);
    EXPECT_EQ(semRio->nome_rio, "");
}

// Points are ordered by X. Among equal X they keep their insertion order rather than Y order, as
// the moved point shows.
TEST_F(DbFixture, SectionPointsComeInDistanceOrderTiesInEntryOrder) {
    int64_t a = station(40);
    const double e = static_cast<double>(a);
    // typed out of order; a vertical bank at 8 m typed bottom up; the point
    // typed first and moved onto 8 m afterwards keeps its place of entry
    int64_t movido = dm.insertPonto(Ponto{e, 20, 400, 0, {}});
    for (auto [x, y] : {std::pair{0.0, 400.0}, {8.0, 0.0}, {8.0, 350.0}, {4.0, 200.0}})
        dm.insertPonto(Ponto{e, x, y, 0, {}});
    // The fourth field carries the id returned by insertPonto, which picks the row to change.
    dm.updatePonto(Ponto{e, 8, 500, movido, {}});
    dm.insertPonto(Ponto{static_cast<double>(station(41)), 1, 1, 0, {}}); // another station
    std::vector<std::pair<double, double>> xy;
    for (const auto& p : dm.qu_ponto1(a)) xy.emplace_back(p.X, p.Y);
    // At X=8 the moved point (Y 500) comes first because it was inserted first, ahead of (8,0) and
    // (8,350). Station 41's point does not appear.
    EXPECT_EQ(xy, (std::vector<std::pair<double, double>>{
                      {0, 400}, {4, 200}, {8, 500}, {8, 0}, {8, 350}}));
}

// Deleting station a removes its row, its measurements and its section points. Station b's
// measurement and the Medida_obr row that refers to a both remain.
TEST_F(DbFixture, DeletingAStationTakesPointsAndMeasurementsButNotMandatoryList) {
    int64_t a = station(1);
    int64_t b = station(2);
    medida(a, 1, 100, 10);
    medida(b, 1, 100, 10);
    dm.insertPonto(Ponto{static_cast<double>(a), 0, 100, 0, {}});
    dm.insertMedidaObr(MedidaObr{1, static_cast<double>(a), 100, 10, 2, ""});
    dm.deleteEstacao(a);
    EXPECT_FALSE(dm.estacaoPorId(a));
    EXPECT_TRUE(dm.qu_medida1(a).empty());
    EXPECT_TRUE(dm.qu_ponto1(a).empty());
    EXPECT_EQ(dm.qu_medida1(b).size(), 1u);
    auto st = dm.db().prepare("SELECT count(*) FROM Medida_obr");
    st.step();
    EXPECT_EQ(st.getInt(0), 1);
}

// The cut counts characters, not bytes: five two-byte accented letters plus 40 x become the five
// letters plus 25 x, 30 characters in all.
TEST_F(DbFixture, TextFieldsAreCutToThirtyCharacters) {
    Estacao e;
    e.Codigo = 1;
    e.Descricao = "ÁÉÍÓÚ" + std::string(40, 'x');
    int64_t id = dm.insertEstacao(e);
    EXPECT_EQ(dm.estacaoPorId(id)->Descricao, "ÁÉÍÓÚ" + std::string(25, 'x'));
}

// For algorithm 1 the parameter is rounded half to even (2.5 to 2, 3.5 to 4, 1.4 to 1). For 0 and
// 2 the text names a polynomial and prints the parameter unrounded, so 2.5 stays 2.5.
TEST(DescricaoAlgoritmo, PowerLawRoundsHalvesToEvenPolynomialShowsDegree) {
    struct Case {
        double alg, parm;
        const char* text;
    } cases[] = {
        {1, 0, "Potencial (QELM), h0=0"},   {1, 2.5, "Potencial (QELM), h0=2"},
        {1, 3.5, "Potencial (QELM), h0=4"}, {1, 1.4, "Potencial (QELM), h0=1"},
        {2, 4, "Polinomial, grau 4"},       {0, 3, "Polinomial, grau 3"},
        {2, 2.5, "Polinomial, grau 2.5"},
    };
    for (auto& c : cases) EXPECT_EQ(descricao_algoritmo(c.alg, c.parm), c.text);
}

// Recent curve files live in the configuration file beside the data path:
// most recent first, no repeats, at most eight, the other sections kept.
TEST(ArquivosRecentes, OrdemLimiteERemocao) {
    test::TempDir dir;
    const auto ini = dir / "analyst.INI";
    // The data path, which holds a non-ASCII character, is written first so that the last check
    // can confirm the recent-file updates kept it.
    db::writeDataDir(ini, "/dados/ç");
    EXPECT_TRUE(db::readRecentCurveFiles(ini).empty());
    for (int i = 1; i <= 10; ++i) db::addRecentCurveFile(ini, "/c/" + std::to_string(i) + ".txt");
    // Ten additions are followed by a repeat of 5. The repeat moves to the front instead of
    // duplicating, giving 5, 10, 9, …, 1, and the cap of eight drops 2 and 1.
    db::addRecentCurveFile(ini, "/c/5.txt");
    const auto r = db::readRecentCurveFiles(ini);
    const std::vector<std::string> esperado = {"/c/5.txt", "/c/10.txt", "/c/9.txt", "/c/8.txt",
                                               "/c/7.txt", "/c/6.txt", "/c/4.txt", "/c/3.txt"};
    EXPECT_EQ(r, esperado);
    // Removing an entry closes the gap: seven remain and 9 moves up to index 1.
    db::removeRecentCurveFile(ini, "/c/10.txt");
    EXPECT_EQ(db::readRecentCurveFiles(ini).size(), 7u);
    EXPECT_EQ(db::readRecentCurveFiles(ini)[1], "/c/9.txt");
    EXPECT_EQ(db::configuredDataDir(ini), "/dados/ç");
}

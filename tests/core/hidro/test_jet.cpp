// The libmdb reading layer on real Access files (Jet 3 and Jet 4) and on a
// file written here, under the C locale and under pt_BR, whose decimal comma
// must change nothing.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "common/error.h"
#include "hidrofixture.h"
#include "import/hidro/jet.h"

using namespace tarvo;
using namespace tarvo::import::hidro;
using tarvo::test::q;
using tarvo::test::TempDir;

namespace {

// Switches the process to a locale for one test and back to "C" afterwards.
// pt_BR is compiled into a temporary folder with localedef when the system
// does not have it installed.
class Localidade {
public:
    // Returns true when the named locale is active on exit. Only names starting with "pt_BR" get
    // the localedef fallback; any other missing locale returns false, so the caller skips.
    static bool usa(const std::string& nome) {
        if (std::setlocale(LC_ALL, nome.c_str())) return true;
        if (nome.rfind("pt_BR", 0) != 0) return false;
        // Static, so the locale is compiled at most once per process and its folder lives until
        // exit. Later calls reuse it without rerunning localedef, even if the first run failed.
        static std::unique_ptr<TempDir> dir;
        if (!dir) {
            dir = std::make_unique<TempDir>();
            std::string cmd = "localedef -i pt_BR -f UTF-8 '" + (*dir / "pt_BR.UTF-8").string() +
                              "' >/dev/null 2>&1";
            // The command's result is not checked. A failed localedef shows up as the second
            // setlocale returning null, which makes the test skip.
            tarvo::test::runCommand(cmd);
        }
        // LOCPATH makes the C library look for locale data in the temporary folder. It must be set
        // before the retry, or setlocale searches only the system paths again.
        setenv("LOCPATH", dir->path().c_str(), 1);
        return std::setlocale(LC_ALL, nome.c_str()) != nullptr;
    }
    // Undoes usa for the next test: back to "C" with LOCPATH removed, so a later setlocale does
    // not pick up the temporary folder.
    static void volta() {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
};

class JetLocale : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // A locale that cannot be made active skips the test rather than failing it.
        if (!Localidade::usa(GetParam())) GTEST_SKIP() << "locale " << GetParam() << " absent";
        // The point of the pt_BR run: the C library now writes a decimal comma.
        if (GetParam() != "C") {
            // Stops a run that reports pt_BR but still writes a dot, which would make the pt_BR
            // case prove nothing.
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
    }
    void TearDown() override { Localidade::volta(); }

    // Returns the file under the shared folder's data directory. It returns nullopt when either
    // the shared folder or the file is absent, and the caller then skips.
    static std::optional<std::filesystem::path> real(const std::string& rel) {
        auto d = tarvo::test::sharedDir();
        if (!d || !std::filesystem::exists(*d / "data" / rel)) return std::nullopt;
        return *d / "data" / rel;
    }
};

// Reads rows until one whose column `col` has the integer `id`.
bool achaLinha(TabelaJet& t, int col, int64_t id) {
    // Leaves the table on the matching row, so the caller can read it with valor or move past it
    // with proxima. On false the table has been read to its end. Only the inteiro field is
    // compared.
    while (t.proxima())
        if (t.valor(col).inteiro == id) return true;
    return false;
}

} // namespace

TEST_P(JetLocale, Jet4Monitor) {
    auto f = real("mdb_debian/Monitor.mdb");
    if (!f) GTEST_SKIP() << "Monitor.mdb absent";
    BancoJet b(f->string());
    EXPECT_EQ(b.versaoJet(), 4);
    EXPECT_EQ(b.tabelas(), std::vector<std::string>{"Monitor_Authenticate"});
    // The name is given in a different case from the one tabelas lists, so the lookup must ignore
    // case.
    auto t = b.tabela("monitor_AUTHENTICATE");
    // proxima must succeed before any valor call, because it moves onto the first row.
    ASSERT_TRUE(t.proxima());
    // Resolves the column by name on every call, so each check is independent of column order.
    auto v = [&](const char* c) { return t.valor(t.coluna(c)); };
    EXPECT_EQ(v("ID").tipo, ValorJet::Tipo::Inteiro);
    EXPECT_EQ(v("ID").inteiro, 1);
    EXPECT_EQ(v("LineNumber").real, 1234567890.0);  // Decimal
    EXPECT_EQ(v("LineSpeed").real, 33600.0);
    EXPECT_EQ(v("Graph_Day").inteiro, 1);            // Yes/No
    EXPECT_EQ(v("Graph_EMail").inteiro, 0);
    auto d = v("LastVisit");
    ASSERT_EQ(d.tipo, ValorJet::Tipo::DataHora);
    EXPECT_EQ(dataDosDias(d.real), (Date{2000, 6, 17}));
    // 20:36:24 is 20*3600 + 36*60 + 24 = 74184 seconds after midnight.
    EXPECT_EQ(segundosDoDia(d.real), 20 * 3600 + 36 * 60 + 24);
    EXPECT_EQ(v("EMail_Address").texto, "nobody@sunnyline.co.za");
    EXPECT_EQ(v("Comment").texto,
              "Example Circuit Added For Monitor Example To Potential New Clients");
    // The table holds exactly one row.
    EXPECT_FALSE(t.proxima());
}

TEST_P(JetLocale, Jet3Testodbc) {
    auto f = real("mdb_debian/testodbc.mdb");
    if (!f) GTEST_SKIP() << "testodbc.mdb absent";
    BancoJet b(f->string());
    EXPECT_EQ(b.versaoJet(), 3);
    auto t = b.tabela("fpdev");
    std::vector<int64_t> ids;
    std::string nome3;
    while (t.proxima()) {
        ids.push_back(t.valor(t.coluna("ID")).inteiro);
        if (ids.back() == 3) nome3 = t.valor(t.coluna("username")).texto;
    }
    // IDs come back in file order, not sorted: 6 comes after 8.
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5, 7, 8, 6}));  // stored order
    EXPECT_EQ(nome3, "Carl-Eric Codere");
}

// Northwind (Jet 3, code page text): accented text, NULLs, line breaks, money,
// Single, Yes/No, memo, dates, a table name with an umlaut.
TEST_P(JetLocale, Jet3Northwind) {
    auto f = real("mdbtools_testdata/nwind.mdb");
    if (!f) GTEST_SKIP() << "nwind.mdb absent";
    BancoJet b(f->string());
    EXPECT_EQ(b.versaoJet(), 3);

    auto c = b.tabela("Customers");
    int id = c.coluna("CustomerID");
    // Copies every column of each row into a map keyed by CustomerID, so rows can still be checked
    // after the cursor has moved on. The vector index equals the column index that coluna returns.
    std::map<std::string, std::vector<ValorJet>> linhas;
    while (c.proxima()) {
        std::vector<ValorJet> l;
        for (size_t i = 0; i < c.colunas().size(); ++i) l.push_back(c.valor(static_cast<int>(i)));
        linhas[c.valor(id).texto] = l;
    }
    // 91 keys means no row was lost and no CustomerID overwrote another.
    EXPECT_EQ(linhas.size(), 91u);
    auto& ocean = linhas["OCEAN"];
    EXPECT_EQ(ocean[c.coluna("CompanyName")].texto, "Océano Atlántico Ltda.");
    EXPECT_EQ(ocean[c.coluna("Address")].texto, "Ing. Gustavo Moncada 8585\r\nPiso 20-A");
    EXPECT_TRUE(ocean[c.coluna("Region")].nulo());
    EXPECT_EQ(linhas["COMMI"][c.coluna("City")].texto, "São Paulo");
    EXPECT_EQ(linhas["COMMI"][c.coluna("Region")].texto, "SP");

    auto o = b.tabela("orders");
    ASSERT_TRUE(o.proxima());
    EXPECT_EQ(o.valor(o.coluna("OrderID")).inteiro, 10330);
    EXPECT_EQ(dataDosDias(o.valor(o.coluna("OrderDate")).real), (Date{1994, 11, 16}));
    EXPECT_EQ(o.valor(o.coluna("Freight")).real, 12.75);  // Currency

    auto od = b.tabela("ORDER DETAILS");
    ASSERT_TRUE(achaLinha(od, od.coluna("OrderID"), 10250));
    // achaLinha stops on the first detail row of order 10250. The next stored row is the one
    // checked below.
    ASSERT_TRUE(od.proxima());  // 10250 / 51: 35 at 42.40 less 15 %
    EXPECT_EQ(od.valor(od.coluna("Quantity")).inteiro, 35);
    EXPECT_EQ(od.valor(od.coluna("UnitPrice")).real, 42.4);
    // Exact equality with the double 0.15 rules out a plain widening of the stored float, which
    // would give a value slightly off 0.15.
    EXPECT_EQ(od.valor(od.coluna("Discount")).real, 0.15);  // Single, read as 0.15

    auto p = b.tabela("Products");
    ASSERT_TRUE(achaLinha(p, p.coluna("ProductID"), 5));
    EXPECT_EQ(p.valor(p.coluna("Discontinued")).inteiro, 1);
    EXPECT_EQ(p.valor(p.coluna("ProductName")).texto, "Chef Anton's Gumbo Mix");

    auto e = b.tabela("Employees");
    ASSERT_TRUE(e.proxima());
    EXPECT_EQ(dataDosDias(e.valor(e.coluna("BirthDate")).real), (Date{1948, 12, 8}));
    EXPECT_EQ(e.valor(e.coluna("Notes")).texto.rfind("Education includes a BA in psychology", 0),
              0u);
    EXPECT_TRUE(e.valor(e.coluna("Photo")).nulo());  // OLE objects are not read

    // Either spelling is accepted; the test only needs the table to exist under one of the two
    // case forms.
    EXPECT_TRUE(b.temTabela("UMSÄTZE") || b.temTabela("Umsätze"));
    // Opening by the UTF-8 name expects the Jet 3 code-page table name to come back decoded to
    // UTF-8.
    auto u = b.tabela("Umsätze");
    uint64_t n = 0;
    while (u.proxima()) ++n;
    EXPECT_EQ(n, 830u);
}

// Dates far from today in a Jet 4 file: year 9999, before 1900, before 1000.
TEST_P(JetLocale, Jet4Datas) {
    auto f = real("mdbtools_testdata/DateTestDatabase.mdb");
    if (!f) GTEST_SKIP() << "DateTestDatabase.mdb absent";
    BancoJet b(f->string());
    auto t = b.tabela("DateTest");
    // Keyed by IDCol, so each check picks a known row whatever the stored order.
    std::map<int64_t, std::pair<Date, std::string>> r;
    std::map<int64_t, Date> dataHora;
    while (t.proxima()) {
        int64_t id = t.valor(t.coluna("IDCol")).inteiro;
        r[id] = {dataDosDias(t.valor(t.coluna("DateCol")).real),
                 t.valor(t.coluna("LongTextCol")).texto};
        dataHora[id] = dataDosDias(t.valor(t.coluna("DateTimeCol")).real);
    }
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[1].first, (Date{2021, 12, 2}));
    EXPECT_EQ(r[2].first, (Date{9999, 1, 1}));
    EXPECT_EQ(r[3].first, (Date{1899, 1, 1}));
    // The DateTimeCol of row 3 is a year earlier than its DateCol, so the two columns are checked
    // separately.
    EXPECT_EQ(dataHora[3], (Date{1898, 1, 1}));
    EXPECT_EQ(r[4].first, (Date{633, 1, 1}));
    EXPECT_EQ(r[3].second, "Pre-1900 years");
    EXPECT_EQ(r[6].second, "New line\r\nin field");
}

// A file written here with the extremes of every kind of value.
TEST_P(JetLocale, ValoresExtremos) {
    TempDir dir;
    tarvo::test::HidroSpec s;
    // Drops the spec's default tables, so the written file holds only the Valores table below.
    s.tabelas.clear();
    s.tabelas.push_back(
        {"Valores",
         {{"Id", "long"}, {"Pequeno", "integer"}, {"Byte", "byte"}, {"Dobro", "double"},
          {"Simples", "single"}, {"Quando", "datetime"}, {"Nome", "text:80"}, {"Nota", "memo"}},
         {{"-2147483648", "-32768", "255", "0.1", "145.3", q("1899-12-29 06:00"),
           q("São João do Paraíso — Ωμέγα 東京"), q("Observação:\r\nrégua nova")},
          {"2147483647", "32767", "0", "-2.5e-300", "-0.5", q("2020-02-13 13:45:30"),
           q("x"), q("")},
          {"0", tarvo::test::NUL, tarvo::test::NUL, "1.7976931348623157e308", tarvo::test::NUL,
           tarvo::test::NUL, tarvo::test::NUL, tarvo::test::NUL}}});
    auto arq = s.build(dir);
    BancoJet b(arq.string());
    // The file written by the spec must read as Jet 4.
    EXPECT_EQ(b.versaoJet(), 4);
    auto t = b.tabela("valores");
    ASSERT_TRUE(t.proxima());
    EXPECT_EQ(t.valor(0).inteiro, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(t.valor(1).inteiro, -32768);
    EXPECT_EQ(t.valor(2).inteiro, 255);
    EXPECT_EQ(t.valor(3).real, 0.1);
    EXPECT_EQ(t.valor(4).real, 145.3);
    // A stored date before 1899-12-30 keeps its fraction as time forward from the start of its
    // day. valor returns the continuous count instead, so 1899-12-29 06:00 reads as -1 + 0.25 =
    // -0.75.
    EXPECT_EQ(t.valor(5).real, -0.75);  // 1899-12-29 06:00 as a growing count
    EXPECT_EQ(dataDosDias(t.valor(5).real), (Date{1899, 12, 29}));
    EXPECT_EQ(segundosDoDia(t.valor(5).real), 6 * 3600);
    EXPECT_EQ(t.valor(6).texto, "São João do Paraíso — Ωμέγα 東京");
    EXPECT_EQ(t.valor(7).texto, "Observação:\r\nrégua nova");
    ASSERT_TRUE(t.proxima());
    EXPECT_EQ(t.valor(0).inteiro, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(t.valor(1).inteiro, 32767);
    EXPECT_EQ(t.valor(3).real, -2.5e-300);
    EXPECT_EQ(t.valor(4).real, -0.5);
    EXPECT_EQ(dataDosDias(t.valor(5).real), (Date{2020, 2, 13}));
    EXPECT_EQ(segundosDoDia(t.valor(5).real), 13 * 3600 + 45 * 60 + 30);
    ASSERT_TRUE(t.proxima());
    EXPECT_EQ(t.valor(3).real, std::numeric_limits<double>::max());
    // In the third row, every column other than Id (0) and Dobro was written as NUL, and each must
    // read back as null.
    for (int c : {1, 2, 4, 5, 6, 7}) EXPECT_TRUE(t.valor(c).nulo()) << c;
    EXPECT_FALSE(t.proxima());
}

// The name generator maps "pt_BR.UTF-8" to "pt_BR", because test names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Locales, JetLocale, ::testing::Values("C", "pt_BR.UTF-8"),
                         [](const auto& i) { return i.param == "C" ? "C" : "pt_BR"; });

TEST(Jet, ArquivosQueNaoSaoJet) {
    TempDir dir;
    auto texto = dir / "texto.mdb";
    // Plain text of 5000 bytes with no Jet header.
    tarvo::test::writeFile(texto, std::string(5000, 'x'));
    auto curto = dir / "curto.mdb";
    // The length argument keeps the embedded NUL bytes, which the C-string constructor would cut
    // at the first one. The 20 bytes begin like a Jet header but hold nothing after it.
    tarvo::test::writeFile(curto, std::string("\0\1\0\0Standard Jet DB\0", 20));
    struct Caso { std::filesystem::path f; const char* trecho; };
    // A missing file and a folder get different messages; only the missing file reports an open
    // failure.
    const Caso casos[] = {{texto, "não é um banco de dados do MS Access"},
                          {curto, "não é um banco de dados do MS Access"},
                          {dir / "nao_existe.mdb", "Não foi possível abrir o arquivo"},
                          {dir.path(), "não é um banco de dados do MS Access"}};
    // Each case must throw Error, and its message must hold both the reason and the path.
    for (auto& c : casos) {
        try {
            BancoJet b(c.f.string());
            ADD_FAILURE() << c.f << " opened";
        } catch (const Error& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(c.trecho), std::string::npos) << m;
            EXPECT_NE(m.find(c.f.string()), std::string::npos) << m;
        }
    }
}

TEST(Jet, DiasContinuos) {
    struct Caso { double armazenado, continuo; Date data; int segundos; };
    // Stored and continuous counts differ here only for a negative value with a fraction. -1.25 is
    // day -1 (1899-12-29) plus a quarter day, so it becomes -1 + 0.25 = -0.75. The whole negatives
    // and the positives pass through unchanged. Day 0 is 1899-12-30, so 2.5 is 1900-01-01 at noon
    // and -363 lands on 1899-01-01.
    const Caso casos[] = {{0.0, 0.0, {1899, 12, 30}, 0},
                          {-1.25, -0.75, {1899, 12, 29}, 6 * 3600},
                          {-1.0, -1.0, {1899, 12, 29}, 0},
                          {2.5, 2.5, {1900, 1, 1}, 12 * 3600},
                          {43866.0, 43866.0, {2020, 2, 5}, 0},
                          {-363.0, -363.0, {1899, 1, 1}, 0}};
    for (auto& c : casos) {
        // dataDosDias and segundosDoDia take the continuous count, so each is fed the converted
        // value, not the stored one.
        EXPECT_EQ(diasContinuos(c.armazenado), c.continuo);
        EXPECT_EQ(dataDosDias(diasContinuos(c.armazenado)), c.data);
        EXPECT_EQ(segundosDoDia(diasContinuos(c.armazenado)), c.segundos);
    }
}

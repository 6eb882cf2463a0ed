// Dates, date literals of stored SQL texts, and the configuration file.
#include <gtest/gtest.h>

#include "common/date.h"
#include "common/inifile.h"
#include "db/config.h"
#include "testsupport.h"

using namespace tarvo;

// fromDisplay accepts dd/mm/yyyy with a one-digit day or month. It refuses impossible dates,
// two-digit years and non-digits. Serial 0 is 1899-12-30, and 1900-03-01 is 61 = 2 + 31 (January)
// + 28 (February), so 1900 is not a leap year in this count.
TEST(Dates, DisplayIsoAndSerial) {
    EXPECT_EQ(Date::fromDisplay("05/03/1998")->iso(), "1998-03-05");
    EXPECT_EQ(Date::fromDisplay("5/3/1998")->display(), "05/03/1998");
    EXPECT_FALSE(Date::fromDisplay("31/02/2000"));
    EXPECT_FALSE(Date::fromDisplay("01/01/98"));
    EXPECT_FALSE(Date::fromDisplay("aa/01/1998"));
    EXPECT_EQ(Date::fromIso("2020-02-29")->display(), "29/02/2020");
    EXPECT_EQ((Date{1899, 12, 30}.serial()), 0);
    EXPECT_EQ((Date{1900, 3, 1}.serial()), 61);
    EXPECT_EQ(Date::fromSerial(Date{2024, 6, 11}.serial()), (Date{2024, 6, 11}));
}

// Quoted m/d/yyyy literals are rewritten as yyyy-mm-dd. Quoted text that is not a valid date
// ('x/y/z', '2/30/2000'), text outside quotes and an unclosed quote all pass through unchanged.
TEST(Dates, MonthFirstLiteralsBecomeIso) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"(data >= '12/25/1999')", "(data >= '1999-12-25')"},
        {"data between '1/2/2000' and '03/04/2001'", "data between '2000-01-02' and '2001-03-04'"},
        {"nome = 'x/y/z' and data < '2/30/2000'", "nome = 'x/y/z' and data < '2/30/2000'"},
        {"cota > 100", "cota > 100"},
        {"unterminated 'x", "unterminated 'x"},
    };
    for (auto& c : cases) EXPECT_EQ(translateDateLiterals(c.in), c.out) << c.in;
}

// Section and key names match regardless of case and values lose surrounding spaces. CRLF and LF
// lines both parse. An absent key or section yields the default that was passed.
TEST(IniFileTest, LookupIgnoresCaseAndTrimsValues) {
    auto ini = IniFile::parse("[Config]\r\n  path =  /data/x  \r\n[Other]\nK=1\n");
    EXPECT_EQ(ini.read("CONFIG", "PATH", "ERROR"), "/data/x");
    EXPECT_EQ(ini.read("other", "k", ""), "1");
    EXPECT_EQ(ini.read("CONFIG", "missing", "ERROR"), "ERROR");
    EXPECT_EQ(ini.read("nosection", "PATH", "d"), "d");
}

// With no file yet, no directory is configured and readDataPath returns the fallback it is given.
// Writing creates exactly one CONFIG section with CRLF lines, and a second write replaces PATH
// instead of adding a line.
TEST(IniFileTest, FirstRunWritesExactlyOneConfigSection) {
    test::TempDir dir;
    auto cfg = dir / "analyst.INI";
    EXPECT_FALSE(db::configuredDataDir(cfg));
    EXPECT_EQ(db::readDataPath(cfg, db::kNotConfigured), "ERROR");
    db::writeDataDir(cfg, "/home/u/dados");
    EXPECT_EQ(test::readFile(cfg), "[CONFIG]\r\nPATH=/home/u/dados\r\n");
    EXPECT_EQ(*db::configuredDataDir(cfg), "/home/u/dados");
    // a directory literally named ERROR counts as not configured
    db::writeDataDir(cfg, "ERROR");
    EXPECT_FALSE(db::configuredDataDir(cfg));
    EXPECT_EQ(test::readFile(cfg), "[CONFIG]\r\nPATH=ERROR\r\n");
}

// Runs the built tool, which exits 0 on success, 2 on usage errors (missing --data, unknown
// command) and 1 when the data directory does not exist. demo fills station 58110002 with 64
// measurements.
TEST(CommandLine, InitThenStationsAndUsageErrors) {
    test::TempDir dir;
    auto tool = test::tarvoTool().string();
    auto d = (dir / "d").string();
    std::string out;
    ASSERT_EQ(test::runCommand(tool + " init '" + d + "' 2>/dev/null"), 0);
    ASSERT_EQ(test::runCommand(tool + " stations --data '" + d + "' --json", &out), 0);
    EXPECT_EQ(out, "[]\n");
    ASSERT_EQ(test::runCommand(tool + " demo '" + d + "' 2>/dev/null"), 0);
    ASSERT_EQ(test::runCommand(tool + " stations --data '" + d + "' --json", &out), 0);
    EXPECT_NE(out.find("\"codigo\":58110002"), std::string::npos);
    EXPECT_NE(out.find("\"medidas\":64"), std::string::npos);
    EXPECT_EQ(test::runCommand(tool + " stations 2>/dev/null"), 2);          // no --data
    EXPECT_EQ(test::runCommand(tool + " nosuchcommand 2>/dev/null"), 2);
    EXPECT_EQ(test::runCommand(tool + " stations --data '" + (dir / "none").string() + "' 2>/dev/null"), 1);
}

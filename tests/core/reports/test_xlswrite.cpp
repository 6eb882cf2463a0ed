// The spreadsheet writer: files read back through xlrd, the limits of each
// format, and the temporary file that protects an older file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "common/error.h"
#include "reports/xlswrite.h"
#include "testsupport.h"
#include "xlsdump.h"

using namespace tarvo;
using namespace tarvo::reports;

namespace {

// Pairs a format with the version string the dump prints on its first line.
struct FormatCase {
    XlsFormat format;
    const char* biff;
};

class EachFormat : public ::testing::TestWithParam<FormatCase> {};

// summary = true asks the helper for row and column counts and a sum instead of every cell, as the
// large-workbook test uses. A failure reports the helper's error and returns an empty text.
std::string dumpOrFail(const std::filesystem::path& p, bool summary = false) {
    std::string err;
    auto d = test::dumpXls(p, summary, &err);
    EXPECT_TRUE(d.has_value()) << err;
    return d.value_or("");
}

// Counts directory entries; the tests use it to show that no temporary file is left next to the
// target.
size_t filesIn(const std::filesystem::path& dir) {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

} // namespace

TEST_P(EachFormat, SheetsNumbersAndAccentedTextsReadBack) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    TXLSWrite x(GetParam().format);
    x.setFileName(dir / "saida.xls");
    x.open("Dados gerais");
    // Calls take the column first, then the row, while the dump prints the row first: writeText(2,
    // 1, ...) reads back as "1 2".
    x.writeText(1, 1, "Número");
    x.writeText(2, 1, "Vazão");
    x.writeText(3, 1, "Área calculada");
    // Characters beyond ASCII, such as the euro sign and curly quotes, read back unchanged in both
    // formats, whereas "Łódź" is refused by Excel 5.0/95 in the error cases.
    x.writeText(4, 1, "€ – “aspas” ç");
    x.writeText(5, 2, "");                   // empty text stays a text cell
    x.writeNumber(1, 2, 12);
    x.writeNumber(2, 2, -0.125);
    x.writeNumber(3, 2, 1234567.891);
    // A value beyond the 32-bit integer range still reads back exactly as a number.
    x.writeNumber(4, 2, 11111111111.0);
    x.writeText(0, 0, "primeiro");
    x.writeText(0, 0, "Vazão");              // a second write replaces the first
    x.nextSheet("Medidas");                  // an empty sheet between two others
    x.nextSheet("Curvas é");
    x.writeNumber(255, 3, 7);                // last column
    x.writeText(2, 0, "Número");             // same text again, shared
    x.close();

    // The dump lists cells row by row, and the sheet with no cells still appears by name.
    const std::string expected = std::string("biff ") + GetParam().biff + "\n" +
                                 "sheet Dados gerais\n"
                                 "0 0 text \"Vazão\"\n"
                                 "1 1 text \"Número\"\n"
                                 "1 2 text \"Vazão\"\n"
                                 "1 3 text \"Área calculada\"\n"
                                 "1 4 text \"€ – “aspas” ç\"\n"
                                 "2 1 number 12.0\n"
                                 "2 2 number -0.125\n"
                                 "2 3 number 1234567.891\n"
                                 "2 4 number 11111111111.0\n"
                                 "2 5 text \"\"\n"
                                 "sheet Medidas\n"
                                 "sheet Curvas é\n"
                                 "0 2 text \"Número\"\n"
                                 "3 255 number 7.0\n";
    EXPECT_EQ(dumpOrFail(dir / "saida.xls"), expected);
    EXPECT_EQ(filesIn(dir.path()), 1u) << "the temporary file must be gone";
}

INSTANTIATE_TEST_SUITE_P(Formats, EachFormat,
                         ::testing::Values(FormatCase{XlsFormat::Excel5, "50"},
                                           FormatCase{XlsFormat::Excel97, "80"}),
                         [](const auto& info) {
                             return info.param.format == XlsFormat::Excel5 ? "Excel5" : "Excel97";
                         });

// Many long texts spill the shared string table over continuation records; a
// text may break in the middle, narrow or wide, and the longest one allowed
// fits too.
TEST(XlsWrite, LongSharedStringsCrossRecordBoundaries) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    TXLSWrite x(XlsFormat::Excel97);
    x.setFileName(dir / "longo.xls");
    x.open("Textos");
    std::string expected = "biff 80\nsheet Textos\n";
    std::vector<std::string> texts;
    for (int i = 0; i < 60; ++i) {
        // Lengths chosen so the breaks fall at varying places, some inside
        // texts of two-byte characters (the "ã" and "→" ones).
        std::string unit = i % 3 == 0 ? "ã" : (i % 3 == 1 ? "a" : "→");
        // Each text starts with its index, so a misplaced text shows up. Its length grows by 37
        // units per step, starting from 700.
        std::string t = std::to_string(i) + ":";
        for (int k = 0; k < 700 + 37 * i; ++k) t += unit;
        texts.push_back(t);
    }
    // 32767 characters, the Excel 97 limit that the error cases check.
    texts.push_back(std::string(32767, 'x'));
    // A character outside the basic plane; the error cases show that it counts as two characters
    // toward the limit.
    texts.push_back("𝄞 fora do plano básico");
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each text goes in its own row of column 0.
        x.writeText(0, static_cast<int>(i), texts[i]);
        expected += std::to_string(i) + " 0 text \"" + texts[i] + "\"\n";
    }
    x.close();
    EXPECT_EQ(dumpOrFail(dir / "longo.xls"), expected);
}

// A workbook past 7 MB needs more allocation sectors than the file header can
// list, so the list goes on in extra sectors.
TEST(XlsWrite, LargeWorkbookReadsBack) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    TXLSWrite x(XlsFormat::Excel97);
    x.setFileName(dir / "grande.xls");
    x.open("Sheet1");
    double sum = 0;
    for (int r = 0; r < 65536; ++r)
        for (int c = 0; c < 8; ++c) {
            // Value c+1 in column c gives each row 1+2+…+8 = 36, and the whole sheet 36·65536 =
            // 2359296.
            x.writeNumber(c, r, c + 1);
            sum += c + 1;
        }
    // A text in column 8 of row 65535 makes nine columns and shows that the last row is still
    // writable.
    x.writeText(8, 65535, "fim");
    x.close();
    // 109·128·512 = 7143424 bytes, the size past which the test expects the extra allocation-list
    // sectors.
    EXPECT_GT(std::filesystem::file_size(dir / "grande.xls"), 109u * 128 * 512);
    char buf[64];
    // One decimal, matching the sum line that the summary dump prints.
    std::snprintf(buf, sizeof buf, "%.1f", sum);
    EXPECT_EQ(dumpOrFail(dir / "grande.xls", true),
              std::string("biff 80\nsheet Sheet1\nrows 65536 cols 9 sum ") + buf + "\n");
}

// Everything the formats cannot hold stops with a message naming the place.
TEST(XlsWrite, WhatTheFormatsCannotHoldStopsWithAClearError) {
    struct Case {
        XlsFormat format;
        std::function<void(TXLSWrite&)> act;
        const char* message; // part of the message
    };
    // Cell names in the messages are one-based: column 1, row 2 is B3. Row 16384 is out of range
    // for Excel 5.0/95 and row 65536 for Excel 97. The 16384 + 1 + 16382 text comes to 32768
    // characters because the non-basic-plane character counts twice. The default sheet is
    // "Sheet1", and "SHEET1" clashes with it even though only the case differs.
    const Case cases[] = {
        {XlsFormat::Excel5, [](TXLSWrite& x) { x.writeText(1, 2, std::string(256, 'a')); },
         "O texto da célula B3 da planilha \"Sheet1\" tem 256 caracteres; o formato Excel 5.0/95 "
         "aceita no máximo 255"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.writeText(0, 0, std::string(32768, 'a')); },
         "tem 32768 caracteres; o formato Excel 97 aceita no máximo 32767"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.writeText(0, 0, std::string(16384, 'a') + "𝄞" + std::string(16382, 'b')); },
         "tem 32768 caracteres"},
        {XlsFormat::Excel5, [](TXLSWrite& x) { x.writeText(0, 0, "Łódź"); },
         "contém o caractere U+0141, que o formato Excel 5.0/95"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.writeText(0, 0, "Vaz\xE3o"); },
         "não está em UTF-8 válido"},
        {XlsFormat::Excel5, [](TXLSWrite& x) { x.writeNumber(0, 16384, 1); },
         "fora dos limites do formato Excel 5.0/95"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.writeNumber(0, 65536, 1); },
         "fora dos limites do formato Excel 97"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.writeNumber(256, 0, 1); }, "fora dos limites"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.writeText(-1, 0, "a"); }, "fora dos limites"},
        {XlsFormat::Excel97,
         [](TXLSWrite& x) { x.writeNumber(2, 0, std::numeric_limits<double>::quiet_NaN()); },
         "O valor da célula C1 da planilha \"Sheet1\" não é um número finito"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.nextSheet(""); }, "está vazio"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.nextSheet(std::string(32, 'p')); },
         "tem mais de 31 caracteres"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.nextSheet("a/b"); }, "contém um dos caracteres"},
        {XlsFormat::Excel97, [](TXLSWrite& x) { x.nextSheet("SHEET1"); },
         "já é usado por outra planilha"},
    };
    test::TempDir dir;
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(i++));
        TXLSWrite x(c.format);
        x.setFileName(dir / "erro.xls");
        // open() without a name starts the sheet "Sheet1", the name the messages quote.
        x.open();
        try {
            c.act(x);
            // Reached only when the action did not throw.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The writers above were dropped unclosed: no file and no temporary is left.
    EXPECT_EQ(filesIn(dir.path()), 0u);
}

TEST(XlsWrite, FailedExportKeepsTheOlderFile) {
    test::TempDir dir;
    const auto target = dir / "dados.xls";
    test::writeFile(target, "arquivo anterior");
    try {
        // The writer lives inside the try block, so the throw drops it without close.
        TXLSWrite x(XlsFormat::Excel5);
        x.setFileName(target);
        x.open();
        x.writeText(0, 1, "bom");
        // 300 characters pass the Excel 5.0/95 limit of 255, so this call throws.
        x.writeText(0, 2, std::string(300, 'z'));
        FAIL() << "the long text should have stopped the export";
    } catch (const Error&) {
    }
    // The older file is untouched and is the only entry in the directory, so the partial output
    // left no temporary file behind.
    EXPECT_EQ(test::readFile(target), "arquivo anterior");
    EXPECT_EQ(filesIn(dir.path()), 1u);

    // A finished export replaces it.
    TXLSWrite x(XlsFormat::Excel5);
    x.setFileName(target);
    x.open();
    x.writeNumber(0, 0, 1);
    x.close();
    // The first bytes now belong to the new workbook rather than the old text, and the directory
    // still holds a single file.
    EXPECT_EQ(test::readFile(target).substr(0, 4), "\xD0\xCF\x11\xE0");
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

TEST(XlsWrite, MissingFolderIsReportedAtOpen) {
    test::TempDir dir;
    TXLSWrite x;
    x.setFileName(dir / "nao-existe" / "saida.xls");
    try {
        // The error comes at open, not at close, and its message names the file.
        x.open();
        FAIL() << "open should fail";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Não foi possível criar o arquivo"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("saida.xls"), std::string::npos) << e.what();
    }
    // A failed open leaves the writer closed, and writing to it then throws instead of being
    // ignored.
    EXPECT_FALSE(x.isOpen());
    EXPECT_THROW(x.writeNumber(0, 0, 1), Error);
}

// Column and row are zero-based: column 26 is "AA", column 255 is "IV", and row 65535 shows as
// 65536.
TEST(XlsWrite, CellNames) {
    EXPECT_EQ(cellName(0, 0), "A1");
    EXPECT_EQ(cellName(25, 9), "Z10");
    EXPECT_EQ(cellName(26, 0), "AA1");
    EXPECT_EQ(cellName(255, 65535), "IV65536");
}

// The .xlsx writer: what it refuses, and the temporary file that keeps an
// older file in place when writing fails. The contents are read back by
// openpyxl in tests/py/test_xlsx.py.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "common/error.h"
#include "reports/xlsxwrite.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::reports;

namespace {

// Reads the file as raw bytes, so the zip signature and the literal "antigo" are compared byte for
// byte.
std::string conteudo(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Counts every entry in the folder. The tests expect exactly one, so any temporary left beside the
// target file makes the count 2.
size_t arquivosNaPasta(const std::filesystem::path& d) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(d), {}));
}

// Builds a two-sheet book. Sheet one gets a text, a figure with 2 decimals, a date, an empty text
// and an absent date, and one frozen row. Sheet two gets a single number. Sheet one must end with
// 3 cells, so the empty text and the nullopt date add none.
LivroXlsx livroSimples() {
    TXLSXWrite x("Primeira");
    x.writeText(0, 0, "Cota");
    x.writeFigure(0, 1, 12.345, "12.35", 2);
    x.writeDate(1, 1, Date{2001, 2, 3});
    x.writeText(2, 1, "");        // an empty text is no cell
    x.writeDate(3, 1, std::nullopt);
    x.freezeRows(1);
    x.nextSheet("Segunda");
    x.writeNumber(4, 9, 7);
    return x.livro();
}

} // namespace

TEST(XlsxWrite, CollectsCellsAsTheirKinds) {
    const LivroXlsx l = livroSimples();
    ASSERT_EQ(l.Folhas.size(), 2u);
    const FolhaXlsx& a = l.Folhas[0];
    EXPECT_EQ(a.LinhasFixas, 1);
    ASSERT_EQ(a.Celulas.size(), 3u);
    // Celulas is keyed by {row, column}, while the write calls take the column first, so
    // writeFigure(0, 1, ...) lands at {1, 0}.
    EXPECT_EQ(std::get<double>(a.Celulas.at({1, 0}).Valor), 12.345);  // the number, not the text
    EXPECT_EQ(a.Celulas.at({1, 0}).Decimais, 2);
    EXPECT_EQ(std::get<Date>(a.Celulas.at({1, 1}).Valor), (Date{2001, 2, 3}));
    EXPECT_EQ(l.Folhas[1].Celulas.size(), 1u);
    EXPECT_EQ(l.Folhas[1].LinhasFixas, 0);
}

TEST(XlsxWrite, WritesAZipPackageInPlace) {
    test::TempDir dir;
    // The upper-case extension must still count as .xlsx, so ehXlsx compares the extension without
    // regard to case.
    const auto alvo = dir / "livro.XLSX";
    EXPECT_TRUE(ehXlsx(alvo));
    EXPECT_FALSE(ehXlsx(dir / "livro.xls"));
    salvarXlsx(alvo, livroSimples());
    // "PK" opens every zip archive, and an .xlsx package is one.
    EXPECT_EQ(conteudo(alvo).substr(0, 2), "PK");
    EXPECT_EQ(arquivosNaPasta(dir.path()), 1u);  // no temporary left
}

TEST(XlsxWrite, FailuresKeepTheOlderFileAndLeaveNoTemporary) {
    test::TempDir dir;
    const auto alvo = dir / "velho.xlsx";
    {
        // Writes an older file whose bytes every failed save below must leave untouched.
        std::ofstream f(alvo, std::ios::binary);
        f << "antigo";
    }
    struct Caso {
        const char* nome;
        std::function<void(LivroXlsx&)> estragar;
        const char* mensagem;
    } casos[] = {
        {"not finite", [](LivroXlsx& l) { l.Folhas[0].Celulas[{2, 1}] = {std::nan(""), -1}; },
         "B3"},
        {"bad sheet name", [](LivroXlsx& l) { l.Folhas[1].Nome = "a/b"; }, "a/b"},
        {"same sheet name twice", [](LivroXlsx& l) { l.Folhas[1].Nome = "Primeira"; }, "Primeira"},
        {"outside the sheet", [](LivroXlsx& l) { l.Folhas[0].Celulas[{1048576, 0}] = {1.0, -1}; },
         "fora dos limites"},
        {"text too long", [](LivroXlsx& l) { l.Folhas[0].Celulas[{0, 5}] = {std::string(40000, 'x'), -1}; },
         "F1"},
        {"no sheets", [](LivroXlsx& l) { l.Folhas.clear(); }, "folhas"},
    };
    // Each case starts from a fresh book, breaks one thing and saves over the same target. The
    // message must name the culprit in A1 form: key {2, 1} is row index 2, column index 1, so B3.
    // Row 1048576 is one past the last row of a sheet, and 40000 characters exceed the text limit
    // of a cell.
    for (const auto& c : casos) {
        LivroXlsx l = livroSimples();
        c.estragar(l);
        try {
            salvarXlsx(alvo, l);
            ADD_FAILURE() << c.nome << ": accepted";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << c.nome << ": " << e.what();
        }
        // Even after a refusal, the old content and a folder of one file must remain.
        EXPECT_EQ(conteudo(alvo), "antigo") << c.nome;
        EXPECT_EQ(arquivosNaPasta(dir.path()), 1u) << c.nome;
    }
    // a folder that does not exist: a message naming the file
    const auto longe = dir / "nao" / "existe.xlsx";
    try {
        // The parent folder is missing, so the file cannot be created; the error must name it.
        salvarXlsx(longe, livroSimples());
        ADD_FAILURE() << "written into a missing folder";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("existe.xlsx"), std::string::npos) << e.what();
    }
}

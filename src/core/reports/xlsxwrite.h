#pragma once
// Office Open XML workbooks (.xlsx) through libxlsxwriter.
//
// A workbook is described as plain data (LivroXlsx: sheets of cells holding
// numbers, texts or dates, each with its display) and written in one go by
// salvarXlsx: first to a temporary file beside the target, then renamed over
// it, so a failed export never leaves a partial file under the final name.
// TXLSXWrite fills such a description through the same calls the spreadsheet
// layouts make on the binary writer.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "common/date.h"
#include "reports/destino.h"

namespace tarvo::reports {

struct CelulaXlsx {
    std::variant<double, std::string, Date> Valor;
    // Decimals shown for a number; general display when negative.
    int Decimais = -1;
};

struct FolhaXlsx {
    std::string Nome;                                 // up to 31 characters
    std::map<std::pair<int, int>, CelulaXlsx> Celulas; // (row, column) from 0
    int LinhasFixas = 0;                              // header rows kept in view
};

struct LivroXlsx {
    std::vector<FolhaXlsx> Folhas;
};

// Writes the workbook. Column widths follow the longest content of each
// column. Raises tarvo::Error (naming the file, or the sheet and cell) when
// the workbook cannot be written; the target is then left as it was.
void salvarXlsx(const std::filesystem::path& arquivo, const LivroXlsx& livro);

// True when the file name asks for an .xlsx workbook (extension ".xlsx", any case).
bool ehXlsx(const std::filesystem::path& arquivo);

// Collects a layout's cells into a LivroXlsx.
class TXLSXWrite : public DestinoPlanilha {
public:
    explicit TXLSXWrite(const std::string& primeiraFolha = "Sheet1");

    void writeNumber(int col, int row, double value) override;
    void writeText(int col, int row, const std::string& text) override;
    void nextSheet(const std::string& name) override;
    void writeFigure(int col, int row, double value, const std::string& texto, int decimais) override;
    void writeDate(int col, int row, const std::optional<Date>& d) override;
    void freezeRows(int linhas) override;

    const LivroXlsx& livro() const { return livro_; }
    void salvar(const std::filesystem::path& arquivo) const { salvarXlsx(arquivo, livro_); }

private:
    void put(int col, int row, CelulaXlsx c);
    LivroXlsx livro_;
};

} // namespace tarvo::reports

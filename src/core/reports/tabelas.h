#pragma once
// The rating table and the measurement list as plain sheets, and the files
// made from them: CSV (UTF-8, ';' between fields, decimal comma) and Excel 97
// through TXLSWrite. A sheet is a list of cells, so any spreadsheet writer can
// take it as it stands.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "curves/tabela.h"
#include "db/records.h"
#include "reports/xlswrite.h"

namespace tarvo::reports {

struct CelulaFolha {
    int Coluna = 0, Linha = 0;              // from 0
    std::variant<double, std::string> Valor;
    // Decimals a number is shown with (its value is already rounded to them);
    // −1: every digit the value needs.
    int Decimais = -1;
};

struct FolhaPlanilha {
    std::string Nome;                 // sheet name
    std::vector<CelulaFolha> Celulas; // row by row, left to right
};

// "Tabela": titles in row 0 — stage (cm), discharge (m³/s), segment, and the
// 95 % confidence and prediction bounds — then one row per stage; a stage
// without curve reads "sem curva", an extrapolated one "extrapolação" in the
// segment column. Discharges and bounds at full precision.
FolhaPlanilha folhaTabela(const curves::TabelaCotaVazao& t);
// "Grade": row 0 "Cota (cm)", "+0" … "+9"; then one row per 10 cm, the
// discharges rounded as printed (3, 2 or 1 decimals).
FolhaPlanilha folhaGrade(const curves::TabelaCotaVazao& t);
// "Medições": number, date, stage, discharge, area, velocity of each
// measurement in the given order (forced points left out).
FolhaPlanilha folhaMedicoes(const std::vector<db::Medida>& medidas);

// The sheet as CSV text: UTF-8, fields separated by ';', numbers with a
// decimal comma, CR LF line ends; a text holding ';', '"' or a line break is
// quoted.
std::string textoCsv(const FolhaPlanilha& f);
// The sheets into a writer opened on the first of them.
void escreverFolhas(TXLSWrite& x, const std::vector<FolhaPlanilha>& folhas);
// Writes the sheets to an Excel 97 file (through a temporary file).
void gravarXls(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas);
// Writes the sheets to an .xlsx workbook (numbers as numbers, the title row
// frozen, widths that fit), through a temporary file.
void gravarXlsx(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas);
// .xlsx when the name ends in ".xlsx", Excel 97 otherwise.
void gravarPlanilha(const std::filesystem::path& arquivo, const std::vector<FolhaPlanilha>& folhas);
// Writes a text file through a temporary file beside it, renamed over the
// target only when complete: a failure leaves no partial file.
void gravarTexto(const std::filesystem::path& arquivo, const std::string& texto);

} // namespace tarvo::reports

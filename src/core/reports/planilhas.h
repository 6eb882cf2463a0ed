#pragma once
// The spreadsheet layouts: the measurement export (Excel 5.0/95), the station
// data workbook of "Salvar dados" (Excel 97, three sheets) and the export of
// one extrapolation's points (Excel 97). Each layout takes plain data, so it
// does not depend on where the data came from, and writes through TXLSWrite.
// Cells are addressed (column, row) from 0; cells a layout does not name stay
// empty.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "db/records.h"
#include "fitting/diagnostico.h"
#include "reports/xlswrite.h"

namespace tarvo::reports {

// Fixed-point text with `decimals` decimals after first rounding to
// `significant` significant digits, halves away from zero ("1.68" for
// 1.6789, "123456.80" for 123456.789). A value whose integer part has more
// digits than `significant` is written in scientific form ("1.234568E+10").
// Empty for a value that is not finite. Decimal point, whatever the locale.
std::string textoFixo(double v, int decimals, int significant);
// "dd/mm/yyyy", or empty when there is no date.
std::string textoData(const std::optional<Date>& d);

// ---------------------------------------------------------------- measurements

// Sheet "Sheet1": titles in row 1, columns 1 to 6; from row 2 one row per
// measurement in the given order, forced points (Ponto_obrigatorio ≠ 0)
// skipped without leaving gaps. Number, stage, discharge, area and velocity
// are numbers (an area or velocity the measurement lacks leaves its cell
// empty); the date is a text, empty when the measurement has none.
void planilhaMedicoes(TXLSWrite& x, const std::vector<db::Medida>& medidas);
// Writes the export file (Excel 5.0/95) through a temporary file.
void exportarMedicoes(const std::filesystem::path& arquivo, const std::vector<db::Medida>& medidas);

// ---------------------------------------------------------------- station workbook

// One measurement of a segment, with the discharge the segment's curve gives
// at its stage (nothing when the stage lies outside the curve's domain).
struct DesvioMedida {
    double Cota = 0;
    double Vazao = 0;
    std::optional<double> VazaoCalculada;
};

// What the workbook needs of a fitted segment.
struct TrechoPlanilha {
    int Algoritmo = 1;              // 1 power law, any other value polynomial
    int Grau = 0;                   // polynomial degree
    std::vector<double> ParmPoli;   // c0 .. cGrau
    double H0 = 0, A = 0, N = 0, R = 0;
    double CotaMin = 0, CotaMax = 0, VazaoMin = 0, VazaoMax = 0;
    // The segment's measurements in the order of its query.
    std::vector<DesvioMedida> Medidas;
    // Its diagnostics (sheet "Diagnóstico").
    fitting::DiagnosticoTrecho Diagnostico;
};

struct DadosPlanilhaEstacao {
    // The station summary; nothing when the station has no river or no
    // measurement (its cells then stay empty).
    std::optional<db::DadosEstacaoAtual> Estacao;
    std::vector<db::Medida> Medidas;       // all rows of the station, forced points too
    std::vector<TrechoPlanilha> Trechos;   // in segment order
};

// Deviation in per cent of a measured discharge from the curve's, or nothing
// when it cannot be computed (no curve value, or a zero discharge).
std::optional<double> desvioPercentual(const DesvioMedida& m);

// Row of the deviation titles on the sheet "Curvas": row 10, moved down when
// more segments than fit above it are listed, so that no segment row is
// written over.
int linhaTitulosDesvios(size_t numTrechos);

// Sheet "Diagnóstico": titles in row 1 (columns 0 to 17), then one row per
// segment: number, algorithm, n, s of ln Q, optimum h0 and its 95 % interval
// (m; "aberto" for an open end), sign test (+, −, p), runs test (runs, z, p),
// mean deviation and median absolute deviation (%), share within ±5 % and
// ±10 % (%), and the warning texts joined by "; ". A figure that cannot be
// computed reads "indefinido"; a polynomial leaves the power-law cells empty.
void folhaDiagnostico(TXLSWrite& x, const std::vector<TrechoPlanilha>& trechos);

// Sheets "Dados gerais", "Medidas", "Curvas" and "Diagnóstico" into a writer
// opened on the first of them (the layout opens the others).
void planilhaDadosEstacao(TXLSWrite& x, const DadosPlanilhaEstacao& d);
// Writes the workbook (Excel 97) through a temporary file.
void salvarDadosEstacao(const std::filesystem::path& arquivo, const DadosPlanilhaEstacao& d);

// ---------------------------------------------------------------- extrapolation

inline constexpr int kPontosPlanilhaExtrapolacao = 30;

struct ExtrapolacaoPlanilha {
    int64_t Codigo = 0;         // code of the station
    int Metodo = 1;             // 1 logarithmic, 2 Stevens, 3 Manning
    double KManning = 0;        // Manning only
    std::array<double, kPontosPlanilhaExtrapolacao> Cota{};
    std::array<double, kPontosPlanilhaExtrapolacao> Vazao{};
    std::array<double, kPontosPlanilhaExtrapolacao> AreaMolhada{};
    std::array<double, kPontosPlanilhaExtrapolacao> FatorConducao{};
};

// "Logarítmico", "Stevens" or "Manning".
std::string nomeMetodo(int metodo);

// Row 0 the station code, row 1 the titles, row 2 the method (and k for
// Manning), rows 3 to 32 the 30 points, all from column 1.
void planilhaExtrapolacao(TXLSWrite& x, const ExtrapolacaoPlanilha& e);
// Writes the export file (Excel 97) through a temporary file.
void exportarExtrapolacao(const std::filesystem::path& arquivo, const ExtrapolacaoPlanilha& e);

} // namespace tarvo::reports

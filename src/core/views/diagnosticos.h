#pragma once
// What the analysis windows draw and write of the fit diagnostics
// (fitting/diagnostico.h): the uncertainty bands of the power-law segments as
// filled areas of the analysis chart, the deviations of every segment against
// stage and against date for the "Resíduos" page, and the verdicts of the
// deviation tests at the 5 % level in the words the user reads.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/date.h"
#include "fitting/diagnostico.h"
#include "fitting/trecho.h"
#include "views/chartmodel.h"

namespace tarvo::views {

// ---------------------------------------------------------------- bands

enum class Faixa { Confianca, Predicao };

// The area of one band in chart units (discharge, stage): its upper edge up
// the stages, then its lower edge back down. Samples with a non-finite end are
// skipped; empty when fewer than two samples remain.
std::vector<Vertice> poligonoFaixa(const std::vector<fitting::PontoFaixa>& amostras, Faixa faixa);

// Opacities of the two fills: the prediction band lighter, the confidence
// band (inside it) over it, so that it shows darker.
inline constexpr int OpacidadePredicao = 40;
inline constexpr int OpacidadeConfianca = 80;

// Replaces the filled areas of the chart by the bands of the segments: for
// every power-law segment whose bands are defined (4 rows or more in its fit),
// the prediction band and then the confidence band, in the segment's colour.
// Nothing else on the chart changes. Returns how many areas were added.
int desenharFaixas(ChartModel& grafico, const std::vector<fitting::TTrecho>& trechos, bool temSecao);

// ---------------------------------------------------------------- verdicts

// Level of the deviation tests.
inline constexpr double NivelTestes = 0.05;

// "sem tendência" when p ≥ 5 %, "tendência" below it, "indefinido" without p.
std::string veredito(std::optional<double> p);
// "+7 / -5, p = 0,774: sem tendência" (sign test) and
// "6 sequências, p = 0,520: sem tendência" (runs test), `separador` the
// decimal separator.
std::string textoTesteSinais(const fitting::TesteSinais& s, char separador = '.');
std::string textoTesteSequencias(const fitting::TesteSequencias& s, char separador = '.');

// The label and value lines of the station summary's diagnostics of a
// segment: those of the curve set (curves::LinhasDiagnostico), with the
// verdicts of the two tests at 5 % after the test lines.
std::vector<std::pair<std::string, std::string>> linhasDiagnosticoResumo(
    const fitting::DiagnosticoTrecho& d, char separador = '.');

// ---------------------------------------------------------------- the "Resíduos" page

// A date as a decimal year: 1 January is the year itself.
double anoDecimal(const Date& d);

struct PontoResiduo {
    double Cota = 0;             // cm
    std::optional<double> Ano;   // decimal year; nothing for a row without date
    double Desvio = 0;           // %
    bool Obrigatorio = false;    // a mandatory point's row
};

// One segment's series: its rows whose deviation exists (rows out of the fit
// and zero discharges have none), ordered by stage, and its test verdicts.
struct SerieResiduos {
    int Trecho = 0;
    views::Cor Cor = cores::Preto;
    std::vector<PontoResiduo> Pontos;
    std::string Sinais;       // textoTesteSinais
    std::string Sequencias;   // textoTesteSequencias
};

std::vector<SerieResiduos> seriesResiduos(const std::vector<fitting::TTrecho>& trechos, bool temSecao,
                                          char separador = '.');

// Draws the page's two charts from scratch: each series' deviations as marks
// in its colour (a mandatory point as a diamond), against the stage on
// `porCota` and against the date on `porData` (rows without date left out),
// a grey line at zero deviation across each chart, and the ranges: the
// stages (years) with 5 % margins, the deviations symmetric about zero.
void desenharResiduos(ChartModel& porCota, ChartModel& porData, const std::vector<SerieResiduos>& series);

} // namespace tarvo::views

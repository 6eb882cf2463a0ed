#pragma once
// What a printed or exported analysis chart shows besides the chart itself,
// and the drawing of an analysis for pictures made without its window.
#include <string>
#include <vector>

#include "common/date.h"
#include "fitting/analise.h"
#include "views/chartmodel.h"

namespace tarvo::views {

// Equation of a fitted segment as one line of text:
// "Q = 12.3456 * ( h - 0.45 ) ^ 1.6789" or "Q = 1.2 + 0.5 h^1 - 0.001 h^2".
std::string equacaoTrecho(const fitting::TTrecho& t);

// Title block of the chart page: station code and name, river, period of
// the measurements shown, one line per segment with its equation and stage
// range, and the date of the print (`hoje`). `rio` may be empty.
std::vector<std::string> cabecalhoFigura(const fitting::Analise& a, const std::string& rio, const Date& hoje);

// Draws the analysis as its screen does: the measurements (forced points in
// another mark), each segment's points in its colour and its curve, with
// the scales fitted around them. The model is cleared first.
void desenharAnalise(ChartModel& m, fitting::Analise& a);

} // namespace tarvo::views

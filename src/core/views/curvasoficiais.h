#pragma once
// The agency's official curves as reference lines on the measurement chart:
// which segments a chosen period draws, and the lines themselves, grey and
// dashed on a layer of their own so they can be taken off again without
// touching the rest of the drawing.
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "curves/oficial.h"
#include "views/chartmodel.h"

namespace tarvo::views {

inline constexpr Cor kCorCurvaOficial = 0x808080; // grey
inline constexpr int kCamadaCurvasOficiais = 1;

// A validity period of the station's official curves, at one level.
struct PeriodoOficial {
    int nivel = 2;
    Date inicio, fim;
    auto operator<=>(const PeriodoOficial&) const = default;
    bool sobrepoe(const Date& de, const Date& ate) const { return inicio <= ate && de <= fim; }
};

// The distinct periods of the curves, by start date, consisted before raw
// for the same dates.
std::vector<PeriodoOficial> periodosOficiais(const std::vector<curves::CurvaOficial>& curvas);
// "10/07/1969 a 31/05/1974 (consistido)".
std::string textoPeriodo(const PeriodoOficial& p);

// The segments a choice draws: those of the period given or, without one,
// those of every period overlapping the dates from `de` to `ate` (the
// measurements shown). A period found at both levels is drawn at the
// consisted level only.
std::vector<const curves::CurvaOficial*> curvasParaTracar(
    const std::vector<curves::CurvaOficial>& curvas, const std::optional<PeriodoOficial>& periodo,
    const Date& de, const Date& ate);

// Draws the segments' lines over the stages from `cotaDe` to `cotaAte` on
// kCamadaCurvasOficiais: grey, dashed, one pixel wide. The pen (colour,
// width, style, layer) is as it was afterwards. The number of lines drawn.
int tracarCurvasOficiais(ChartModel& m, const std::vector<const curves::CurvaOficial*>& curvas,
                         double cotaDe, double cotaAte);

} // namespace tarvo::views

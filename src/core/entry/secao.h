#pragma once
// A station's cross-section as the section windows show and edit it: the
// point dialog's two fields, the lookup of one point, and the drawing of the
// profile on a chart. Points are drawn and listed in the order the point
// query returns them: distance order, equal distances in entry order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/datamodule.h"
#include "db/records.h"
#include "entry/digitacao.h"
#include "views/chartmodel.h"

namespace tarvo::entry {

// The two fields of the point dialog: the distance ("Margem", metres) and the
// elevation ("Cota", centimetres on the stage scale).
enum CampoPonto { cpX, cpCota, cpTotal };
// "Margem", "Cota".
const char* nomeCampoPonto(int campo);

struct PontoDigitado {
    std::string textos[cpTotal];
};

// Reads the typed texts into `p` (its station, key and profile are kept).
// Both fields are required numbers within ±99999999.9. With `comDistancia`
// false the distance text is ignored and the point keeps its distance.
// Returns the first problem, nothing when the point may be posted; `p` is
// only changed when all is good.
std::optional<ErroCampo> lerPonto(const PontoDigitado& t, char separadorDecimal, db::Ponto& p,
                                  bool comDistancia = true);
// The texts a stored point shows in the dialog: two decimals, or the whole
// value when it has more, so that saving it again does not change it.
PontoDigitado textosPonto(const db::Ponto& p, char separadorDecimal);

// One point by its key; nothing when it is no longer in the table.
std::optional<db::Ponto> pontoPorId(db::TDM& dm, int64_t idPonto);

// The profile's drawing: the red polyline through the points in the given
// order, both scales fitted to it and the grid spacing of each axis set to a
// fifth of its range. A section of fewer than two points draws nothing and
// leaves the scales alone. Returns whether anything was drawn.
bool TracarPerfil(views::ChartModel& grafico, const std::vector<db::Ponto>& pontos);

} // namespace tarvo::entry

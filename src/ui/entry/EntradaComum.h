#pragma once
// What the station and measurement windows share: the station the station
// table stands on, and the decimal separator of typed numbers.
#include <QString>
#include <cstdint>
#include <optional>

namespace tarvo::ui {

// The station the station table is positioned on, when it still exists. The
// windows position it before they open a station's measurements (and the
// analysis, the cross-section...) and read it back to know "the current station".
std::optional<int64_t> estacaoPosicionada();
// Positions the station table on a station looked up by its IdEstacao;
// false, and no position, when no such station exists.
bool posicionarEstacao(int64_t idEstacao);
void esquecerEstacaoPosicionada();

// The machine's decimal separator as one character (a point when it is not a
// plain character).
char separadorDecimal();

} // namespace tarvo::ui

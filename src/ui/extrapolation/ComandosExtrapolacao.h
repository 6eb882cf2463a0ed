#pragma once
// The extrapolation commands of the analysis screen (menu "&Extrapolação" and
// the popup of "   Extrapolacao"): the logarithmic, Stevens and Manning
// methods run by the engine, the 30 points drawn on the chart and entered in
// the station data summary.
#include <functional>

namespace tarvo::ui {

class TTelaMedicao;
class TDadosCotaExtrapolacao;
class TDigitarKManning;

// Modal steps, replaceable so that tests can answer them.
struct PassosExtrapolacao {
    // Runs the stage/segment/colour dialog after its FormShow; true when confirmed.
    std::function<bool(TDadosCotaExtrapolacao&)> executarDadosCota;
    // Runs the K dialog after its chart is drawn; K is read afterwards.
    std::function<void(TDigitarKManning&)> executarKManning;
};
PassosExtrapolacao& passosExtrapolacao();

void om_ExtrapLogClick(TTelaMedicao& tela);
void om_ExtrapStevensClick(TTelaMedicao& tela);
void om_ExtrapManningClick(TTelaMedicao& tela);

// Draws extrapolation q (from 1) on the screen's chart, without repainting:
// its colour, 2 pixels wide, through the 30 points; the upper ends of both
// axes pushed out to the last point when it lies beyond them.
void TracarPontosExtrapolados(TTelaMedicao& tela, int q);

// Sets the screen's extrapolation hooks (menu and popup items).
void conectarExtrapolacao(TTelaMedicao* tela);

} // namespace tarvo::ui

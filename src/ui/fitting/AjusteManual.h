#pragma once
// The commands of "Ajuste &manual" on the analysis screen.
#include <functional>

namespace tarvo::ui {

class TTelaMedicao;
class TAjusteFixo;
class TAjusteFixoGeral;

// Modal steps, replaceable so tests can answer them.
struct PassosAjusteManual {
    // Runs "Fixando h0" after its FormShow; true when confirmed.
    std::function<bool(TAjusteFixo&)> executarAjusteFixo;
    // Runs "Fixando os três parâmetros" after its FormShow, until it closes.
    std::function<void(TAjusteFixoGeral&)> executarAjusteFixoGeral;
};
PassosAjusteManual& passosAjusteManual();

// "Fixando h0": the typed h0 of every power-law segment, the refit with h0
// held, the chart drawn again and the legend rebuilt.
void om_AjusteH0Click(TTelaMedicao& tela);
// "Fixando os três parâmetros": the trial-curve window; on closing, every
// segment gets its opening colour back (its parameters stay) and the chart
// and the legend are drawn again.
void om_AjustaTodosClick(TTelaMedicao& tela);

// Clears the chart and draws the measurements, then every segment's points
// and curve; the marker goes on the current measurement.
void redesenharAnalise(TTelaMedicao& tela);
// The legend again: the station's header node, then one node per segment.
void reconstruirLegenda(TTelaMedicao& tela);

// Sets the screen's manual-fitting hooks.
void conectarAjusteManual(TTelaMedicao* tela);

} // namespace tarvo::ui

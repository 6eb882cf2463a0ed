/*
 * Runs the two manual-fitting commands of the analysis screen and the redraw and legend helpers
 * they share. om_AjusteH0Click opens "Fixando h0", refits with the typed h0 values, redraws the
 * chart from scratch and resets the zoom. om_AjustaTodosClick opens the trial-curve window with
 * the curve and extrapolation menus disabled. When that window closes by any path, a guard's
 * destructor turns the menus back on, restores the opening colours and redraws. Both commands end
 * by rebuilding the legend and refreshing the deviations. The modal steps come from
 * passosAjusteManual so that tests can replace them.
 */
#include "ui/fitting/AjusteManual.h"

#include <QAction>
#include <QMenu>

#include "fitting/manual.h"
#include "ui/fitting/TAjusteFixo.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

PassosAjusteManual& passosAjusteManual() {
    // This is a function-local static: one instance is shared by every call, and it is built on
    // the first call.
    static PassosAjusteManual p{
        [](TAjusteFixo& d) {
            d.exec();
            return d.confirmado;
        },
        [](TAjusteFixoGeral& d) { d.exec(); },
    };
    return p;
}

void redesenharAnalise(TTelaMedicao& tela) {
    auto& a = tela.analise();
    tela.grafico->model().clear();
    tela.TracarPontosSecao();
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        tela.TracarPontosTrecho(k);
        tela.TracarCurvaTrecho(k);
    }
    auto pos = tela.posicao();
    // The marker moves to the saved position only when one exists and still indexes a measurement.
    // Otherwise the chart is only repainted.
    if (pos && *pos < a.Medidas.size()) tela.irParaMedida(*pos);
    else tela.grafico->replot();
}

void reconstruirLegenda(TTelaMedicao& tela) {
    const auto& a = tela.analise();
    const auto& e = a.EstacaoAtual();
    tela.trvLegenda->clear();
    // The header node has no parent. GeraLegenda then adds one node per segment, from 1 up.
    tela.trvLegenda->addNode(nullptr, QStringLiteral("<font face=\"Arial\" size = \"8\"><b>%1 %2</b></font>")
                                          .arg(e.Codigo)
                                          .arg(qs(e.Descricao)));
    for (int k = 1; k <= a.NumTrechos(); ++k) tela.GeraLegenda(k);
}

void om_AjusteH0Click(TTelaMedicao& tela) {
    auto& a = tela.analise();
    // Without segments, no dialog is shown and neither the legend nor the deviations are touched.
    if (a.NumTrechos() == 0) return;
    TAjusteFixo dlg(a, &tela);
    dlg.FormShow();
    // The edit counts as confirmed only when the step returns true and the dialog's own flag is
    // also set.
    const bool ok = passosAjusteManual().executarAjusteFixo(dlg) && dlg.confirmado;
    if (ok) {
        try {
            // checked first, then all segments or none are refitted
            fitting::FixarH0(a, dlg.valores());
        } catch (...) {
            // When FixarH0 throws, the legend is rebuilt and the error propagates. The chart
            // redraw and AtualizaDesvios are then skipped.
            reconstruirLegenda(tela);
            throw;
        }
        // the refit clears the chart: extrapolations drawn before go with it
        auto* g = tela.grafico;
        g->model().clear();
        tela.TracarPontosSecao();
        for (int k = 1; k <= a.NumTrechos(); ++k) {
            tela.TracarPontosTrecho(k);
            tela.TracarCurvaTrecho(k);
        }
        // After a full redraw there is no zoom left to undo. So zoom-out is disabled and zoom-in
        // enabled, both in the screen's menu and in the chart's popup.
        g->clearZoom();
        tela.comandos->om_ZoomOut->setEnabled(false);
        g->popupZoomOut()->setEnabled(false);
        tela.comandos->om_ZoomIn->setEnabled(true);
        g->popupZoomIn()->setEnabled(true);
        if (!a.Medidas.empty()) tela.irParaMedida(0);
        else g->replot();
    }
    // This runs on cancel as well as after a refit.
    reconstruirLegenda(tela);
    tela.AtualizaDesvios();
}

void om_AjustaTodosClick(TTelaMedicao& tela) {
    auto& a = tela.analise();
    if (a.NumTrechos() == 0) return;
    // Both menus stay disabled while the trial window is open. The Fechar guard below turns them
    // back on.
    tela.mnuCurvaTarvo->menuAction()->setEnabled(false);
    tela.mnuExtrapolacao->menuAction()->setEnabled(false);
    TAjusteFixoGeral w(tela, &tela);
    w.FormShow();
    // Fechar's destructor runs whenever this function leaves, whether the step returns or throws.
    // It is declared after w, so it is destroyed first, while w and its coresAbertura are still
    // alive.
    struct Fechar {
        TTelaMedicao& tela;
        TAjusteFixoGeral& w;
        ~Fechar() {
            tela.mnuCurvaTarvo->menuAction()->setEnabled(true);
            tela.mnuExtrapolacao->menuAction()->setEnabled(true);
            // the colours come back, the parameters stay as last set
            fitting::RestaurarCores(tela.analise(), w.coresAbertura());
            comando(&tela, [this] {
                redesenharAnalise(tela);
                reconstruirLegenda(tela);
                tela.AtualizaDesvios();
            });
        }
    } fechar{tela, w};
    passosAjusteManual().executarAjusteFixoGeral(w);
}

void conectarAjusteManual(TTelaMedicao* tela) {
    tela->ganchos.FixandoH0 = [tela] { om_AjusteH0Click(*tela); };
    tela->ganchos.FixandoTresParametros = [tela] { om_AjustaTodosClick(*tela); };
    tela->atualizarComandos();
}

} // namespace tarvo::ui

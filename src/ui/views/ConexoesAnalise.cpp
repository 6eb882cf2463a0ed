// Connects the station list of the main window to the measurement analysis
// screen: a click on a station places the screen in the right pane, merges
// its menus after "&Arquivo" and starts the analysis of the station.
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVariant>

#include "ui/entry/TDigitarSecao.h"
#include "ui/curves/ArquivoCurvas.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

// Extrapolation commands, manual fitting and the curve-file buttons.
void conectarExtrapolacao(TTelaMedicao* tela);
void conectarAjusteManual(TTelaMedicao* tela);
void conectarArquivoCurvas(TInicial* w);

void conectarAnalise(TInicial* w) {
    auto tela = TTelaMedicao::instance();
    tela->definirBarraMenus(w->menuBar());
    tela->retirarDoPainel = [w] { w->fecharTela(); };
    conectarExtrapolacao(tela);
    conectarAjusteManual(tela);
    conectarArquivoCurvas(w);
    conectarSecao(tela); // page "Secao transversal", "Mostrar seção"

    // stored data changed (import, edit): the open analysis checks its station,
    // and the status bar says when it goes on with older data
    QObject::connect(w, &TInicial::dadosEstacaoAlterados, tela, [w, tela] {
        comando(w, [tela] {
            tela->verificarDadosAlterados();
            // the section page on show follows an imported survey
            if (auto editor = TDigitarSecao::instance(); editor->isVisible()) editor->FormShow();
        });
    });
    auto aviso = new QLabel(w);
    aviso->setObjectName("stsAnaliseDesatualizada");
    aviso->setStyleSheet("color: darkred; font-weight: bold");
    aviso->hide();
    w->statusBar()->addPermanentWidget(aviso);
    QObject::connect(tela, &TTelaMedicao::desatualizadaMudou, aviso, [aviso](const QString& t) {
        aviso->setText(t);
        aviso->setVisible(!t.isEmpty());
    });
    // closing the window, a new station, another data folder: the curves first
    w->salvarCurvasAntesDe = [w, tela](const QString& antesDe) { return salvarAntesDe(w, *tela, antesDe); };
    QObject::connect(
        TSelecionarEstacao::instance(), &TSelecionarEstacao::estacaoClicada, w,
        [w, tela](int64_t id, bool mudou) {
            bool noPainel = w->Panel1->tela() == tela && tela->analiseAberta();
            if (!mudou && tela->analise().IdEstacao() == id && noPainel) {
                tela->mesclarMenus();
                // the same station again: read anew only when its data changed
                if (tela->dadosMudaram()) comando(w, [tela, id] { tela->abrirEstacao(id); });
                return;
            }
            if (noPainel && !salvarAntesDe(w, *tela, QStringLiteral("abrir outra estação"))) {
                // Cancelar: the analysed station stays, and so does its row
                auto lista = TSelecionarEstacao::instance();
                lista->lstEstacao->clearSelection();
                lista->selecionar(tela->analise().IdEstacao());
                return;
            }
            // placing the screen hides and shows it: that is not a close
            tela->setProperty("recolocando", true);
            tela->EncerrarAnalise();
            w->colocarTela(tela);
            tela->setProperty("recolocando", false);
            tela->mesclarMenus();
            comando(w, [tela, id] { tela->abrirEstacao(id); });
        });
}

} // namespace tarvo::ui

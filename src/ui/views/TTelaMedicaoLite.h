#pragma once
// The analysis screen of the modal build: the measurement analysis screen in
// a window of its own, shown modally for one station. One chart over a band
// with the current measurement, its deviation and the navigation buttons;
// the equations legend floats over the chart while it is asked for; the
// window carries its own menus. The analysis, the chart and the legend are
// those of the full screen (TTelaMedicao), rearranged.
#include <QDialog>
#include <QPoint>
#include <cstdint>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;

namespace tarvo::ui {

class TTelaMedicao;

class TTelaMedicaoLite : public QDialog {
    Q_OBJECT
public:
    static TTelaMedicaoLite* instance();
    explicit TTelaMedicaoLite(QWidget* parent = nullptr);

    TTelaMedicao* tela;            // the analysis screen it shows
    QMenuBar* MenuMedicao;
    QWidget* pnlLegenda;           // band of the current measurement
    QGroupBox* pnlParametros;      // floating box with the equations legend
    QMenu* mnuCurvaTarvo;          // "&Curva Tarvo"
    QMenu* mnuSecao;               // "&Seção"
    QMenu* mnuOpcoes;              // "&Opções"
    QAction* om_MostraCurvas;      // "Mostrar &dados da estação"
    QAction* om_RelacaoVazoes;     // "&Relação de vazões e desvios"
    QAction* Mostrar1;             // "&Mostrar"
    QAction* Editar1;              // "&Editar"
    QAction* mnuLegenda;           // "&Mostrar equações de curvas"

    // Starts the analysis of a station (exclusion criteria cleared, the
    // measurement query rebuilt for the whole station) without showing it.
    void abrir(int64_t idEstacao);
    // abrir() and then the window, modally.
    static void abrirModal(QWidget* parent, int64_t idEstacao);

    void om_MostraCurvasClick();
    void om_RelacaoVazoesClick();
    void Mostrar1Click();
    void Editar1Click();
    void mnuLegendaClick();

protected:
    void done(int r) override;
    // Drags the legend box over the chart.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montarBanda();
    void montarMenus();
    void atualizarItens();
    QPoint arrasto_;  // where the legend box was grabbed, in its own coordinates
};

} // namespace tarvo::ui

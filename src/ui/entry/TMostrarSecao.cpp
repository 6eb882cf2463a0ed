/*
 * Shows a station's cross-section profile in one non-modal, resizable window, reusing the section
 * editor with its table, menu bar and point commands hidden. mostrar fixes the station the editor
 * asks for, moves the window under the asking window when that changed, then redraws or shows it.
 * fechar closes the single instance only when it is open.
 */
#include "ui/entry/TMostrarSecao.h"

#include <QMenuBar>
#include <QPointer>
#include <QTableWidget>

#include "ui/views/Grafico.h"

namespace tarvo::ui {

namespace {
// Shared by instance and fechar, so fechar reaches the window without creating one.
QPointer<TMostrarSecao>& unica() {
    static QPointer<TMostrarSecao> w;
    return w;
}
} // namespace

TMostrarSecao* TMostrarSecao::instance() {
    auto& w = unica();
    if (!w) w = new TMostrarSecao;
    return w;
}

TMostrarSecao::TMostrarSecao(QWidget* parent) : TDigitarSecao(parent) {
    setObjectName("MostrarSecao");
    setWindowTitle(QString());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setModal(false);
    DBGrid1->hide();
    barraMenu->hide();
    // nothing here changes the points
    for (QAction* a : {Inserirponto1, omAlterarPonto, omDeletarPonto, Limparseotransversal1})
        a->setVisible(false);
    auto& m = DesenhoSecao->model();
    m.setGridColor(views::cores::Prata);
    // Both axes get the same minimum range and starting range.
    for (views::TScale* s : {&m.scaleX(), &m.scaleY()}) {
        s->setMinRange(10);
        s->setRange(-6.75, 3.25);
    }
    DesenhoSecao->replot();
    resize(560, 400);
}

void TMostrarSecao::mostrar(int64_t idEstacao, QWidget* origem) {
    // The editor asks estacao at every redraw; a fixed id keeps this station drawn, whatever the
    // station table is positioned on.
    estacao = [idEstacao]() -> std::optional<int64_t> { return idEstacao; };
    if (parentWidget() != origem) {
        // The geometry is saved before reparenting and restored afterwards, so the window stays
        // where it was.
        QRect g = geometry();
        setParent(origem, windowFlags()); // hides the window
        setGeometry(g);
    }
    if (isVisible())
        FormShow(); // already open: only the drawing changes
    else
        show();
    raise();
    activateWindow();
}

void TMostrarSecao::fechar() {
    if (auto w = unica().data(); w && w->isVisible()) w->close();
}

} // namespace tarvo::ui

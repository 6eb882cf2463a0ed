/*
 * Hosts the shared measurement screen (the TTelaMedicao singleton) inside a resizable dialog and
 * reshapes it into a single-chart view. The constructor moves the screen into this dialog and
 * hides its page tabs and its button row. `montarBanda` replaces the lower band with one row of
 * fields plus the navigation buttons, and floats the legend as a draggable box over the chart.
 * `montarMenus` builds this dialog's own menu bar, reusing the screen's action objects. The
 * screen's `aoIniciarAnalise` and `MontaDadosCurva` hooks are wrapped so that the hook already set
 * still runs and the "Relação de vazões" item is then re-enabled or disabled. Closing goes through
 * `done`, which may refuse to close, and which otherwise ends the analysis.
 */
#include "ui/views/TTelaMedicaoLite.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/numtext.h"
#include "ui/curves/ArquivoCurvas.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TDigitarSecao.h"
#include "ui/entry/TMostrarSecao.h"
#include "ui/extrapolation/ComandosExtrapolacao.h"
#include "ui/fitting/AjusteManual.h"
#include "ui/fitting/TCriterioExclusao.h"
#include "ui/shell/Ajuda.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Colunas.h"
#include "ui/shell/Messages.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {

// The station summary shown as a window of its own.
QPointer<QDialog> janelaResumo;


} // namespace

// One window for the whole program, held in a QPointer; when that window has been deleted the
// pointer reads null and a new one is built.
TTelaMedicaoLite* TTelaMedicaoLite::instance() {
    static QPointer<TTelaMedicaoLite> w;
    if (!w) w = new TTelaMedicaoLite;
    return w;
}

TTelaMedicaoLite::TTelaMedicaoLite(QWidget* parent) : QDialog(parent) {
    setObjectName("TelaMedicaoLite");
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    instalarAjuda(this);
    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);

    // The screen is a singleton, so this dialog takes over the same widget. The Qt::Widget flag
    // keeps it embedded as a child rather than as a top-level window.
    tela = TTelaMedicao::instance();
    tela->setParent(this, Qt::Widget);
    lay->addWidget(tela);
    // one chart, no pages and no buttons above it
    tela->pagTelaMedicao->tabBar()->hide();
    tela->pagTelaMedicao->setDocumentMode(true);
    // Hides the widget that holds the "Ajuste de curva" button, so that button's whole row goes
    // with it.
    tela->sbtCotaVazao->parentWidget()->hide();
    // the commands of the other pages and windows
    conectarExtrapolacao(tela);
    conectarAjusteManual(tela);
    conectarSecao(tela);
    // a station without measurements closes the window
    tela->retirarDoPainel = [this] {
        if (isVisible()) reject();
    };
    // Captures whatever hook is set at this point, including any set by the connect calls above,
    // and chains it. This wrapping must therefore come after those calls, or their hooks would be
    // lost.
    auto iniciar = tela->ganchos.aoIniciarAnalise;
    tela->ganchos.aoIniciarAnalise = [this, iniciar] {
        if (iniciar) iniciar();
        atualizarItens();
    };
    auto monta = tela->ganchos.MontaDadosCurva;
    tela->ganchos.MontaDadosCurva = [this, monta](int k, const std::vector<std::string>& v) {
        if (monta) monta(k, v);
        atualizarItens();
    };

    montarBanda();
    montarMenus();
    resize(800, 600);
}

// Moves the screen's field labels and navigation buttons into a new row, and the legend tree into
// a floating box; the screen keeps owning their contents and updates.
void TTelaMedicaoLite::montarBanda() {
    // the full screen's band (measurement, deviations, equations) gives way
    // to one row of fields
    QWidget* bandaAntiga = tela->lbCota;
    // Climbs from lbCota up to the direct child of the chart page; that ancestor is the old band
    // that gets hidden.
    while (bandaAntiga->parentWidget() && bandaAntiga->parentWidget() != tela->tabGraficoMedicoes)
        bandaAntiga = bandaAntiga->parentWidget();
    pnlLegenda = new QWidget(tela->tabGraficoMedicoes);
    pnlLegenda->setObjectName("pnlLegenda");
    pnlLegenda->setFixedHeight(39);
    auto l = new QHBoxLayout(pnlLegenda);
    l->setContentsMargins(6, 2, 6, 2);
    struct {
        const char* rotulo;
        QLabel* campo;
    } campos[] = {{"Cota", tela->lbCota},       {"Vazão", tela->lbVazao},
                  {"Número", tela->lbNumero},   {"Data", tela->lbData},
                  {"Área", tela->lbArea},       {"Velocidade", tela->lbVelocidade},
                  {"Desvio %", tela->lbPercentual}};
    for (auto& c : campos) {
        l->addWidget(new QLabel(QString::fromUtf8(c.rotulo), pnlLegenda));
        // setParent hides a widget, so each field needs the explicit show() below.
        c.campo->setParent(pnlLegenda);
        // a full date ("10/05/1965") is never cut
        c.campo->setMinimumWidth(
            std::max(60, c.campo->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 8));
        l->addWidget(c.campo);
        c.campo->show();
    }
    l->addStretch();
    for (QToolButton* b : {tela->btPrimeiraMedicao, tela->btVoltaMedicao, tela->btAvancaMedicao,
                           tela->btUltimaMedicao}) {
        b->setParent(pnlLegenda);
        l->addWidget(b);
        b->show();
    }
    // Hidden only after its fields and buttons have moved out; they now belong to pnlLegenda and
    // stay visible.
    bandaAntiga->hide();
    tela->tabGraficoMedicoes->layout()->addWidget(pnlLegenda);

    // the legend floats over the chart, hidden until asked for
    pnlParametros = new QGroupBox(tela->grafico);
    pnlParametros->setObjectName("pnlParametros");
    pnlParametros->setGeometry(60, 30, 289, 177);
    pnlParametros->setAutoFillBackground(true);
    auto lp = new QVBoxLayout(pnlParametros);
    lp->setContentsMargins(2, 2, 2, 2);
    tela->trvLegenda->setParent(pnlParametros);
    lp->addWidget(tela->trvLegenda);
    tela->trvLegenda->show();
    pnlParametros->hide();
    pnlParametros->setCursor(Qt::SizeAllCursor);
    pnlParametros->installEventFilter(this);
}

// Lets the user drag the legend box with the left button. The other events on the box, and all
// events on other objects, go to the base filter.
bool TTelaMedicaoLite::eventFilter(QObject* o, QEvent* e) {
    if (o == pnlParametros) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                // The press point inside the box is kept as an offset, so the box does not jump to
                // put its corner under the cursor.
                arrasto_ = m->position().toPoint();
                return true;
            }
        } else if (e->type() == QEvent::MouseMove) {
            auto m = static_cast<QMouseEvent*>(e);
            if (m->buttons() & Qt::LeftButton) {
                // kept whole inside the chart
                QWidget* area = pnlParametros->parentWidget();
                QPoint p = pnlParametros->mapToParent(m->position().toPoint() - arrasto_);
                // The upper bound is floored at 0 because std::clamp needs lo <= hi. For example,
                // a 600 px chart and the 289 px box allow x from 0 to 311; a chart narrower than
                // the box pins x to 0.
                p.setX(std::clamp(p.x(), 0, std::max(0, area->width() - pnlParametros->width())));
                p.setY(std::clamp(p.y(), 0, std::max(0, area->height() - pnlParametros->height())));
                pnlParametros->move(p);
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// Each command below runs through `comando` with this dialog, by way of the `cmd` helper or an
// equivalent lambda.
void TTelaMedicaoLite::montarMenus() {
    MenuMedicao = new QMenuBar(this);
    MenuMedicao->setObjectName("MenuMedicao");
    layout()->setMenuBar(MenuMedicao);
    auto cmd = [this](QAction* a, void (TTelaMedicaoLite::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] { comando(this, [this, f] { (this->*f)(); }); });
    };

    mnuCurvaTarvo = MenuMedicao->addMenu(QStringLiteral("&Curva Tarvo"));
    mnuCurvaTarvo->setObjectName("CurvaTarvo1");
    // The same QAction objects as the full screen's menu, so their enabled states and connections
    // are shared, not copied.
    mnuCurvaTarvo->addActions(tela->mnuCurvaTarvo->actions());
    mnuCurvaTarvo->addSeparator();
    om_MostraCurvas = mnuCurvaTarvo->addAction(QStringLiteral("Mostrar &dados da estação"));
    om_MostraCurvas->setObjectName("om_MostraCurvas");
    om_RelacaoVazoes = mnuCurvaTarvo->addAction(QStringLiteral("&Relação de vazões e desvios"));
    om_RelacaoVazoes->setObjectName("om_RelacaoVazoes");
    // the table of discharges needs a fitted segment
    connect(mnuCurvaTarvo, &QMenu::aboutToShow, this, [this] { comando(this, [this] { atualizarItens(); }); });
    cmd(om_MostraCurvas, &TTelaMedicaoLite::om_MostraCurvasClick);
    cmd(om_RelacaoVazoes, &TTelaMedicaoLite::om_RelacaoVazoesClick);

    MenuMedicao->addMenu(tela->mnuExtrapolacao);

    mnuSecao = MenuMedicao->addMenu(QStringLiteral("&Seção"));
    mnuSecao->setObjectName("Seo1");
    Mostrar1 = mnuSecao->addAction(QStringLiteral("&Mostrar"));
    Mostrar1->setObjectName("Mostrar1");
    Editar1 = mnuSecao->addAction(QStringLiteral("&Editar"));
    Editar1->setObjectName("Editar1");
    cmd(Mostrar1, &TTelaMedicaoLite::Mostrar1Click);
    cmd(Editar1, &TTelaMedicaoLite::Editar1Click);

    mnuOpcoes = MenuMedicao->addMenu(QStringLiteral("&Opções"));
    mnuOpcoes->setObjectName("Opes1");
    auto legenda = mnuOpcoes->addMenu(QStringLiteral("Legenda"));
    legenda->setObjectName("Legenda1");
    mnuLegenda = legenda->addAction(QStringLiteral("&Mostrar equações de curvas"));
    mnuLegenda->setObjectName("mnuLegenda");
    mnuLegenda->setCheckable(true);
    connect(mnuLegenda, &QAction::triggered, this, [this] { comando(this, [this] { mnuLegendaClick(); }); });
    // the full screen's options, its chart menu reduced to "Pan"
    for (QAction* a : tela->mnuOpcoes->actions()) {
        if (a->menu() && a->menu()->actions().contains(tela->comandos->mnuPan)) {
            auto grafico = mnuOpcoes->addMenu(a->menu()->title());
            grafico->addAction(tela->comandos->mnuPan);
            continue;
        }
        mnuOpcoes->addAction(a);
    }
    atualizarItens();
}

// Enabled only when an analysis is open, a fit has been made, and at least one segment exists.
void TTelaMedicaoLite::atualizarItens() {
    const auto& a = tela->analise();
    om_RelacaoVazoes->setEnabled(tela->analiseAberta() && a.AjusteFeito && a.NumTrechos() > 0);
}

void TTelaMedicaoLite::abrir(int64_t idEstacao) {
    // The exclusion criteria are cleared before the station opens, so the new analysis does not
    // start with criteria left from the previous one.
    tela->criterioExclusao()->limpar();
    tela->abrirEstacao(idEstacao);
    // Read after abrirEstacao so that the dialog takes the caption of the station just opened.
    setWindowTitle(tela->windowTitle());
    atualizarItens();
}

// The parent argument is ignored; the singleton is reused and exec() blocks until the dialog
// closes.
void TTelaMedicaoLite::abrirModal(QWidget*, int64_t idEstacao) {
    auto w = instance();
    w->abrir(idEstacao);
    w->exec();
}

// Accept, reject and the window's close button all end up here. An early return leaves the dialog
// open with the analysis still running.
void TTelaMedicaoLite::done(int r) {
    // unsaved curves are offered for saving; Cancelar keeps the window open
    if (isVisible() && !salvarAntesDe(this, *tela, QStringLiteral("fechar a análise"))) return;
    if (janelaResumo) janelaResumo->hide();
    TMostrarSecao::fechar();
    tela->EncerrarAnalise();
    QDialog::done(r);
}

// The station summary window is built on first use around the TfrmDadosEstacao singleton; later
// calls only retitle it, show it and raise it.
void TTelaMedicaoLite::om_MostraCurvasClick() {
    if (!tela->analiseAberta()) return;
    auto resumo = TfrmDadosEstacao::instance();
    if (!janelaResumo) {
        janelaResumo = new QDialog(this, Qt::Window | Qt::WindowCloseButtonHint);
        janelaResumo->setObjectName("DadosEstacaoLite");
        auto l = new QVBoxLayout(janelaResumo);
        l->setContentsMargins(0, 0, 0, 0);
        resumo->setParent(janelaResumo);
        l->addWidget(resumo);
        // this build keeps neither the workbook nor the curve pages
        resumo->SpeedButton1->hide();
        // Only the first page of the summary stays visible; every page from index 1 onward is
        // hidden.
        for (int i = 1; i < resumo->pagDados->count(); ++i) resumo->pagDados->setTabVisible(i, false);
        janelaResumo->resize(640, 480);
    }
    janelaResumo->setWindowTitle(windowTitle());
    resumo->show();
    janelaResumo->show();
    janelaResumo->raise();
}

// Shows a read-only table with one row per measurement: stage, discharge, number, date, then the
// computed discharge and deviation. The last two columns stay blank for a measurement that
// AtualizaDesvios(i) returns no lines for.
void TTelaMedicaoLite::om_RelacaoVazoesClick() {
    auto& a = tela->analise();
    if (!tela->analiseAberta()) return;
    // A modal dialog on the stack; the table and button are its children and are destroyed with it
    // when the method returns.
    QDialog dlg(this);
    dlg.setObjectName("DadosCalculados");
    dlg.setWindowTitle(QStringLiteral("Dados calculados"));
    auto l = new QVBoxLayout(&dlg);
    auto grade = new QTableWidget(&dlg);
    grade->setObjectName("grdDados");
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setColumnCount(6);
    grade->setHorizontalHeaderLabels({QStringLiteral("Cota"), QStringLiteral("Vazão"),
                                      QStringLiteral("Número"), QStringLiteral("Data"),
                                      QStringLiteral("Vazão calc "), QStringLiteral("Desvio%    ")});
    grade->verticalHeader()->hide();
    grade->setRowCount(static_cast<int>(a.Medidas.size()));
    for (size_t i = 0; i < a.Medidas.size(); ++i) {
        const auto& m = a.Medidas[i];
        int r = static_cast<int>(i);
        auto cel = [grade, r](int c, const QString& t) { grade->setItem(r, c, new QTableWidgetItem(t)); };
        cel(0, fmtNumber(m.Cota, 2));
        cel(1, fmtNumber(m.Vazao, 2));
        cel(2, numeroTela(shortest(m.Numero)));
        cel(3, fmtDate(m.Data));
        // the curve's discharge and the deviation of the last segment holding
        // the measurement, as the band shows it
        auto linhas = a.AtualizaDesvios(i);
        if (!linhas.empty()) {
            cel(4, fmtNumber(linhas.back().Calculada, 2));
            cel(5, numeroTela(linhas.back().Texto));
        }
    }
    ajustarColunas(grade);
    l->addWidget(grade);
    auto ok = new QPushButton(QStringLiteral("&Ok"), &dlg);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    l->addWidget(ok, 0, Qt::AlignRight);
    dlg.resize(560, 420);
    dlg.exec();
    // AtualizaDesvios may refresh texts: the band follows
    tela->AtualizaDesvios();
}

void TTelaMedicaoLite::Mostrar1Click() {
    if (!tela->analiseAberta()) return;
    // Both section commands do nothing when no analysis is open, and both work on the station of
    // the current analysis.
    TMostrarSecao::instance()->mostrar(tela->analise().IdEstacao(), this);
}

void TTelaMedicaoLite::Editar1Click() {
    if (!tela->analiseAberta()) return;
    TDigitarSecao::executarModal(this, tela->analise().IdEstacao());
}

// The tree's items are never cleared here, so showing the box again shows the current legend
// without rebuilding it.
void TTelaMedicaoLite::mnuLegendaClick() {
    // the legend keeps its lines while hidden
    pnlParametros->setVisible(mnuLegenda->isChecked());
    if (pnlParametros->isVisible()) pnlParametros->raise();
}

} // namespace tarvo::ui

/*
 * The measurement screen of a station's rating-curve analysis is a tabbed widget. Its first page
 * plots the station's measurements as discharge against stage, steps through them, fits curve
 * segments and extrapolations, and lists the current measurement's deviations and the fitted
 * equations. One fitting::Analise owned by the screen holds the analysis state; each command
 * changes it and then redraws the chart model, legend and lists from it. The optional index pos_
 * ties the chart marker, the measurement panel and the deviation list to the same measurement.
 * abrirEstacao starts an analysis and EncerrarAnalise ends it; while a station is open, the
 * current page's menus are merged into a menu bar. Printing and PDF export draw the chart under a
 * header built from the analysis.
 */
#include "ui/views/TTelaMedicao.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "common/error.h"
#include "common/numtext.h"
#include "entry/cadastro.h"
#include "fitting/formato.h"
#include "fitting/trecho.h"
#include "ui/curves/ArquivoCurvas.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/extrapolation/ComandosExtrapolacao.h"
#include "ui/fitting/TCriterioExclusao.h"
#include "ui/fitting/TDigitarPontoObrigatorio.h"
#include "ui/fitting/TfrmDefaultCurvas.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Colunas.h"
#include "ui/shell/Messages.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/views/Grafico.h"
#include "ui/views/PainelMedicao.h"
#include "ui/views/TGraficos.h"
#include "views/figura.h"
#include "ui/views/TResiduos.h"
#include "views/diagnosticos.h"

namespace tarvo::ui {

namespace {

// Pieces of the legend's node texts. A superscript is drawn at two thirds of
// its font, so the exponents are set in 12 points to read at the legend's 8.
const QString F8 = QStringLiteral("<font face=\"Arial\" size = \"8\" color=\"#");
// FEXPa also closes the power law's "( h - H0" parenthesis before switching to the exponent's
// font. FEXPb only switches font, for the polynomial terms, which have no parenthesis.
const QString FEXPa = QStringLiteral(")</font><font face=\"Arial\" size = \"12\" color=\"#");
const QString FEXPb = QStringLiteral("</font><font face=\"Arial\" size = \"12\" color=\"#");
const QString SUP = QStringLiteral("\"><sup>");
const QString ENDSUP = QStringLiteral("</sup></font>");
// GT closes a font tag's colour attribute. GTB does the same and adds the space that separates one
// polynomial term from the next.
const QString GT = QStringLiteral("\">");
const QString GTB = QStringLiteral("\"> ");

// Six upper-case hex digits, red first, of a 0x00BBGGRR colour.
QString rrggbb(uint32_t cor) { return qs(fitting::CorHtml(cor)).mid(1).toUpper(); }

// Splits a 0x00BBGGRR value with the low byte as red, so 0x0000FF gives pure red and 0xFF0000 pure
// blue. The top byte is ignored.
QColor qcor(uint32_t cor) { return QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF); }

// A small square of the segment's colour for the deviation list.
QIcon amostraCor(uint32_t cor) {
    // 14×10 is the icon size set on lstDesvios, so the swatch is shown unscaled.
    QPixmap p(14, 10);
    p.fill(qcor(cor));
    QPainter g(&p);
    g.setPen(Qt::black);
    // A 13×9 rectangle drawn with a one-pixel pen covers pixels 0..13 and 0..9, so the black
    // outline sits on the pixmap's outer edge.
    g.drawRect(0, 0, 13, 9);
    return QIcon(p);
}

} // namespace

// One screen for the program. The QPointer turns null when the widget is deleted, so the next call
// builds a new screen instead of returning a dangling pointer.
TTelaMedicao* TTelaMedicao::instance() {
    static QPointer<TTelaMedicao> w;
    if (!w) w = new TTelaMedicao;
    return w;
}

TTelaMedicao::TTelaMedicao(QWidget* parent)
    : QWidget(parent), analise_(std::make_unique<fitting::Analise>(app().dm)) {
    setObjectName("TelaMedicao");
    // Warnings from the fitting engine become message boxes. One override cursor is popped first,
    // so a wait cursor set around a long fit does not stay over the message.
    analise_->Avisar = [this](const std::string& m, const std::string& c) {
        QApplication::restoreOverrideCursor();
        mostrarMensagem(this, qs(c), qs(m));
    };
    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    pagTelaMedicao = new QTabWidget(this);
    pagTelaMedicao->setObjectName("pagTelaMedicao");
    tabGraficoMedicoes = new QWidget;
    tabGraficoMedicoes->setObjectName("tabGraficoMedicoes");
    tabSecaoTransversal = new QWidget;
    tabSecaoTransversal->setObjectName("tabSecaoTransversal");
    tabDadosGerais = new QWidget;
    tabDadosGerais->setObjectName("tabDadosGerais");
    tabAnalisarDados = new QWidget;
    tabAnalisarDados->setObjectName("tabAnalisarDados");
    tabResiduos = new QWidget;
    tabResiduos->setObjectName("tabResiduos");
    pagTelaMedicao->addTab(tabGraficoMedicoes, QStringLiteral("Medicoes da estacao"));
    pagTelaMedicao->addTab(tabSecaoTransversal, QStringLiteral("Secao transversal"));
    pagTelaMedicao->addTab(tabDadosGerais, QStringLiteral("Dados gerais da estacao"));
    pagTelaMedicao->addTab(tabAnalisarDados, QStringLiteral("Analisar dados"));
    pagTelaMedicao->addTab(tabResiduos, QStringLiteral("Resíduos"));
    // The first tab is left out because criarPaginaMedicoes gives it its own layout, and a widget
    // can hold only one.
    for (QWidget* p : {tabSecaoTransversal, tabDadosGerais, tabAnalisarDados, tabResiduos}) {
        auto l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
    }
    lay->addWidget(pagTelaMedicao);

    // The order matters: criarMenus needs comandos and sbtFaixas, which the measurements page
    // creates, and the closing atualizarComandos needs the actions that criarMenus creates.
    criarPaginaMedicoes();
    criarMenus();
    exclusao_ = new TCriterioExclusao(analise_->CriteriosExclusao, this);
    montarDadosGerais(this);  // the station summary on its page
    montarAnalisarDados(this); // the data charts on theirs

    // The criteria and exclusion dialogs are run through these replaceable members.
    // Seleodeparmetros1Click and Excluirpontos1Click call them instead of calling exec directly.
    executarCriterios = [](TfrmParmsCurva& d) {
        d.exec();
        return d.Aceito;
    };
    executarExclusao = [](TCriterioExclusao& d) {
        d.FormShow();
        d.exec();
    };
    // Tab changes also go through comando, so a failure while merging menus or building the
    // residuals page is reported and the screen stays usable.
    connect(pagTelaMedicao, &QTabWidget::currentChanged, this,
            [this](int p) { comando(this, [this, p] { pagTelaMedicaoChange(p); }); });
    // No station is open yet, so this leaves the station commands disabled.
    atualizarComandos();
}

// Defined here, where fitting::Analise is a complete type, as the destructor of the
// std::unique_ptr member requires.
TTelaMedicao::~TTelaMedicao() = default;

// Builds the first tab from top to bottom: a button bar with the caption, the chart, a band
// holding the measurement panel, the deviation list and the equations, and the warnings list. It
// then wires the buttons, keys and chart clicks.
void TTelaMedicao::criarPaginaMedicoes() {
    auto lay = new QVBoxLayout(tabGraficoMedicoes);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);

    auto barra = new QWidget(tabGraficoMedicoes);
    barra->setFixedHeight(41);
    auto lb = new QHBoxLayout(barra);
    lb->setContentsMargins(6, 6, 6, 6);
    sbtCotaVazao = new QPushButton(QStringLiteral("   Ajuste de curva"), barra);
    sbtCotaVazao->setObjectName("sbtCotaVazao");
    sbtExtrapolacao = new QPushButton(QStringLiteral("   Extrapolacao"), barra);
    sbtExtrapolacao->setObjectName("sbtExtrapolacao");
    for (auto b : {sbtCotaVazao, sbtExtrapolacao}) {
        b->setFixedSize(137, 26);
        lb->addWidget(b);
    }
    // the band toggle's button: given its action when the menus are made
    sbtFaixas = new QToolButton(barra);
    sbtFaixas->setObjectName("sbtFaixas");
    sbtFaixas->setFixedHeight(26);
    sbtFaixas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lb->addWidget(sbtFaixas);
    lblCaption = new QLabel(barra);
    lblCaption->setObjectName("lblCaption");
    QFont fc = lblCaption->font();
    fc.setBold(true);
    lblCaption->setFont(fc);
    // a long name is clipped at the band's edge (whole in the tip) instead of
    // widening the screen past the window
    lblCaption->setMinimumWidth(1);
    lblCaption->setSizePolicy(QSizePolicy::Ignored, lblCaption->sizePolicy().verticalPolicy());
    lb->addSpacing(12);
    lb->addWidget(lblCaption, 1);
    lay->addWidget(barra);

    grafico = new Grafico(tabGraficoMedicoes);
    grafico->setObjectName("Grafico");
    grafico->setAxisCaptions(QStringLiteral("Vazão (m³/s)"), QStringLiteral("Cota (cm)"));
    grafico->setMargins(40, 20, 20, 35);
    grafico->model().setGridColor(views::cores::Marrom);
    for (auto* s : {&grafico->scaleX(), &grafico->scaleY()}) {
        s->setMinTicks(3);
        s->setMinRange(1e-10);
    }
    lay->addWidget(grafico, 1);
    // ComandosGrafico works on this chart and supplies the save-figure action and the Opções
    // submenus that criarMenus adds.
    comandos = new ComandosGrafico(grafico, this);

    // the band under the chart: measurement, deviations and equations in a
    // row, and under them the warnings of the fits when there are any
    auto bandaAvisos = new QWidget(tabGraficoMedicoes);
    auto lbandaAvisos = new QVBoxLayout(bandaAvisos);
    lbandaAvisos->setContentsMargins(0, 0, 0, 0);
    lbandaAvisos->setSpacing(2);
    auto banda = new QWidget(bandaAvisos);
    banda->setFixedHeight(104);
    lbandaAvisos->addWidget(banda);
    auto lband = new QHBoxLayout(banda);
    lband->setContentsMargins(0, 0, 0, 0);

    auto dados = new PainelMedicao(banda, 70);
    pnlMedicao = dados;
    static_cast<CamposMedicao&>(*this) = *dados;  // lbCota .. lbData
    btPrimeiraMedicao = dados->botao("btPrimeiraMedicao", QStyle::SP_MediaSkipBackward,
                                     QStringLiteral("Primeira medição"));
    btVoltaMedicao = dados->botao("btVoltaMedicao", QStyle::SP_MediaSeekBackward,
                                  QStringLiteral("Medição anterior"));
    btAvancaMedicao = dados->botao("btAvancaMedicao", QStyle::SP_MediaSeekForward,
                                   QStringLiteral("Próxima medição"));
    btUltimaMedicao = dados->botao("btUltimaMedicao", QStyle::SP_MediaSkipForward,
                                   QStringLiteral("Última medição"));
    // Starts with the no-deviation text; IniciarAnalise resets it to the same value for each new
    // station.
    lbPercentual = new QLabel(QString::fromUtf8(fitting::kSemDesvio), dados);
    lbPercentual->setObjectName("lbPercentual");
    lbPercentual->hide(); // shown only by the screen of the earlier build
    dados->adicionar(lbPercentual);
    // criarCurvasOficiais runs here, with the button bar's layout and the panel, before criarMenus
    // adds CurvasOficiais1 to the Opções menu.
    criarCurvasOficiais(lb, dados);
    lband->addWidget(dados);

    auto desvios = new QGroupBox(QStringLiteral("Desvios da medicao"), banda);
    auto ld = new QVBoxLayout(desvios);
    ld->setContentsMargins(2, 2, 2, 2);
    lstDesvios = new QTreeWidget(desvios);
    lstDesvios->setObjectName("lstDesvios");
    lstDesvios->setColumnCount(4);
    lstDesvios->setHeaderLabels({QStringLiteral("Trecho"), QStringLiteral("Vazao"),
                                 QStringLiteral("Calc"), QStringLiteral("Desvio")});
    lstDesvios->setRootIsDecorated(false);
    lstDesvios->setIndentation(0);
    lstDesvios->setIconSize(QSize(14, 10));
    // Starting widths only: once the list is filled, AtualizaDesvios calls ajustarColunas.
    const int larguras[] = {58, 72, 72, 72};
    for (int c = 0; c < 4; ++c) lstDesvios->setColumnWidth(c, larguras[c]);
    ld->addWidget(lstDesvios);
    lband->addWidget(desvios, 1);

    auto equacoes = new QGroupBox(QStringLiteral("Equacoes"), banda);
    equacoes->setFixedWidth(354);
    auto le = new QVBoxLayout(equacoes);
    le->setContentsMargins(2, 2, 2, 2);
    // The nodes are HTML strings from textoLegenda and IniciarAnalise; the tree's Arial font
    // matches the face those strings name.
    trvLegenda = new ParamTreeView(equacoes);
    trvLegenda->setObjectName("trvLegenda");
    trvLegenda->setHeaderHidden(true);
    QFont fa(QStringLiteral("Arial"));
    trvLegenda->setFont(fa);
    le->addWidget(trvLegenda);
    lblParametros = new QLabel(equacoes);
    lblParametros->setObjectName("lblParametros");
    lblParametros->hide();
    le->addWidget(lblParametros);
    lband->addWidget(equacoes);

    // one line per warning, three in view (the list scrolls for more)
    lstAvisos = new QListWidget(bandaAvisos);
    lstAvisos->setObjectName("lstAvisos");
    lstAvisos->setTextElideMode(Qt::ElideRight);
    lstAvisos->setIconSize(QSize(14, 14));
    lstAvisos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each row is at least 16 px tall, enough for the 14-px warning icon, and 4 px are left for
    // the frame. With a 13-px font the list is 3·16+4 = 52 px high.
    lstAvisos->setFixedHeight(3 * std::max(lstAvisos->fontMetrics().height(), 16) + 4);
    lstAvisos->hide();
    lbandaAvisos->addWidget(lstAvisos);
    lay->addWidget(bandaAvisos);

    // every command shows what goes wrong in it and the program goes on
    connect(btPrimeiraMedicao, &QToolButton::clicked, this,
            [this] { comando(this, [this] { dbNavBtnFirstClick(); }); });
    connect(btVoltaMedicao, &QToolButton::clicked, this,
            [this] { comando(this, [this] { btVoltaMedicaoClick(); }); });
    connect(btAvancaMedicao, &QToolButton::clicked, this,
            [this] { comando(this, [this] { btAvancaMedicaoClick(); }); });
    connect(btUltimaMedicao, &QToolButton::clicked, this,
            [this] { comando(this, [this] { btUltimaMedicaoClick(); }); });
    // keys of the navigation: Home, PageUp, PageDown and End anywhere on the
    // measurements page (the other pages keep them for their grids), Left and
    // Right on the chart; a button that is off does nothing
    auto tecla = [](QWidget* dono, QKeySequence k, QToolButton* b) {
        auto s = new QShortcut(k, dono);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(s, &QShortcut::activated, b, [b] {
            if (b->isEnabled()) b->click();
        });
    };
    tecla(tabGraficoMedicoes, Qt::Key_Home, btPrimeiraMedicao);
    tecla(tabGraficoMedicoes, Qt::Key_PageUp, btVoltaMedicao);
    tecla(tabGraficoMedicoes, Qt::Key_PageDown, btAvancaMedicao);
    tecla(tabGraficoMedicoes, Qt::Key_End, btUltimaMedicao);
    tecla(grafico, Qt::Key_Left, btVoltaMedicao);
    tecla(grafico, Qt::Key_Right, btAvancaMedicao);
    connect(sbtCotaVazao, &QPushButton::clicked, this,
            [this] { comando(this, [this] { sbtCotaVazaoClick(); }); });
    connect(sbtExtrapolacao, &QPushButton::clicked, this,
            [this] { comando(this, [this] { sbtExtrapolacaoClick(); }); });
    // The chart reports the index of the nearest plotted item; GraficoClick checks that index
    // against the model's items before using it.
    connect(grafico, &Grafico::clicked, this,
            [this](qint64 n) { comando(this, [this, n] { GraficoClick(n); }); });
}

// Builds the page menus and the extrapolation popup. cmd runs an action's handler under comando,
// and gancho runs a GanchosAnalise hook only when one is assigned.
void TTelaMedicao::criarMenus() {
    auto cmd = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [this, f] { comando(this, f); });
    };
    // The hook is reached through a pointer to member and read when the action fires, not when the
    // menu is built. A hook assigned after construction therefore still runs.
    auto gancho = [this, cmd](QAction* a, std::function<void()> GanchosAnalise::*g) {
        cmd(a, [this, g] {
            if (ganchos.*g) (ganchos.*g)();
        });
    };

    auto acao = [](QMenu* m, const QString& texto, const char* nome) {
        QAction* a = m->addAction(texto);
        a->setObjectName(nome);
        return a;
    };

    mnuCurvaTarvo = new QMenu(QStringLiteral("&Curva Tarvo"), this);
    mnuCurvaTarvo->setObjectName("CurvaTarvo1");
    auto automatico = mnuCurvaTarvo->addMenu(QStringLiteral("&Ajuste automático"));
    automatico->setObjectName("Ajusteautomtico1");
    Seleodeparmetros1 =
        acao(automatico, QStringLiteral("Seleção de critérios"), "Seleodeparmetros1");
    om_AjusteManual = mnuCurvaTarvo->addMenu(QStringLiteral("Ajuste &manual"));
    om_AjusteManual->setObjectName("om_AjusteManual");
    FixandoH01 = acao(om_AjusteManual, QStringLiteral("Fixando h0"), "FixandoH01");
    Fixandoostrsparmetros1 = acao(om_AjusteManual, QStringLiteral("Fixando os três parâmetros"),
                                  "Fixandoostrsparmetros1");
    Excluirpontos1 = acao(mnuCurvaTarvo, QStringLiteral("&Excluir pontos (somente dos cálculos)"),
                          "Excluirpontos1");
    Inicializarajuste1 =
        acao(mnuCurvaTarvo, QStringLiteral("&Inicializar ajuste"), "Inicializarajuste1");
    Desfazertrecho1 =
        acao(mnuCurvaTarvo, QStringLiteral("&Desfazer último trecho"), "Desfazertrecho1");
    Desfazertrecho1->setShortcut(QKeySequence::Undo);
    Desfazertrecho1->setShortcutContext(Qt::WindowShortcut);
    addAction(Desfazertrecho1);  // the shortcut works while the screen shows
    // The figure can be saved two ways: ComandosGrafico's own action, and SalvarFigura1, which
    // calls the chart's salvarFigura with a fixed title.
    mnuCurvaTarvo->addAction(comandos->Salvarfigura1);
    comandos->Salvarfigura1->setObjectName("Salvarfigura1");
    SalvarFigura1 = acao(mnuCurvaTarvo, QStringLiteral("Salvar figura..."), "SalvarFigura1");
    Imprimir1 = acao(mnuCurvaTarvo, QStringLiteral("Imprimir..."), "Imprimir1");
    Imprimir1->setShortcut(QKeySequence::Print);
    ExportarPdf1 = acao(mnuCurvaTarvo, QStringLiteral("Exportar PDF..."), "ExportarPdf1");
    cmd(SalvarFigura1, [this] { grafico->salvarFigura(QStringLiteral("Salvar figura")); });
    cmd(Imprimir1, [this] { Imprimir1Click(); });
    cmd(ExportarPdf1, [this] { ExportarPdf1Click(); });

    mnuExtrapolacao = new QMenu(QStringLiteral("&Extrapolação"), this);
    mnuExtrapolacao->setObjectName("Extrapolao1");
    om_ExtrapLog = acao(mnuExtrapolacao, QStringLiteral("&Logarítmica"), "om_ExtrapLog");
    om_ExtrapStevens = acao(mnuExtrapolacao, QStringLiteral("&Stevens"), "om_ExtrapStevens");
    om_ExtrapManning = acao(mnuExtrapolacao, QStringLiteral("&Manning"), "om_ExtrapManning");

    mnuOpcoes = new QMenu(QStringLiteral("&Opções"), this);
    mnuOpcoes->setObjectName("Opes1");
    mnuOpcoes->addMenu(comandos->criarMenuGrades(mnuOpcoes));
    mnuOpcoes->addMenu(comandos->criarMenuZoom(mnuOpcoes));
    mnuOpcoes->addMenu(comandos->criarMenuEixos(mnuOpcoes));
    mnuOpcoes->addMenu(comandos->criarMenuGrafico(mnuOpcoes));
    auto padroes = mnuOpcoes->addMenu(QStringLiteral("Padrões"));
    padroes->setObjectName("Padres1");
    Defaultdecores1 = acao(padroes, QStringLiteral("Default de cores e algoritmos para curvas"),
                           "Defaultdecores1");
    mnuOpcoes->addAction(CurvasOficiais1);
    om_FaixasIncerteza = acao(mnuOpcoes, QStringLiteral("Faixas de incerteza"), "om_FaixasIncerteza");
    om_FaixasIncerteza->setCheckable(true);
    om_FaixasIncerteza->setToolTip(
        QStringLiteral("Faixas de 95% de confiança da curva e de predição de uma medição "
                       "(curvas potenciais)"));
    // The tool button shares the checkable action, so the button and the menu entry always show
    // the same state and run the same handler.
    sbtFaixas->setDefaultAction(om_FaixasIncerteza);

    // The popup shown by the Extrapolacao button repeats the three extrapolation commands. Each
    // entry calls the same hook as its menu counterpart, and sbtExtrapolacaoClick copies their
    // enabled state.
    popExtrapolacao = new QMenu(this);
    popExtrapolacao->setObjectName("popExtrapolacao");
    mnuLog = acao(popExtrapolacao, QStringLiteral("&Logarítmica"), "mnuLog");
    mnuStevens = acao(popExtrapolacao, QStringLiteral("Stevens"), "mnuStevens");
    mnuManning = acao(popExtrapolacao, QStringLiteral("Manning"), "mnuManning");

    cmd(Seleodeparmetros1, [this] { Seleodeparmetros1Click(); });
    cmd(Excluirpontos1, [this] { Excluirpontos1Click(); });
    cmd(Inicializarajuste1, [this] { Inicializarajuste1Click(); });
    cmd(Desfazertrecho1, [this] { Desfazertrecho1Click(); });
    cmd(Defaultdecores1, [this] { Defaultdecores1Click(); });
    cmd(om_FaixasIncerteza, [this] { om_FaixasIncertezaClick(); });
    gancho(FixandoH01, &GanchosAnalise::FixandoH0);
    gancho(Fixandoostrsparmetros1, &GanchosAnalise::FixandoTresParametros);
    gancho(om_ExtrapLog, &GanchosAnalise::ExtrapLog);
    gancho(om_ExtrapStevens, &GanchosAnalise::ExtrapStevens);
    gancho(om_ExtrapManning, &GanchosAnalise::ExtrapManning);
    gancho(mnuLog, &GanchosAnalise::ExtrapLog);
    gancho(mnuStevens, &GanchosAnalise::ExtrapStevens);
    gancho(mnuManning, &GanchosAnalise::ExtrapManning);

    // Only the measurements page gets menus here; the other pages receive theirs through
    // definirMenusPagina.
    menusPagina_[0] = {mnuCurvaTarvo, mnuExtrapolacao, mnuOpcoes};
}

QList<QMenu*> TTelaMedicao::MenuMedicao() const { return menusPagina_[0]; }

// Manual fitting and extrapolation need a finished fit with at least one segment and an assigned
// hook; Stevens and Manning also need cross-section points. The station commands need an open
// station. Undo needs at least one segment or extrapolation to take back.
void TTelaMedicao::atualizarComandos() {
    const auto& a = *analise_;
    bool temSecao = !a.PontosSecao.empty();
    bool ajuste = a.AjusteFeito && a.NumTrechos() > 0;
    FixandoH01->setEnabled(ajuste && bool(ganchos.FixandoH0));
    Fixandoostrsparmetros1->setEnabled(ajuste && bool(ganchos.FixandoTresParametros));
    om_AjusteManual->setEnabled(FixandoH01->isEnabled() || Fixandoostrsparmetros1->isEnabled());
    // A submenu's entry in its parent menu follows its menuAction, so the action is set as well;
    // otherwise a disabled submenu would still look enabled in the parent.
    om_AjusteManual->menuAction()->setEnabled(om_AjusteManual->isEnabled());
    om_ExtrapLog->setEnabled(ajuste && bool(ganchos.ExtrapLog));
    om_ExtrapStevens->setEnabled(ajuste && temSecao && bool(ganchos.ExtrapStevens));
    om_ExtrapManning->setEnabled(ajuste && temSecao && bool(ganchos.ExtrapManning));
    bool comEstacao = aberta_;
    for (QAction* x : {Seleodeparmetros1, Excluirpontos1, Inicializarajuste1})
        x->setEnabled(comEstacao);
    sbtCotaVazao->setEnabled(comEstacao);
    sbtExtrapolacao->setEnabled(comEstacao);
    Desfazertrecho1->setEnabled(comEstacao && (a.NumTrechos() > 0 || a.NumExtrapolacoes() > 0));
}

// ---------------------------------------------------------------- station

void TTelaMedicao::abrirEstacao(int64_t idEstacao) {
    // RefazerConsulta is set before the analysis starts, as Excluirpontos1Click and
    // Inicializarajuste1Click also do.
    idEstacao_ = idEstacao;
    analise_->RefazerConsulta = true;
    IniciarAnalise();
}

// Starts or restarts the analysis of idEstacao_ under a wait cursor. It resets the view, the
// legend and the stale flag, goes to the first measurement and then refreshes the commands and the
// deviation list.
void TTelaMedicao::IniciarAnalise() {
    CursorEspera espera;
    auto& a = *analise_;
    a.IniciarAnalise(idEstacao_);
    aberta_ = true;
    // The station's data mark is taken right after the engine has loaded the station. dadosMudaram
    // compares later marks with this one to detect edits made elsewhere.
    marca_ = entry::marcaDadosEstacao(app().dm, idEstacao_);
    marcarDesatualizada(false);

    const auto& e = a.EstacaoAtual();
    atualizarTitulo();

    // view back to its opening state: linear axes, no grid, no zoom, no pan
    comandos->reiniciar();
    grafico->model().clear();
    grafico->setLastMousePosition(QPointF());
    carregarCurvasOficiais();
    pontosNoInicio();

    lbPercentual->setText(QString::fromUtf8(fitting::kSemDesvio));
    trvLegenda->clear();
    // The legend's first node is the station's code and description in bold. Segment equations are
    // added below it.
    trvLegenda->addNode(nullptr, QStringLiteral("<font face=\"Arial\" size = \"8\"><b>%1 %2</b></font>")
                                     .arg(e.Codigo)
                                     .arg(qs(e.Descricao)));
    lblParametros->clear();
    // Runs after the legend is cleared, so anything the hook adds starts from an empty analysis.
    if (ganchos.aoIniciarAnalise) ganchos.aoIniciarAnalise();
    // Setting the index emits currentChanged only if the page actually changes; on the first page,
    // pagTelaMedicaoChange does not run.
    pagTelaMedicao->setCurrentIndex(0);
    atualizarComandos();
    AtualizaDesvios();
    // Comes last so that an empty station is closed only after the screen has been fully set up.
    verificarListaVazia();
}

// The river's name is appended only when the station has a river id and the data module still
// finds that river.
void TTelaMedicao::atualizarTitulo() {
    const auto& e = analise_->EstacaoAtual();
    QString caption = QStringLiteral("Estação: %1        %2").arg(e.Codigo).arg(qs(e.Descricao));
    if (e.Rio) {
        if (auto rio = app().dm.rioPorId(*e.Rio)) caption += "  (" + qs(rio->Nome) + ")";
    }
    setWindowTitle(caption);
    lblCaption->setText(caption);
    lblCaption->setToolTip(caption);
}

// False whenever no station is open or the database is closed, so the callers do nothing in those
// states.
bool TTelaMedicao::dadosMudaram() {
    return aberta_ && app().dm.isOpen() && entry::marcaDadosEstacao(app().dm, idEstacao_) != marca_;
}

// An empty text is emitted on clearing, so receivers can drop the staleness message.
void TTelaMedicao::marcarDesatualizada(bool sim) {
    desatualizada_ = sim;
    QString texto;
    if (sim)
        texto = QStringLiteral("Análise desatualizada: a estação %1 foi alterada")
                    .arg(analise_->EstacaoAtual().Codigo);
    emit desatualizadaMudou(texto);
}

// Called to check the open station against the database: a deleted station closes the screen,
// section points are reloaded every time, and changed data restarts the analysis.
void TTelaMedicao::verificarDadosAlterados() {
    if (!aberta_ || !app().dm.isOpen()) return;
    auto& a = *analise_;
    if (!app().dm.estacaoPorId(idEstacao_)) {
        // the station is gone: nothing left to analyse
        EncerrarAnalise();
        if (retirarDoPainel) retirarDoPainel();
        return;
    }
    // a section imported or typed counts at once for the extrapolations
    a.PontosSecao = app().dm.qu_ponto1(idEstacao_);
    atualizarComandos();
    atualizarTitulo(); // a renamed river
    if (!dadosMudaram()) return;
    // With no segment fitted nothing would be lost, so the analysis restarts without asking. If
    // the user declines, marca_ stays unchanged and the next check asks again.
    if (a.NumTrechos() > 0) {
        const QString pergunta =
            QStringLiteral("A estação %1 foi alterada. Reiniciar a análise com os dados novos?")
                .arg(a.EstacaoAtual().Codigo);
        if (!confirmar(this, QStringLiteral("Atenção"), pergunta)) {
            marcarDesatualizada(true);
            return;
        }
    }
    abrirEstacao(idEstacao_);
}

// Returns at once when the station has measurements. Otherwise the check runs from the event loop,
// after the screen has had a chance to show.
void TTelaMedicao::verificarListaVazia() {
    if (!analise_->Medidas.empty()) return;
    // a screen without measurements says so and closes, once it shows
    QTimer::singleShot(0, this, [this] {
        // The state is checked again because the screen may have been closed, hidden or given
        // another station before the timer ran. Because this is the timer's context object, the
        // call is dropped if the screen is destroyed.
        if (!aberta_ || !analise_->Medidas.empty() || !isVisible()) return;
        mostrarMensagem(this, QString(), QStringLiteral("Não há medições para esta seção !"));
        EncerrarAnalise();
        if (retirarDoPainel) retirarDoPainel();
    });
}

// Calling it again is harmless because of aberta_. It clears the stale mark, ends the engine's
// analysis, clears the exclusion criteria, runs the hook and takes the merged menus out of the
// bar.
void TTelaMedicao::EncerrarAnalise() {
    if (!aberta_) return;
    aberta_ = false;
    if (desatualizada_) marcarDesatualizada(false);
    analise_->EncerrarAnalise();
    exclusao_->limpar();
    if (ganchos.aoEncerrarAnalise) ganchos.aoEncerrarAnalise();
    desmesclarMenus();
    atualizarComandos();
}

// A spontaneous hide comes from the window system, as with minimising. A hide while the property
// "recolocando" is true also leaves the analysis open.
void TTelaMedicao::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // taken out of the main window (another screen, station deleted, data
    // directory changed): the analysis ends; a minimised window goes on
    if (!e->spontaneous() && aberta_ && !property("recolocando").toBool()) EncerrarAnalise();
}

// ---------------------------------------------------------------- drawing

void TTelaMedicao::TracarPontosSecao() {
    auto& a = *analise_;
    auto& m = grafico->model();
    // With no measurements the chart's scales are left as they were and nothing is drawn.
    if (a.Medidas.empty()) return;
    a.CalcularExtremosEstacao();
    // faixaComMargem returns a low and a high bound that are used as the axis range; the two axes
    // are set the same way.
    auto fx = views::faixaComMargem(a.VazaoMinEstacao, a.VazaoMaxEstacao);
    auto fy = views::faixaComMargem(a.CotaMinEstacao, a.CotaMaxEstacao);
    m.scaleX().setRange(fx[0], fx[1]);
    m.scaleY().setRange(fy[0], fy[1]);
    // the axes through the origin are the first auxiliary pair
    m.addAuxiliaryAxes(0, 0);
    comandos->atualizarAuxiliares();
    m.setPenStyle(views::PenStyle::Solid);
    m.setLineWidth(1);
    for (const auto& med : a.Medidas) {
        // A Ponto_obrigatorio of 1 or more marks a required measurement, drawn as an aqua bold
        // cross; all other measurements are black crosses.
        bool obrigatoria = med.Ponto_obrigatorio >= 1;
        m.setDataColor(obrigatoria ? views::cores::Aqua : views::cores::Preto);
        m.markAt(med.Vazao, med.Cota, obrigatoria ? views::MarkBoldCross : views::MarkCross);
    }
    // Grid lines fall on every second tick of each axis.
    m.scaleX().setGridDistance(2 * m.scaleX().tickDistance());
    m.scaleY().setGridDistance(2 * m.scaleY().tickDistance());
    tracarCurvasOficiais();
}

// Only ever raises an axis's upper bound, to 3% above the value, and never lowers it. A discharge
// of 200 beyond a high of 180 makes the new high 206.
void TTelaMedicao::elevarEixos(double vazao, double cota) {
    auto& m = grafico->model();
    if (vazao > m.scaleX().rangeHigh()) m.scaleX().setRangeHigh(vazao * 1.03);
    if (cota > m.scaleY().rangeHigh()) m.scaleY().setRangeHigh(cota * 1.03);
}

// Draws a segment's points in its colour: hollow circles for rows the fit left out, crosses for
// ordinary points and diamonds for required ones. The axes grow as needed to keep every point in
// view.
void TTelaMedicao::marcarPontosTrecho(int k) {
    auto& t = analise_->Trecho(k);
    if (t.Pontos.empty()) return;
    auto& m = grafico->model();
    m.setPenStyle(views::PenStyle::Solid);
    m.setDataColor(t.Cor);
    for (const auto& p : t.Pontos) {
        // a row the fit left out (a discharge of 0) is a hollow mark
        int marca = fitting::ForaDoAjuste(t, p)   ? views::MarkOpenCircle
                    : p.Ponto_obrigatorio < 1 ? views::MarkCross
                                              : views::MarkDiamond;
        m.markAt(p.Vazao, p.Cota, marca);
        elevarEixos(p.Vazao, p.Cota);
    }
}

void TTelaMedicao::TracarPontosTrecho(int k) {
    marcarPontosTrecho(k);
    // deviation texts of the segment's points that are in the measurement list
    analise_->TracarPontosTrecho(k);
}

// Draws segment k's curve as a polyline in its own colour and thickness, then resets the width to
// 1 so later marks are thin. The axes are raised to the curve's last point, and the uncertainty
// bands are redrawn to include it.
void TTelaMedicao::TracarCurvaTrecho(int k) {
    const auto& t = analise_->Trecho(k);
    auto pontos = analise_->PontosCurva(k);
    if (pontos.empty()) return;
    auto& m = grafico->model();
    m.setPenStyle(views::PenStyle::Solid);
    m.setLineWidth(t.Espessura);
    m.setDataColor(t.Cor);
    m.moveTo(pontos.front().Vazao, pontos.front().Cota);
    for (size_t i = 1; i < pontos.size(); ++i) m.drawTo(pontos[i].Vazao, pontos[i].Cota);
    m.setLineWidth(1);
    elevarEixos(pontos.back().Vazao, pontos.back().Cota);
    atualizarFaixas();
}

// Bands are drawn for every segment at once, or all fills are removed. Either way, the caller must
// replot.
void TTelaMedicao::atualizarFaixas() {
    auto& m = grafico->model();
    if (om_FaixasIncerteza->isChecked())
        views::desenharFaixas(m, analise_->Trechos, analise_->TemSecao());
    else
        m.removeFills();
}

// atualizarFaixas changes only the model, so an explicit replot is needed to show the result.
void TTelaMedicao::om_FaixasIncertezaClick() {
    atualizarFaixas();
    grafico->replot();
}

// Segments are numbered from 1. Each warning is prefixed with "Trecho k: " and repeated as its
// tooltip, because the list elides long lines. The list is hidden when empty, so the band shrinks.
void TTelaMedicao::atualizarAvisos() {
    lstAvisos->clear();
    const auto& a = *analise_;
    const QIcon icone = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (int k = 1; k <= a.NumTrechos(); ++k)
        for (const auto& texto : fitting::TextosAvisos(a.Avisos(k))) {
            auto it = new QListWidgetItem(icone, QStringLiteral("Trecho %1: ").arg(k) + numeroTela(texto), lstAvisos);
            it->setToolTip(it->text());
        }
    lstAvisos->setVisible(lstAvisos->count() > 0);
}

// Builds segment k's equation as HTML in the segment's colour. A power-law curve reads Q = A * ( h
// - H0 )^N, with a negative H0 such as -0.3 written as "h + 0.3". A polynomial has one term per
// degree from 0 to Grau, never more than kNumCoeficientes terms. Each term's sign is printed apart
// from its magnitude, so coefficients 1.5 and -0.02 give "Q = 1.5 h^0 - 0.02 h^1"; only a negative
// degree-0 term gets a sign.
QString TTelaMedicao::textoLegenda(int k) const {
    const auto& t = analise_->Trecho(k);
    QString c = rrggbb(t.Cor);
    QString s;
    if (t.Algoritmo == fitting::AlgPotencial) {
        s = F8 + c + GT + "  Q = " + fmtNumber(t.A, 4);
        if (t.H0 >= 0) s += " * ( h - " + fmtNumber(t.H0, 2);
        else s += " * ( h + " + fmtNumber(-t.H0, 2);
        s += FEXPa + c + SUP + fmtNumber(t.N, 4) + ENDSUP;
    } else {
        s = F8 + c + GT + "  Q =";
        for (int i = 0; i <= t.Grau && i < fitting::kNumCoeficientes; ++i) {
            double ci = t.ParmPoli[static_cast<size_t>(i)];
            QString sinal = ci < 0 ? QStringLiteral("- ") : (i >= 1 ? QStringLiteral("+ ") : QString());
            // six significant digits: the high-degree coefficients are tiny
            s += F8 + c + GTB + sinal + numeroTela(fitting::FormatarSignificativos(std::fabs(ci), 6)) +
                 " h" + FEXPb + c + SUP +
                 QString::number(i) + ENDSUP;
        }
    }
    return s;
}

void TTelaMedicao::GeraLegenda(int k) {
    trvLegenda->addNode(nullptr, textoLegenda(k));
    trvLegenda->expandAll();
}

// Redraws everything from the analysis after a change such as an undo: points, every segment's
// marks, curve and legend, then the extrapolations. It returns to the measurement that was
// current, if it still exists.
void TTelaMedicao::RedesenharCurvas() {
    auto& a = *analise_;
    // The current position is saved before redrawing, so the same measurement can be selected
    // again at the end.
    const auto pos = pos_;
    grafico->model().clear();
    TracarPontosSecao();
    const auto& e = a.EstacaoAtual();
    trvLegenda->clear();
    trvLegenda->addNode(nullptr, QStringLiteral("<font face=\"Arial\" size = \"8\"><b>%1 %2</b></font>")
                                     .arg(e.Codigo)
                                     .arg(qs(e.Descricao)));
    // the summary and the other pages start over and take every entry again
    if (ganchos.aoIniciarAnalise) ganchos.aoIniciarAnalise();
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const auto& t = a.Trecho(k);
        marcarPontosTrecho(k);
        TracarCurvaTrecho(k);
        if (ganchos.MontaDadosCurva) {
            std::vector<std::string> validade = t.Validade;
            // A segment without validity lines passes its criteria to the hook joined into one
            // string.
            if (validade.empty()) {
                std::string c;
                for (const auto& l : t.Criterios) c += l;
                validade.push_back(c);
            }
            ganchos.MontaDadosCurva(k, validade);
        }
        // Only segments with at least two points get an equation in the legend.
        if (t.NumPontos() >= 2) GeraLegenda(k);
    }
    auto resumo = TfrmDadosEstacao::instance();
    for (int q = 1; q <= a.NumExtrapolacoes(); ++q) {
        const auto& x = a.Extrapolacoes[static_cast<size_t>(q - 1)];
        TracarPontosExtrapolados(*this, q);
        if (resumo && !resumo->MontaDadosExtrapolacao(x.Trecho, q, x.PontosExtrapolados.back().Cota)) return;
    }
    pos_.reset();
    // Falls back to the first measurement when none was current or the saved index is past the end
    // of the list. Without measurements only a replot is needed.
    if (!a.Medidas.empty()) irParaMedida(pos && *pos < a.Medidas.size() ? *pos : 0);
    else grafico->replot();
    atualizarComandos();
    AtualizaDesvios();
}

// Refreshes the warnings, then fills the deviation list for the current measurement. When there is
// no curve, an error or no row, a single spanning line replaces the table and the header is
// hidden.
void TTelaMedicao::AtualizaDesvios() {
    atualizarAvisos();
    lstDesvios->clear();
    auto simples = [this](const QString& texto) {
        auto it = new QTreeWidgetItem(lstDesvios);
        it->setText(0, texto);
        it->setFirstColumnSpanned(true);
        lstDesvios->setHeaderHidden(true);
    };
    auto& a = *analise_;
    if (a.NumTrechos() == 0) {
        simples(QStringLiteral("Sem curvas tracadas"));
        return;
    }
    std::vector<fitting::LinhaDesvio> linhas;
    try {
        // With no current measurement the engine is not asked, linhas stays empty and the list
        // shows the not-selected message.
        if (pos_) linhas = a.AtualizaDesvios(*pos_);
    } catch (const Error& e) {
        // a deviation that cannot be computed (a measured discharge of 0, a
        // stage outside a curve) is said in the list: moving through the
        // measurements goes on without an error box at every step
        simples(qs(e.what()));
        lstDesvios->topLevelItem(0)->setToolTip(0, qs(e.what()));
        return;
    }
    if (linhas.empty()) {
        simples(QStringLiteral("Ponto nao selecionado em trechos"));
        return;
    }
    lstDesvios->setHeaderHidden(false);
    for (const auto& l : linhas) {
        auto it = new QTreeWidgetItem(lstDesvios);
        it->setIcon(0, amostraCor(a.Trecho(l.Trecho).Cor));
        it->setText(0, QString::number(l.Trecho));
        it->setText(1, fmtNumber(l.Vazao, 2));
        it->setText(2, fmtNumber(l.Calculada, 2));
        it->setText(3, numeroTela(l.Texto));
        // the segment's warnings, also listed under the band, on its line
        QStringList avisos;
        for (const auto& t : l.Avisos) avisos << qs(t);
        if (!avisos.isEmpty())
            for (int c = 0; c < 4; ++c) it->setToolTip(c, avisos.join('\n'));
    }
    ajustarColunas(lstDesvios);
    // The separate percentage label is updated from the same deviation texts, when the index is
    // within them.
    if (pos_ && *pos_ < a.DesviosTexto.size()) lbPercentual->setText(numeroTela(a.DesviosTexto[*pos_]));
}

// ---------------------------------------------------------------- current measurement

void TTelaMedicao::mostrarMedida() {
    const auto& a = *analise_;
    // With no position, or a position past the end, the panel is given null.
    pnlMedicao->mostrar(!pos_ || *pos_ >= a.Medidas.size() ? nullptr : &a.Medidas[*pos_]);
    medidaAtualOficial();
    atualizarNavegacao();
}

// Each button is enabled only when it would move. With 5 measurements at position 4, first and
// back are on and forward and last are off. With no position all four are off.
void TTelaMedicao::atualizarNavegacao() {
    size_t n = analise_->Medidas.size();
    bool inicio = !pos_ || *pos_ == 0;
    bool fim = !pos_ || *pos_ + 1 >= n;
    btPrimeiraMedicao->setEnabled(n > 0 && !inicio);
    btVoltaMedicao->setEnabled(n > 0 && !inicio);
    btAvancaMedicao->setEnabled(n > 0 && !fim);
    btUltimaMedicao->setEnabled(n > 0 && !fim);
}

// The single marker is moved to the current measurement, or removed when there is none, and the
// chart is replotted.
void TTelaMedicao::recolocarMarcador() {
    auto& m = grafico->model();
    m.removeMarker();
    if (pos_ && *pos_ < analise_->Medidas.size()) {
        const auto& med = analise_->Medidas[*pos_];
        m.putMarker(med.Vazao, med.Cota);
    }
    grafico->replot();
}

// An index past the list is ignored and changes nothing. Otherwise the marker, the panel, the
// percentage and the deviations all follow the new position.
void TTelaMedicao::irParaMedida(size_t pos) {
    const auto& a = *analise_;
    if (pos >= a.Medidas.size()) return;
    pos_ = pos;
    recolocarMarcador();
    mostrarMedida();
    if (pos < a.DesviosTexto.size()) lbPercentual->setText(numeroTela(a.DesviosTexto[pos]));
    AtualizaDesvios();
}

// Draws the measured points and selects the first measurement, or shows an empty panel when there
// are none.
void TTelaMedicao::pontosNoInicio() {
    TracarPontosSecao();
    pos_.reset();
    if (!analise_->Medidas.empty()) irParaMedida(0);
    else {
        mostrarMedida();
        grafico->replot();
    }
}

void TTelaMedicao::dbNavBtnFirstClick() {
    if (!analise_->Medidas.empty()) irParaMedida(0);
}

void TTelaMedicao::btVoltaMedicaoClick() {
    if (pos_ && *pos_ > 0) irParaMedida(*pos_ - 1);
}

void TTelaMedicao::btAvancaMedicaoClick() {
    if (pos_ && *pos_ + 1 < analise_->Medidas.size()) irParaMedida(*pos_ + 1);
}

void TTelaMedicao::btUltimaMedicaoClick() {
    if (!analise_->Medidas.empty()) irParaMedida(analise_->Medidas.size() - 1);
}

// The clicked item is matched to a measurement by comparing coordinates as text from
// textoCoordenada, so values equal at that precision match. The first match wins, so two
// measurements at the same point select the lower index. A click on something that is not a
// measurement leaves the position unchanged. The deviation list is refreshed in every case.
void TTelaMedicao::GraficoClick(qint64 nearest) {
    const auto& itens = grafico->model().items();
    if (nearest >= 0 && static_cast<size_t>(nearest) < itens.size()) {
        const auto& it = itens[static_cast<size_t>(nearest)];
        std::string tx = views::textoCoordenada(it.x), ty = views::textoCoordenada(it.y);
        const auto& medidas = analise_->Medidas;
        for (size_t i = 0; i < medidas.size(); ++i) {
            if (views::textoCoordenada(medidas[i].Vazao) == tx &&
                views::textoCoordenada(medidas[i].Cota) == ty) {
                pos_ = i;
                recolocarMarcador();
                mostrarMedida();
                if (i < analise_->DesviosTexto.size())
                    lbPercentual->setText(numeroTela(analise_->DesviosTexto[i]));
                break;
            }
        }
    }
    comando(this, [this] { AtualizaDesvios(); });
}

// ---------------------------------------------------------------- commands

void TTelaMedicao::Seleodeparmetros1Click() {
    if (!aberta_) return;
    auto& a = *analise_;
    // Segment numbers are capped at 100; the dialog below is given NumTrechos()+1 as the new
    // segment's number.
    if (a.NumTrechos() >= 100) {
        mostrarMensagem(this, QStringLiteral("Atenção"),
                        QStringLiteral("A análise já tem 100 trechos; inicialize o ajuste para "
                                       "traçar outros."));
        return;
    }
    const auto& e = a.EstacaoAtual();
    TfrmParmsCurva dlg(this);
    dlg.codigo = e.Codigo;
    dlg.descricao = qs(e.Descricao);
    dlg.trecho = a.NumTrechos() + 1;
    dlg.CotaMinEstacao = a.CotaMinEstacao;
    dlg.FormShow();
    if (!executarCriterios(dlg)) {
        AtualizaDesvios();
        return;
    }

    fitting::PedidoTrecho pedido;
    // Each dialog item with a condition adds a limit. The item of tipo 3 gives the colour, with
    // its top byte dropped to leave 0x00BBGGRR. Each non-empty item of tipo 8 adds a required
    // point read from its text.
    for (const auto& it : dlg.itensEmOrdem()) {
        if (!it.condicao.isEmpty()) pedido.Limites.push_back({ss(it.condicao), ss(it.descricao)});
        if (it.tipo == 3) pedido.Cor = static_cast<uint32_t>(it.cor) & 0xFFFFFFu;
        if (it.tipo == 8 && !it.valor.isEmpty()) {
            auto p = lerPontoObrigatorio(it.valor);
            pedido.PontosObrigatorios.push_back({p.cota, p.vazao, p.peso});
        }
    }
    pedido.Algoritmo = dlg.AlgoritmoParm;
    pedido.Parm = static_cast<int>(dlg.Parm);
    pedido.Espessura = dlg.EspessuraLinha;
    pedido.RefinarH0 = dlg.RefinarH0;

    auto& m = grafico->model();
    // The marker is removed before the fit and restored on either failure path, so the chart looks
    // as it did before.
    m.removeMarker();
    fitting::ResultadoAjuste r;
    try {
        CursorEspera espera;  // restored before the handler runs
        r = a.AdicionarTrecho(pedido);
    } catch (...) {
        // the engine left the curve set as it was: so does the chart
        m.restoreMarker();
        grafico->replot();
        AtualizaDesvios();
        // The exception is passed on to comando, which reports it, after the chart and list have
        // been put back.
        throw;
    }
    if (!r.Adicionado) {
        // only the new segment went (the engine said why); the earlier ones
        // stay drawn and listed
        m.restoreMarker();
        grafico->replot();
        AtualizaDesvios();
        return;
    }
    int k = r.Trecho;
    marcarPontosTrecho(k);  // the engine's run has refreshed the deviation texts
    TracarCurvaTrecho(k);
    if (ganchos.MontaDadosCurva) ganchos.MontaDadosCurva(k, r.Validade);
    // Marked only after a segment is actually added, which enables manual fitting and
    // extrapolation in atualizarComandos.
    a.AjusteFeito = true;
    // back to the first measurement, the marker on top of the new drawing
    if (!a.Medidas.empty()) {
        pos_ = 0;
        recolocarMarcador();
        mostrarMedida();
    } else {
        grafico->replot();
    }
    atualizarComandos();
    GeraLegenda(k);
    AtualizaDesvios();
}

// Restarts the analysis, runs the exclusion dialog and applies its criteria, then redraws the
// remaining points from the first measurement. A finished fit is discarded only after
// confirmation.
void TTelaMedicao::Excluirpontos1Click() {
    if (!aberta_) return;
    auto& a = *analise_;
    if (a.AjusteFeito &&
        !confirmar(this, QString(), QStringLiteral("Ajuste atual será descartado. Continua?")))
        return;
    a.RefazerConsulta = true;
    IniciarAnalise();
    executarExclusao(*exclusao_);
    a.AplicarExclusao();
    grafico->model().clear();
    pontosNoInicio();
    // pontosNoInicio refreshes the deviations through irParaMedida only when measurements remain,
    // so the empty case refreshes them here.
    if (a.Medidas.empty()) AtualizaDesvios();
    verificarListaVazia();
}

// If there is unsaved work, the user must first get past the save question; otherwise a plain
// confirmation is asked. Either refusal keeps the current fit.
void TTelaMedicao::Inicializarajuste1Click() {
    if (!aberta_) return;
    // unsaved work: the save question takes the place of the confirmation
    if (analise_->TemAlteracoesNaoSalvas()) {
        if (!salvarAntesDe(this, *this, QStringLiteral("inicializar o ajuste"))) return;
    } else if (!confirmar(this, QString(),
                          QStringLiteral("Ajuste atual será descartado. Confirma reinicializar ajuste?"))) {
        return;
    }
    analise_->RefazerConsulta = true;
    IniciarAnalise();
}

void TTelaMedicao::Desfazertrecho1Click() {
    if (!aberta_) return;
    // When there is nothing to undo, the chart is left untouched. Otherwise it is redrawn in full
    // from what remains.
    if (!analise_->DesfazerUltimo()) return;
    RedesenharCurvas();
}

// The popup copies the enabled state of the menu's extrapolation actions each time it opens, then
// appears just below the button.
void TTelaMedicao::sbtExtrapolacaoClick() {
    mnuLog->setEnabled(om_ExtrapLog->isEnabled());
    mnuStevens->setEnabled(om_ExtrapStevens->isEnabled());
    mnuManning->setEnabled(om_ExtrapManning->isEnabled());
    popExtrapolacao->popup(sbtExtrapolacao->mapToGlobal(QPoint(0, sbtExtrapolacao->height())));
}

void TTelaMedicao::Defaultdecores1Click() {
    TfrmDefaultCurvas dlg(this);
    dlg.exec();
}

// ---------------------------------------------------------------- menus

void TTelaMedicao::definirMenusPagina(int pagina, const QList<QMenu*>& menus) {
    // An out-of-range page index is ignored.
    if (pagina < 0 || pagina >= kPaginas) return;
    // If the page's menus are in the bar right now, they are swapped in place: the old ones are
    // removed and the new ones merged.
    bool ativa = !mesclados_.isEmpty() && pagTelaMedicao->currentIndex() == pagina;
    if (ativa) desmesclarMenus();
    menusPagina_[pagina] = menus;
    if (ativa) mesclarMenus();
}

// Does nothing without a menu bar. Previously merged menus are removed first, so switching pages
// never leaves two sets in the bar.
void TTelaMedicao::mesclarMenus() {
    if (!barra_) return;
    desmesclarMenus();
    // appended after the main window's own menus, never replacing "&Arquivo"
    const int pagina = pagTelaMedicao->currentIndex();
    if (pagina < 0 || pagina >= kPaginas) return;
    for (QMenu* m : menusPagina_[pagina]) {
        barra_->addMenu(m);
        mesclados_.push_back(m);
    }
}

void TTelaMedicao::desmesclarMenus() {
    if (barra_)
        for (QMenu* m : mesclados_) barra_->removeAction(m->menuAction());
    mesclados_.clear();
}

void TTelaMedicao::pagTelaMedicaoChange(int pagina) {
    // Merges when menus are already in the bar or a station is open. The residuals page is built
    // on its first visit and refreshed on every visit.
    if (!mesclados_.isEmpty() || aberta_) mesclarMenus();
    if (pagTelaMedicao->widget(pagina) == tabResiduos) {
        if (!residuos_) {
            residuos_ = new TResiduos(*analise_, tabResiduos);
            tabResiduos->layout()->addWidget(residuos_);
        }
        // one guard for the page: a failure is said and the screen goes on
        comando(this, [this] { residuos_->atualizar(); });
    }
}


// ---------------------------------------------------------------- printing

QStringList TTelaMedicao::cabecalhoImpressao() const {
    const auto& e = analise_->EstacaoAtual();
    std::string rio;
    if (e.Rio)
        if (auto r = app().dm.rioPorId(*e.Rio)) rio = r->Nome;
    // The header carries today's date, taken at print time.
    const QDate d = QDate::currentDate();
    QStringList linhas;
    for (const auto& l : views::cabecalhoFigura(*analise_, rio, Date{d.year(), d.month(), d.day()}))
        linhas << QString::fromStdString(l);
    return linhas;
}

bool TTelaMedicao::imprimirPagina(QPrinter& impressora) const {
    return grafico->desenharPagina(&impressora, cabecalhoImpressao());
}

bool TTelaMedicao::exportarPdf(const QString& arquivo) const {
    // written beside the target and renamed, so that a failed export leaves
    // no partial file under the final name
    const QString temp = arquivo + ".tmp";
    bool ok = false;
    {
        QPdfWriter pdf(temp);
        pdf.setCreator(QStringLiteral("Curva Tarvo"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        ok = grafico->desenharPagina(&pdf, cabecalhoImpressao());
    }
    if (ok) {
        // one step: an older file stays until the new one is complete
        std::error_code ec;
        // std::filesystem::rename replaces an existing file of that name. QFile::encodeName gives
        // the local file-system encoding of each path.
        std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(arquivo).toStdString(), ec);
        ok = !ec;
    }
    // On a failed drawing or rename, the partial temporary file is deleted.
    if (!ok) QFile::remove(temp);
    return ok;
}

void TTelaMedicao::Imprimir1Click() {
    if (!aberta_) return;
    // A high-resolution printer in landscape, which the user may still change in the dialog.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dlg(&impressora, this);
    dlg.setWindowTitle(QStringLiteral("Imprimir gráfico"));
    if (dlg.exec() != QDialog::Accepted) return;
    // Printing failure is reported by message only; a cancelled dialog returns silently.
    if (!imprimirPagina(impressora))
        mostrarErro(this, QStringLiteral("Erro"), QStringLiteral("Não foi possível imprimir o gráfico."));
}

void TTelaMedicao::ExportarPdf1Click() {
    if (!aberta_) return;
    QFileDialog dlg(this, QStringLiteral("Exportar PDF"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setNameFilter(QStringLiteral("Documento PDF (*.pdf)"));
    // A name typed without an extension gets ".pdf", so "curva" is saved as "curva.pdf".
    dlg.setDefaultSuffix("pdf");
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
    const QString arquivo = dlg.selectedFiles().first();
    if (!exportarPdf(arquivo))
        mostrarErro(this, QStringLiteral("Erro"), QString("Não foi possível gravar o arquivo %1").arg(arquivo));
}

} // namespace tarvo::ui

/*
 * Builds the station summary form: one tab with the station's data and its measurement list, and a
 * "Curvas" tab split between fitted curves on the left and extrapolations on the right, each a
 * list above its detail pages. Entries come in through MontaDadosCurva and MontaDadosExtrapolacao,
 * which add to resumo_ and icones_ and rebuild the lists; picking a row fills the detail pages
 * from analise_. montarDadosGerais creates the form inside the measurement screen, records it in
 * unica for instance(), and chains it into the screen's hooks so a new analysis calls LimpaCurvas
 * and each fitted curve calls MontaDadosCurva. The two save buttons write spreadsheets through the
 * reports functions.
 */
#include "ui/curves/TfrmDadosEstacao.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/numtext.h"
#include "reports/exportacoes.h"
#include "ui/curves/ExportarPlanilhas.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {

// A QPointer becomes null when the form is destroyed, which lets instance() tell whether a form
// still exists.
QPointer<TfrmDadosEstacao> unica;

// Roles above Qt::UserRole stay clear of the roles Qt itself uses on tree items.
constexpr int kPapelTipo = Qt::UserRole + 1;   // item kind of a parameters tree node
constexpr int kPapelValor = Qt::UserRole + 2;  // its value text

// The low byte is red, the next green, the third blue: 0x00FF0000 gives (0, 0, 255), pure blue.
// Any higher byte is ignored.
QColor qcor(uint32_t cor) { return QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF); }

// The first character of the locale's decimal point, or '.' when the locale gives none.
char separador() {
    QString p = uiLocale().decimalPoint();
    return p.isEmpty() ? '.' : p.at(0).toLatin1();
}

// Every display field on this form is read-only.
QLineEdit* campo(QWidget* parent, const char* nome) {
    auto e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

// A fixed 24×18 boxed swatch; the filled background is what makes the colour set by pintar
// visible.
QFrame* caixaCor(QWidget* parent, const char* nome) {
    auto f = new QFrame(parent);
    f->setObjectName(nome);
    f->setFixedSize(24, 18);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    return f;
}

// Colours a swatch through its Window palette role, which shows because the frame fills its
// background.
void pintar(QFrame* f, const QColor& c) {
    QPalette p = f->palette();
    p.setColor(QPalette::Window, c);
    f->setPalette(p);
}

// A read-only grid with one column per title, whole-row single selection, and columns stretched to
// the width but never narrower than 56 px.
QTableWidget* grade(QWidget* parent, const char* nome, const QStringList& titulos) {
    auto g = new QTableWidget(0, static_cast<int>(titulos.size()), parent);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(titulos);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(18);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->horizontalHeader()->setMinimumSectionSize(56);
    return g;
}

// The given horizontal alignment is always combined with vertical centring.
void celula(QTableWidget* g, int r, int c, const QString& texto, Qt::Alignment al = Qt::AlignRight) {
    auto it = new QTableWidgetItem(texto);
    it->setTextAlignment(al | Qt::AlignVCenter);
    g->setItem(r, c, it);
}

QListWidget* lista(QWidget* parent, const char* nome) {
    auto l = new QListWidget(parent);
    l->setObjectName(nome);
    l->setIconSize(QSize(16, 16));
    return l;
}

// Fills a read-only grid with rows of texts, one cell per column of the grid;
// the first `centradas` columns are centred, the others right-aligned. The
// first row is selected.
void preencherGrade(QTableWidget* g, const std::vector<std::vector<std::string>>& linhas,
                    int centradas = 0) {
    // Each row must hold at least as many texts as the grid has columns, since cells are indexed
    // without a check.
    g->setRowCount(static_cast<int>(linhas.size()));
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            celula(g, r, c, qs(linhas[static_cast<size_t>(r)][static_cast<size_t>(c)]),
                   c < centradas ? Qt::AlignHCenter : Qt::AlignRight);
    if (g->rowCount() > 0) g->selectRow(0);
}

// The first two rows of a curve's parameter page: its number with its colour
// box, then its algorithm.
void cabecalhoCurva(QGridLayout* g, QWidget* pai, QLineEdit* curva, QFrame* cor,
                    QLineEdit* algoritmo) {
    g->addWidget(new QLabel(QStringLiteral("Curva"), pai), 0, 0);
    g->addWidget(curva, 0, 1);
    g->addWidget(cor, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Algoritmo"), pai), 1, 0);
    g->addWidget(algoritmo, 1, 1, 1, 2);
}

// A list of summary entries, each with its icon, nothing selected.
void preencherLista(QListWidget* l, const QList<QIcon>& icones,
                    const std::vector<const curves::EntradaResumo*>& entradas) {
    // Signals are blocked while the list is rebuilt, so clearing and refilling it does not call
    // the selection handlers.
    QSignalBlocker b(l);
    l->clear();
    // QList::value returns a null icon for an index outside icones, so such an entry is shown
    // without an icon.
    for (const auto* e : entradas) new QListWidgetItem(icones.value(e->Icone), qs(e->Caption), l);
    l->setCurrentRow(-1);
    l->clearSelection();
}

} // namespace

TfrmDadosEstacao* TfrmDadosEstacao::instance() {
    // If making the screen does not set unica, this still returns null.
    if (!unica) TTelaMedicao::instance();  // the screen places its summary when it is made
    return unica;
}

// The pages must exist before the connects and FormShow below, which use their widgets.
TfrmDadosEstacao::TfrmDadosEstacao(fitting::Analise& analise, QWidget* parent)
    : QWidget(parent), analise_(analise) {
    setObjectName("frmDadosEstacao");
    setWindowTitle(QStringLiteral("Dados de pontos, curvas e extrapolações da estação"));
    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto barra = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("   Salvar dados"), this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton1->setFixedHeight(26);
    barra->addWidget(SpeedButton1);
    barra->addStretch();
    lay->addLayout(barra);

    pagDados = new QTabWidget(this);
    pagDados->setObjectName("pagDados");
    lay->addWidget(pagDados, 1);
    criarPaginaDados();
    criarPaginaCurvas();

    // The parameters tree is never shown on this form; it holds the curve nodes that noDaCurva
    // searches.
    trvParametros = new ParamTreeView(this);
    trvParametros->setObjectName("trvParametros");
    trvParametros->hide();

    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { comando(this, [this] { SpeedButton1Click(); }); });
    connect(boExportarmedida, &QToolButton::clicked, this,
            [this] { comando(this, [this] { boExportarmedidaClick(); }); });
    // Rows below 0, such as the -1 sent when a list is cleared, are ignored.
    connect(lstCurvas, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0) comando(this, [this, r] { lstCurvasSelectItem(r); });
    });
    connect(lstExtrapolacoes, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0) comando(this, [this, r] { lstExtrapolacoesSelectItem(r); });
    });
    FormShow();
}

void TfrmDadosEstacao::criarPaginaDados() {
    auto pag = new QWidget;
    pag->setObjectName("tabDadosEstacao");
    pagDados->addTab(pag, QStringLiteral("Dados da estacao"));
    auto lay = new QVBoxLayout(pag);

    auto topo = new QHBoxLayout;
    auto grpEstacao = new QGroupBox(QStringLiteral("Dados da estacao"), pag);
    auto fe = new QFormLayout(grpEstacao);
    edtCodigo = campo(grpEstacao, "edtCodigo");
    edtNome = campo(grpEstacao, "edtNome");
    edtRio = campo(grpEstacao, "edtRio");
    fe->addRow(QStringLiteral("Codigo"), edtCodigo);
    fe->addRow(QStringLiteral("Nome"), edtNome);
    fe->addRow(QStringLiteral("Rio"), edtRio);
    topo->addWidget(grpEstacao, 1);

    auto grpMedicoes = new QGroupBox(QStringLiteral("Dados das medicoes"), pag);
    auto gm = new QGridLayout(grpMedicoes);
    edtTotalMedidas = campo(grpMedicoes, "edtTotalMedidas");
    edtCotaMin = campo(grpMedicoes, "edtCotaMin");
    edtCotaMax = campo(grpMedicoes, "edtCotaMax");
    edtVazaoMin = campo(grpMedicoes, "edtVazaoMin");
    edtVazaoMax = campo(grpMedicoes, "edtVazaoMax");
    edtDataMin = campo(grpMedicoes, "edtDataMin");
    edtDataMax = campo(grpMedicoes, "edtDataMax");
    gm->addWidget(new QLabel(QStringLiteral("Total de medicoes"), grpMedicoes), 0, 0);
    gm->addWidget(edtTotalMedidas, 0, 1);
    // Each range takes one grid row from row 1 down: label, lower field, "a", upper field.
    struct {
        const char* rotulo;
        QLineEdit *de, *ate;
    } faixas[] = {{"Cota", edtCotaMin, edtCotaMax},
                  {"Vazao", edtVazaoMin, edtVazaoMax},
                  {"Periodo medido", edtDataMin, edtDataMax}};
    int linha = 1;
    for (auto& f : faixas) {
        gm->addWidget(new QLabel(QString::fromUtf8(f.rotulo), grpMedicoes), linha, 0);
        gm->addWidget(f.de, linha, 1);
        gm->addWidget(new QLabel(QStringLiteral("a"), grpMedicoes), linha, 2);
        gm->addWidget(f.ate, linha, 3);
        ++linha;
    }
    topo->addWidget(grpMedicoes, 1);
    lay->addLayout(topo);

    grdMedidas = grade(pag, "grdMedidas",
                       {QStringLiteral("Numero"), QStringLiteral("Data"), QStringLiteral("Cota"),
                        QStringLiteral("Vazao"), QStringLiteral("Area"), QStringLiteral("Velocidade")});
    lay->addWidget(grdMedidas, 1);
}

void TfrmDadosEstacao::criarPaginaCurvas() {
    tabCurvas = new QWidget;
    tabCurvas->setObjectName("tabCurvas");
    pagDados->addTab(tabCurvas, QStringLiteral("Curvas"));
    auto lay = new QVBoxLayout(tabCurvas);
    lay->setContentsMargins(2, 2, 2, 2);
    splCurvas = new QSplitter(Qt::Horizontal, tabCurvas);
    splCurvas->setObjectName("splCurvas");
    lay->addWidget(splCurvas);
    // Every resize of the Curves tab passes through eventFilter, which splits the splitter in half
    // again.
    tabCurvas->installEventFilter(this);

    // ---- left: the curves
    grpCurvas = new QGroupBox(QStringLiteral("Curvas tracadas"), splCurvas);
    grpCurvas->setObjectName("grpCurvas");
    auto lc = new QVBoxLayout(grpCurvas);
    lstCurvas = lista(grpCurvas, "lstCurvas");
    lc->addWidget(lstCurvas, 1);
    pagCurva = new QTabWidget(grpCurvas);
    pagCurva->setObjectName("pagCurva");
    lc->addWidget(pagCurva, 2);

    tabValidade = new QWidget;
    tabValidade->setObjectName("tabValidade");
    auto lv = new QVBoxLayout(tabValidade);
    lstValidade = lista(tabValidade, "lstValidade");
    lv->addWidget(lstValidade, 1);
    auto ga = new QGridLayout;
    edtCotaMinima = campo(tabValidade, "edtCotaMinima");
    edtCotaMaxima = campo(tabValidade, "edtCotaMaxima");
    edtVazaoMinima = campo(tabValidade, "edtVazaoMinima");
    edtVazaoMaxima = campo(tabValidade, "edtVazaoMaxima");
    ga->addWidget(new QLabel(QStringLiteral("Cota mínima"), tabValidade), 0, 0);
    ga->addWidget(edtCotaMinima, 0, 1);
    ga->addWidget(new QLabel(QStringLiteral("Cota máxima"), tabValidade), 0, 2);
    ga->addWidget(edtCotaMaxima, 0, 3);
    ga->addWidget(new QLabel(QStringLiteral("Vazão mínima"), tabValidade), 1, 0);
    ga->addWidget(edtVazaoMinima, 1, 1);
    ga->addWidget(new QLabel(QStringLiteral("Vazão máxima"), tabValidade), 1, 2);
    ga->addWidget(edtVazaoMaxima, 1, 3);
    lv->addLayout(ga);
    pagCurva->addTab(tabValidade, QStringLiteral("Validade"));

    tabParmPotencial = new QWidget;
    tabParmPotencial->setObjectName("tabParmPotencial");
    auto gp = new QGridLayout(tabParmPotencial);
    shpCorPotencial = caixaCor(tabParmPotencial, "shpCorPotencial");
    edtCurvaPot = campo(tabParmPotencial, "edtCurvaPot");
    edtAlgoritmoPot = campo(tabParmPotencial, "edtAlgoritmoPot");
    edtH0 = campo(tabParmPotencial, "edtH0");
    edtK = campo(tabParmPotencial, "edtK");
    edtM = campo(tabParmPotencial, "edtM");
    edtR = campo(tabParmPotencial, "edtR");
    cabecalhoCurva(gp, tabParmPotencial, edtCurvaPot, shpCorPotencial, edtAlgoritmoPot);
    // h0, k, m and r fill rows 2 to 5; the row after them stretches to take the spare height.
    int l = 2;
    for (auto [rotulo, e] : {std::pair{"h0", edtH0}, std::pair{"k", edtK}, std::pair{"m", edtM},
                             std::pair{"r", edtR}}) {
        gp->addWidget(new QLabel(QString::fromUtf8(rotulo), tabParmPotencial), l, 0);
        gp->addWidget(e, l++, 1);
    }
    gp->setRowStretch(l, 1);
    pagCurva->addTab(tabParmPotencial, QStringLiteral("Parâmetros"));

    tabParmPolinomio = new QWidget;
    tabParmPolinomio->setObjectName("tabParmPolinomio");
    auto gq = new QGridLayout(tabParmPolinomio);
    shpCorPolinomio = caixaCor(tabParmPolinomio, "shpCorPolinomio");
    edtCurvaPol = campo(tabParmPolinomio, "edtCurvaPol");
    edtAlgoritmoPol = campo(tabParmPolinomio, "edtAlgoritmoPol");
    lstCoeficientes = lista(tabParmPolinomio, "lstCoeficientes");
    cabecalhoCurva(gq, tabParmPolinomio, edtCurvaPol, shpCorPolinomio, edtAlgoritmoPol);
    gq->addWidget(new QLabel(QStringLiteral("Coeficientes"), tabParmPolinomio), 2, 0);
    gq->addWidget(lstCoeficientes, 2, 1, 1, 2);
    // Both parameter tabs are titled "Parâmetros"; mostrarPagina keeps only one of them visible at
    // a time.
    pagCurva->addTab(tabParmPolinomio, QStringLiteral("Parâmetros"));

    tabDesvios = new QWidget;
    tabDesvios->setObjectName("tabDesvios");
    auto ld = new QVBoxLayout(tabDesvios);
    grdDesvios = grade(tabDesvios, "grdDesvios",
                       {QStringLiteral("Medida"), QStringLiteral("Data"), QStringLiteral("Cota"),
                        QStringLiteral("Vazao"), QStringLiteral("VazaoC"), QStringLiteral("Desvio")});
    ld->addWidget(grdDesvios);
    pagCurva->addTab(tabDesvios, QStringLiteral("Desvios"));

    // ---- right: the extrapolations
    grpExtrapolacoes = new QGroupBox(QStringLiteral("Extrapolacoes"), splCurvas);
    grpExtrapolacoes->setObjectName("grpExtrapolacoes");
    auto lx = new QVBoxLayout(grpExtrapolacoes);
    lstExtrapolacoes = lista(grpExtrapolacoes, "lstExtrapolacoes");
    lx->addWidget(lstExtrapolacoes, 1);
    pagExtrapolacao = new QTabWidget(grpExtrapolacoes);
    pagExtrapolacao->setObjectName("pagExtrapolacao");
    lx->addWidget(pagExtrapolacao, 2);

    auto tabParm = new QWidget;
    tabParm->setObjectName("tabParmExtrapolacao");
    auto gx = new QGridLayout(tabParm);
    edtTrecho = campo(tabParm, "edtTrecho");
    shpCorTrecho = caixaCor(tabParm, "shpCorTrecho");
    shpCorExtrapolacao = caixaCor(tabParm, "shpCorExtrapolacao");
    edtTrechoExtrapolado = campo(tabParm, "edtTrechoExtrapolado");
    edtAlgoritmo = campo(tabParm, "edtAlgoritmo");
    edtKManning = campo(tabParm, "edtKManning");
    // The Manning label and field are hidden until a Manning extrapolation is picked.
    lblKManning = new QLabel(QStringLiteral("k (Manning)"), tabParm);
    lblKManning->setObjectName("lblKManning");
    gx->addWidget(new QLabel(QStringLiteral("Trecho"), tabParm), 0, 0);
    gx->addWidget(edtTrecho, 0, 1);
    gx->addWidget(shpCorTrecho, 0, 2);
    gx->addWidget(new QLabel(QStringLiteral("Trecho extrapolado"), tabParm), 1, 0);
    gx->addWidget(edtTrechoExtrapolado, 1, 1);
    gx->addWidget(shpCorExtrapolacao, 1, 2);
    gx->addWidget(new QLabel(QStringLiteral("Algoritmo"), tabParm), 2, 0);
    gx->addWidget(edtAlgoritmo, 2, 1);
    gx->addWidget(lblKManning, 3, 0);
    gx->addWidget(edtKManning, 3, 1);
    gx->setRowStretch(4, 1);
    pagExtrapolacao->addTab(tabParm, QStringLiteral("Parâmetros"));

    auto tabPontos = new QWidget;
    tabPontos->setObjectName("tabMedidasExtrapoladas");
    auto lp = new QVBoxLayout(tabPontos);
    auto bp = new QHBoxLayout;
    boExportarmedida = new QToolButton(tabPontos);
    boExportarmedida->setObjectName("boExportarmedida");
    boExportarmedida->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    boExportarmedida->setToolTip(QStringLiteral("Exportar medidas extrapoladas"));
    bp->addWidget(boExportarmedida);
    bp->addStretch();
    lp->addLayout(bp);
    grdExtrapolacao = grade(tabPontos, "grdExtrapolacao",
                            {QStringLiteral("Cota"), QStringLiteral("Vazao"), QStringLiteral("Area"),
                             QStringLiteral("Raio H")});
    lp->addWidget(grdExtrapolacao, 1);
    pagExtrapolacao->addTab(tabPontos, QStringLiteral("Medidas extrapoladas"));
}

// The base result is returned, so the resize still goes on to the tab.
bool TfrmDadosEstacao::eventFilter(QObject* o, QEvent* e) {
    if (o == tabCurvas && e->type() == QEvent::Resize) metadeEsquerda();
    return QWidget::eventFilter(o, e);
}

void TfrmDadosEstacao::metadeEsquerda() {
    // The right side gets w - w/2 so the two sizes always add up to w: 301 px gives 150 and 151.
    int w = splCurvas->width();
    splCurvas->setSizes({w / 2, w - w / 2});
}

void TfrmDadosEstacao::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // the measurement list may have changed since the analysis started
    // (exclusion criteria applied after the restart)
    preencherMedidas();
}

// ---------------------------------------------------------------- clearing

void TfrmDadosEstacao::FormShow() {
    // Resets the detail pages, leaving lstCurvas and resumo_ alone; called at construction and
    // from LimpaCurvas.
    lstExtrapolacoes->clear();
    lstValidade->clear();
    for (QLineEdit* e : {edtCurvaPot, edtAlgoritmoPot, edtH0, edtK, edtM, edtR, edtCurvaPol,
                         edtAlgoritmoPol, edtCotaMinima, edtCotaMaxima, edtVazaoMinima,
                         edtVazaoMaxima, edtTrecho, edtTrechoExtrapolado, edtAlgoritmo,
                         edtKManning})
        e->clear();
    for (QFrame* f : {shpCorPotencial, shpCorPolinomio, shpCorTrecho, shpCorExtrapolacao})
        pintar(f, Qt::gray);
    lstCoeficientes->clear();
    grdDesvios->setRowCount(0);
    grdExtrapolacao->setRowCount(0);
    lblKManning->setVisible(false);
    edtKManning->setVisible(false);
    // With no extrapolation picked, atualizarExportacao disables the export button.
    extrapSelecionada_.reset();
    atualizarExportacao();
    metadeEsquerda();
}

void TfrmDadosEstacao::LimpaCurvas() {
    // a new analysis starts with no entry at all: the segments and
    // extrapolations of the former one must not come back in the lists
    resumo_.Limpar();
    // Icons are cleared with the summary because each entry holds an index into icones_.
    icones_.clear();
    trvParametros->clear();
    // The root pointer is reset with the tree so the next MontaDadosCurva makes a new "Curvas"
    // root instead of using the cleared one.
    raizCurvas_ = nullptr;
    lstCurvas->clear();
    FormShow();
    // Station data is reloaded after clearing because the new analysis may be for another station.
    carregarDadosEstacao();
}

void TfrmDadosEstacao::carregarDadosEstacao() {
    // Fields are blanked first, so with no station (id 0) or no row found they stay empty.
    for (QLineEdit* e : {edtCodigo, edtNome, edtRio, edtTotalMedidas, edtCotaMin, edtCotaMax,
                         edtVazaoMin, edtVazaoMax, edtDataMin, edtDataMax})
        e->clear();
    if (analise_.IdEstacao() != 0) {
        // When quDadosEstacaoAtual finds nothing, every station and range field stays blank.
        if (auto d = analise_.dm().quDadosEstacaoAtual(analise_.IdEstacao())) {
            edtCodigo->setText(QString::number(d->codigo));
            edtNome->setText(qs(d->descricao));
            edtRio->setText(qs(d->nome_rio));
            edtTotalMedidas->setText(QString::number(d->total_medida));
            edtCotaMin->setText(fmtNumber(d->min_cota, 2));
            edtCotaMax->setText(fmtNumber(d->max_cota, 2));
            edtVazaoMin->setText(fmtNumber(d->min_vazao, 2));
            edtVazaoMax->setText(fmtNumber(d->max_vazao, 2));
            edtDataMin->setText(fmtDate(d->min_data));
            edtDataMax->setText(fmtDate(d->max_data));
        }
    }
    preencherMedidas();
}

// One row per measurement in analise_.Medidas; a measurement with no area or velocity gets a blank
// cell.
void TfrmDadosEstacao::preencherMedidas() {
    const auto& medidas = analise_.Medidas;
    grdMedidas->setRowCount(static_cast<int>(medidas.size()));
    for (int r = 0; r < grdMedidas->rowCount(); ++r) {
        const auto& m = medidas[static_cast<size_t>(r)];
        celula(grdMedidas, r, 0, qs(shortest(m.Numero)), Qt::AlignHCenter);
        celula(grdMedidas, r, 1, fmtDate(m.Data), Qt::AlignHCenter);
        celula(grdMedidas, r, 2, fmtNumber(m.Cota, 2));
        celula(grdMedidas, r, 3, fmtNumber(m.Vazao, 2));
        celula(grdMedidas, r, 4, m.Area ? fmtNumber(*m.Area, 2) : QString());
        celula(grdMedidas, r, 5, m.Velocidade ? fmtNumber(*m.Velocidade, 2) : QString());
    }
    // Export also depends on there being measurements, so its state is recomputed after each
    // refill.
    atualizarExportacao();
}

// ---------------------------------------------------------------- entries

QIcon TfrmDadosEstacao::iconeCurva(uint32_t cor) {
    // A 16×16 white tile with an 11×11 square of the curve's colour at (2, 2).
    QPixmap p(16, 16);
    p.fill(Qt::white);
    QPainter g(&p);
    g.fillRect(QRect(2, 2, 11, 11), qcor(cor));
    return QIcon(p);
}

// Like a curve's icon but with a black edge around a white frame, so extrapolations stand apart
// from curves in the lists.
QIcon TfrmDadosEstacao::iconeExtrapolacao(uint32_t cor) {
    QPixmap p(16, 16);
    p.fill(Qt::black);
    QPainter g(&p);
    g.fillRect(QRect(1, 1, 13, 13), Qt::white);
    g.fillRect(QRect(2, 2, 11, 11), qcor(cor));
    return QIcon(p);
}

// Adds a node and, depth first, all its children; the value role is set only when the node has a
// value text.
void TfrmDadosEstacao::adicionarNo(QTreeWidgetItem* pai, const curves::NoParametro& no) {
    auto it = trvParametros->addNode(pai, qs(no.Texto));
    it->setData(0, kPapelTipo, no.Tipo);
    if (!no.Valor.empty()) it->setData(0, kPapelValor, qs(no.Valor));
    for (const auto& f : no.Filhos) adicionarNo(it, f);
}

void TfrmDadosEstacao::MontaDadosCurva(int k, const std::vector<std::string>& validade) {
    const auto& t = analise_.Trecho(k);
    // The icon is pushed first so Ultima().Icone can take the last index: after two curves and one
    // extrapolation icones_ holds 3 icons, and the next curve gets index 3.
    icones_.push_back(iconeCurva(t.Cor));
    resumo_.AdicionarCurva(t, k, validade);
    resumo_.Ultima().Icone = static_cast<int>(icones_.size()) - 1;

    // The "Curvas" root is made on the first curve after each clearing.
    if (!raizCurvas_) {
        raizCurvas_ = trvParametros->addNode(nullptr, QStringLiteral("Curvas"));
        raizCurvas_->setData(0, kPapelTipo, 2);
    }
    auto obrigatorios = curves::LerPontosObrigatorios(analise_.dm().db(), k, t.Estacao);
    adicionarNo(raizCurvas_, curves::NoCurva(t, k, validade, obrigatorios, separador(), analise_.Avisos(k)));
    // The whole list is rebuilt from resumo_, leaving nothing selected.
    reconstruirCurvas();
}

// Looks among the root's children of type 20 for one whose HTML carries href="curvaN"; the closing
// quote keeps s = 2 from matching "curva21".
QTreeWidgetItem* TfrmDadosEstacao::noDaCurva(int s) const {
    if (!raizCurvas_) return nullptr;
    const QString href = QStringLiteral("href=\"curva%1\"").arg(s);
    for (int i = 0; i < raizCurvas_->childCount(); ++i) {
        auto n = raizCurvas_->child(i);
        if (n->data(0, kPapelTipo).toInt() == 20 && ParamTreeView::html(n).contains(href)) return n;
    }
    return nullptr;
}

bool TfrmDadosEstacao::MontaDadosExtrapolacao(int s, int q, std::optional<double> cotaAlvo) {
    // An extrapolation whose curve has no tree node, or whose 1-based index is out of range, is
    // refused: an error box, the analysis closed when a handler is set, nothing added, and false
    // returned.
    if (!noDaCurva(s) || q < 1 || q > analise_.NumExtrapolacoes()) {
        mostrarErro(this, QStringLiteral("Erro"), QString::fromUtf8(curves::kProblemaExtrapolacao));
        if (fecharAnalise) fecharAnalise();
        return false;
    }
    // Extrapolation numbers are 1-based; the vector is 0-based.
    const auto& x = analise_.Extrapolacoes[static_cast<size_t>(q - 1)];
    resumo_.AdicionarExtrapolacao(x, s, q, cotaAlvo);
    icones_.push_back(iconeExtrapolacao(x.Cor));
    resumo_.Ultima().Icone = static_cast<int>(icones_.size()) - 1;
    reconstruirExtrapolacoes();
    return true;
}

void TfrmDadosEstacao::reconstruirCurvas() { preencherLista(lstCurvas, icones_, resumo_.Curvas()); }

void TfrmDadosEstacao::reconstruirExtrapolacoes() {
    preencherLista(lstExtrapolacoes, icones_, resumo_.Extrapolacoes());
}

// ---------------------------------------------------------------- selection

void TfrmDadosEstacao::mostrarPagina(QWidget* mostrar, QWidget* esconder) {
    int im = pagCurva->indexOf(mostrar), ie = pagCurva->indexOf(esconder);
    // The shown tab becomes current only when the user was on the tab being hidden, so a user on
    // "Validade" or "Desvios" stays there. Showing comes before hiding so the current tab is never
    // a hidden one.
    bool estavaNaOutra = pagCurva->currentIndex() == ie;
    pagCurva->setTabVisible(im, true);
    if (estavaNaOutra) pagCurva->setCurrentIndex(im);
    pagCurva->setTabVisible(ie, false);
}

void TfrmDadosEstacao::lstCurvasSelectItem(int linha) {
    auto curvas = resumo_.Curvas();
    // Rows and segment numbers out of range are ignored; segment numbers are 1-based.
    if (linha < 0 || linha >= static_cast<int>(curvas.size())) return;
    const auto& e = *curvas[static_cast<size_t>(linha)];
    if (e.Numero < 1 || e.Numero > analise_.NumTrechos()) return;
    const auto& t = analise_.Trecho(e.Numero);
    const char sep = separador();

    lstValidade->clear();
    for (const auto& v : e.Validade) lstValidade->addItem(qs(v));
    edtCotaMinima->setText(fmtNumber(t.CotaMin, 2));
    edtCotaMaxima->setText(fmtNumber(t.CotaMax, 2));
    edtVazaoMinima->setText(fmtNumber(t.VazaoMin, 2));
    edtVazaoMaxima->setText(fmtNumber(t.VazaoMax, 2));

    // Every algorithm other than polynomial is shown on the power-law page.
    if (t.Algoritmo == fitting::AlgPolinomial) {
        pintar(shpCorPolinomio, qcor(t.Cor));
        edtCurvaPol->setText(QString::number(e.Numero));
        edtAlgoritmoPol->setText(QStringLiteral("Polinomial, grau %1").arg(t.Grau));
        lstCoeficientes->clear();
        for (const auto& c : curves::LinhasCoeficientes(t, sep)) lstCoeficientes->addItem(qs(c));
        mostrarPagina(tabParmPolinomio, tabParmPotencial);
    } else {
        pintar(shpCorPotencial, qcor(t.Cor));
        edtCurvaPot->setText(QString::number(e.Numero));
        edtAlgoritmoPot->setText(QStringLiteral("Potencial"));
        // The k field shows the segment's A and the m field its N.
        edtK->setText(fmtNumber(t.A, 5));
        edtR->setText(fmtNumber(t.R, 5));
        edtM->setText(fmtNumber(t.N, 5));
        edtH0->setText(fmtNumber(t.H0, 2));
        mostrarPagina(tabParmPotencial, tabParmPolinomio);
    }

    std::vector<std::vector<std::string>> desvios;
    for (const auto& l : curves::DesviosTrecho(t)) desvios.push_back(curves::TextosDesvio(l, sep));
    preencherGrade(grdDesvios, desvios, 2);  // measurement and date centred
}

void TfrmDadosEstacao::lstExtrapolacoesSelectItem(int linha) {
    auto extraps = resumo_.Extrapolacoes();
    if (linha < 0 || linha >= static_cast<int>(extraps.size())) return;
    const auto& e = *extraps[static_cast<size_t>(linha)];
    // IndiceExtrapolacao is 1-based, like q in MontaDadosExtrapolacao.
    const int q = e.IndiceExtrapolacao;
    if (q < 1 || q > analise_.NumExtrapolacoes()) return;
    const auto& x = analise_.Extrapolacoes[static_cast<size_t>(q - 1)];

    edtTrecho->setText(QString::number(e.Numero));
    // With no valid segment number, the segment swatch keeps whatever colour it had.
    if (e.Numero >= 1 && e.Numero <= analise_.NumTrechos())
        pintar(shpCorTrecho, qcor(analise_.Trecho(e.Numero).Cor));
    pintar(shpCorExtrapolacao, qcor(x.Cor));
    edtTrechoExtrapolado->setText(fmtNumber(e.CotaExtrapolada, 2));
    edtAlgoritmo->setText(qs(curves::NomeMetodoExtrapolacao(x.Metodo)));
    const bool manning = x.Metodo == fitting::ExtrapManning;
    lblKManning->setVisible(manning);
    edtKManning->setVisible(manning);
    // The K field is emptied for other methods so a hidden field holds no stale value.
    edtKManning->setText(manning ? fmtNumber(x.KManning, 2) : QString());

    preencherGrade(grdExtrapolacao, curves::TabelaExtrapolacao(x, separador()));
    // The selection is recorded only after the grid is filled; the export button reads it.
    extrapSelecionada_ = q;
    atualizarExportacao();
}

void TfrmDadosEstacao::atualizarExportacao() {
    // nothing to export until an extrapolation shows its points
    boExportarmedida->setEnabled(extrapSelecionada_.has_value() && !analise_.Medidas.empty());
}

// ---------------------------------------------------------------- spreadsheets

void TfrmDadosEstacao::SpeedButton1Click() {
    // With no station loaded the button does nothing.
    if (analise_.IdEstacao() == 0) return;
    QString arquivo = pedirArquivoPlanilha(this, QStringLiteral("Salvar dados"),
                                           QStringLiteral("Excel (*.xls)"));
    if (arquivo.isEmpty()) return;
    // the segments the summary lists, in its order
    std::vector<fitting::TTrecho> trechos;
    // Entries whose number is no longer a valid segment are skipped.
    for (const auto* e : resumo_.Curvas())
        if (e->Numero >= 1 && e->Numero <= analise_.NumTrechos())
            trechos.push_back(analise_.Trecho(e->Numero));
    {
        // The braces end the wait cursor before the success message appears.
        CursorEspera espera;
        auto dados = reports::dadosPlanilhaEstacao(analise_.dm(), analise_.IdEstacao(),
                                                   analise_.Medidas, trechos);
        reports::salvarDadosEstacao(caminhoArquivo(arquivo), dados);
    }
    mostrarMensagem(this, QString(), QStringLiteral("Arquivo gravado com sucesso!"));
}

void TfrmDadosEstacao::boExportarmedidaClick() {
    // The index is checked again because the analysis may now have fewer extrapolations than when
    // it was picked.
    if (!extrapSelecionada_ || *extrapSelecionada_ > analise_.NumExtrapolacoes()) return;
    QString arquivo = pedirArquivoPlanilha(this, QStringLiteral("Salvar planilha Excel"),
                                           QStringLiteral("Arquivos Excel (*.xls)"));
    if (arquivo.isEmpty()) return;
    const auto& x = analise_.Extrapolacoes[static_cast<size_t>(*extrapSelecionada_ - 1)];
    auto dados = reports::extrapolacaoPlanilha(analise_.EstacaoAtual().Codigo, x);
    reports::exportarExtrapolacao(caminhoArquivo(arquivo), dados);
    mostrarMensagem(this, QString(), QStringLiteral("Arquivo gravado com sucesso!"));
}

// ---------------------------------------------------------------- the screen's page

void montarDadosGerais(TTelaMedicao* tela) {
    // The form is parented to the screen's general-data tab and placed in its layout, which must
    // already exist.
    auto frm = new TfrmDadosEstacao(tela->analise(), tela->tabDadosGerais);
    tela->tabDadosGerais->layout()->addWidget(frm);
    unica = frm;

    auto& g = tela->ganchos;
    // Each hook keeps the one already installed and calls it first, then the form's handler.
    auto montaAntes = g.MontaDadosCurva;
    g.MontaDadosCurva = [frm, montaAntes](int k, const std::vector<std::string>& validade) {
        if (montaAntes) montaAntes(k, validade);
        frm->MontaDadosCurva(k, validade);
    };
    auto iniciarAntes = g.aoIniciarAnalise;
    g.aoIniciarAnalise = [frm, iniciarAntes] {
        if (iniciarAntes) iniciarAntes();
        frm->LimpaCurvas();
    };
    // The QPointer lets fecharAnalise do nothing once the screen has been destroyed.
    QPointer<TTelaMedicao> t(tela);
    frm->fecharAnalise = [t] {
        if (!t) return;
        t->EncerrarAnalise();
        // The screen is taken off the panel only when that handler is set.
        if (t->retirarDoPainel) t->retirarDoPainel();
    };
}

} // namespace tarvo::ui

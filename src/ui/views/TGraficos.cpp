/*
 * Builds the data-chart widget: three stacked stage charts (discharge, area, velocity) above a
 * band with the current measurement's fields, back and forward buttons and a legend, plus the
 * menus handed to the host screen. Everything drawn and every colour group lives in dados_. Each
 * handler changes dados_ against the three chart models from modelos(), then refreshes the legend,
 * the panel and the charts. FormShow resets the view settings and calls redesenhar, which reloads
 * the measurement list and records what was drawn, so desatualizado and showEvent can tell when a
 * redraw is due. The two free functions host the widget either in a modal dialog for one station
 * or on the analysis screen's page, where it follows the analysis hooks.
 */
#include "ui/views/TGraficos.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/numtext.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Cores.h"
#include "ui/shell/Messages.h"
#include "ui/views/Grafico.h"
#include "ui/views/PainelMedicao.h"
#include "ui/views/TColorirPontos.h"
#include "ui/views/TfrmPontosCurvaTarvo.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {

// Cor keeps red in the low byte, then green, then blue: 0x123456 gives red 0x56, green 0x34 and
// blue 0x12. deQColor below packs a QColor back into the same layout.
QColor qcor(views::Cor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
views::Cor deQColor(const QColor& c) {
    return static_cast<views::Cor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Legend captions use the first character of the UI locale's decimal point, or '.' when the locale
// gives none.
char separadorUi() {
    QString s = uiLocale().decimalPoint();
    return s.isEmpty() ? '.' : s.at(0).toLatin1();
}

// The plotting area of the data charts: the platform's scroll-bar colour.
const QColor kCorFundo(200, 200, 200);

} // namespace

// Delegates with station 0, so FormShow first runs with no analysis and an empty list. It runs
// again once analise_ is set, so the charts show the analysis' measurements.
TGraficos::TGraficos(fitting::Analise& analise, QWidget* parent) : TGraficos(int64_t(0), parent) {
    analise_ = &analise;
    FormShow();
}

TGraficos::TGraficos(int64_t idEstacao, QWidget* parent) : QWidget(parent), idEstacao_(idEstacao) {
    setObjectName("Graficos");
    criarControles();
    criarMenus();
    // These are the default modal steps; tests may replace both members after construction.
    escolherCor = [](QWidget* pai, const QColor& inicial) {
        return QColorDialog::getColor(inicial, pai, QStringLiteral("Selecionar cor"));
    };
    executarColorir = [](TColorirPontos& d) { d.exec(); };
    FormShow();
}

TGraficos::~TGraficos() = default;

void TGraficos::criarControles() {
    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);

    // ---- top bar
    auto barra = new QWidget(this);
    barra->setFixedHeight(34);
    auto lb = new QHBoxLayout(barra);
    lb->setContentsMargins(4, 4, 4, 4);
    // Toggle buttons (alterna) stay pressed while their chart is shown; the others are plain
    // command buttons.
    auto botao = [barra, lb](const QString& t, const char* nome, bool alterna) {
        auto b = new QPushButton(t, barra);
        b->setObjectName(nome);
        b->setCheckable(alterna);
        b->setMinimumWidth(110);
        lb->addWidget(b);
        return b;
    };
    sbtCotaVazao = botao(QStringLiteral("Cota x Vazao"), "sbtCotaVazao", true);
    sbtCotaArea = botao(QStringLiteral("Cota x Area"), "sbtCotaArea", true);
    sbtCotaVelocidade = botao(QStringLiteral("Cota x Velocidade"), "sbtCotaVelocidade", true);
    lb->addSpacing(16);
    btSelecionarCor = botao(QStringLiteral("Selecionar cor"), "btSelecionarCor", false);
    btColorirPontos = botao(QStringLiteral("Colorir pontos"), "btColorirPontos", false);
    btCurvaTarvo = botao(QStringLiteral("Curva tarvo"), "btCurvaTarvo", false);
    lb->addStretch();
    lay->addWidget(barra);

    // ---- charts
    pnlGeral = new QWidget(this);
    pnlGeral->setObjectName("pnlGeral");
    // No layout is set on the chart panel. Its resizes reach eventFilter, which places the charts
    // by hand through dispor.
    pnlGeral->installEventFilter(this);
    auto criar = [this](const char* nome, const QString& x) {
        auto g = new Grafico(pnlGeral);
        g->setObjectName(nome);
        g->setAxisCaptions(x, QStringLiteral("Cota (cm)"));
        g->setMargins(30, 20, 13, 30);
        g->setBackgroundColor(kCorFundo);
        g->model().setGridStyle(views::GridStyle::None);
        g->model().setGridColor(views::cores::Prata);
        g->scaleX().setDecimals(views::TScale::AutoDecimals);
        g->scaleY().setDecimals(0);
        return g;
    };
    rcCotaVazao = criar("rcCotaVazao", QStringLiteral("Vazão (m³/s)"));
    rcCotaArea = criar("rcCotaArea", QStringLiteral("Área (m²)"));
    rcCotaVelocidade = criar("rcCotaVelocidade", QStringLiteral("Velocidade (m/s)"));
    lay->addWidget(pnlGeral, 1);

    // ---- bottom band
    auto banda = new QWidget(this);
    banda->setFixedHeight(105);
    auto lband = new QHBoxLayout(banda);
    lband->setContentsMargins(0, 0, 0, 0);
    auto dados = new PainelMedicao(banda, 60);
    pnlMedicao = dados;
    // Assigns the panel's CamposMedicao part to this widget's own base. The measurement fields
    // reached through TGraficos are then those the panel holds.
    static_cast<CamposMedicao&>(*this) = *dados;  // lbCota .. lbData
    DBNavigationButton1 = dados->botao("DBNavigationButton1", QStyle::SP_MediaSeekBackward,
                                       QStringLiteral("Medição anterior"));
    DBNavigationButton = dados->botao("DBNavigationButton", QStyle::SP_MediaSeekForward,
                                      QStringLiteral("Próxima medição"));
    lband->addWidget(dados);

    auto legenda = new QGroupBox(QStringLiteral("Legenda"), banda);
    auto ll = new QVBoxLayout(legenda);
    ll->setContentsMargins(2, 2, 2, 2);
    lstLegenda = new QListWidget(legenda);
    lstLegenda->setObjectName("lstLegenda");
    lstLegenda->setViewMode(QListView::ListMode);
    lstLegenda->setFlow(QListView::TopToBottom);
    lstLegenda->setWrapping(true);
    lstLegenda->setResizeMode(QListView::Adjust);
    lstLegenda->setIconSize(QSize(16, 16));
    lstLegenda->setSelectionMode(QAbstractItemView::SingleSelection);
    ll->addWidget(lstLegenda);
    lband->addWidget(legenda, 1);
    lay->addWidget(banda);

    // ---- wiring
    auto cmd = [this](auto* origem, auto sinal, std::function<void()> f) {
        // Every handler runs through comando with this widget rather than being called directly.
        connect(origem, sinal, this, [this, f] { comando(this, f); });
    };
    cmd(sbtCotaVazao, &QPushButton::clicked, [this] { sbtCotaVazaoClick(); });
    cmd(sbtCotaArea, &QPushButton::clicked, [this] { sbtCotaAreaClick(); });
    cmd(sbtCotaVelocidade, &QPushButton::clicked, [this] { sbtCotaVelocidadeClick(); });
    cmd(btSelecionarCor, &QPushButton::clicked, [this] { Selecionarcor4Click(); });
    cmd(btColorirPontos, &QPushButton::clicked, [this] { Colorirpontos1Click(); });
    cmd(btCurvaTarvo, &QPushButton::clicked, [this] { GerarCurvaTarvo1Click(); });
    cmd(DBNavigationButton, &QToolButton::clicked, [this] { DBNavigationButtonClick(); });
    cmd(DBNavigationButton1, &QToolButton::clicked, [this] { DBNavigationButton1Click(); });

    // The loop index pairs each chart with its slot in popSelecionarCor: slot 0 is discharge, 1 is
    // area and 2 is velocity.
    const views::Grandeza ordem[] = {views::Grandeza::Vazao, views::Grandeza::Area,
                                     views::Grandeza::Velocidade};
    for (size_t i = 0; i < 3; ++i) {
        views::Grandeza q = ordem[i];
        Grafico* g = grafico(q);
        // the popup's zoom items follow the chart's own stack
        g->popupMenu()->addSeparator();
        popSelecionarCor[i] = g->popupMenu()->addAction(QStringLiteral("&Selecionar cor"));
        cmd(popSelecionarCor[i], &QAction::triggered, [this] { Selecionarcor4Click(); });
        // The signal carries the index of the nearest drawn item. q is captured so graficoClick
        // knows which chart's items that index refers to.
        connect(g, &Grafico::clicked, this,
                [this, q](qint64 n) { comando(this, [this, q, n] { graficoClick(q, n); }); });
    }
}

void TGraficos::criarMenus() {
    auto cmd = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [this, f] { comando(this, f); });
    };
    auto item = [](QMenu* m, const QString& t, const char* nome, bool marcavel) {
        auto a = m->addAction(t);
        a->setObjectName(nome);
        a->setCheckable(marcavel);
        return a;
    };

    mnuGrafico = new QMenu(QStringLiteral("&Gráfico"), this);
    mnuGrafico->setObjectName("mnuGrafico");
    mniGeral = item(mnuGrafico, QStringLiteral("&Geral"), "mniGeral", true);
    mniCotaVazao = item(mnuGrafico, QStringLiteral("Cota x &Vazão"), "mniCotaVazao", true);
    mniCotaArea = item(mnuGrafico, QStringLiteral("Cota x &Área"), "mniCotaArea", true);
    mniCotaVelocidade = item(mnuGrafico, QStringLiteral("Cota x V&elocidade"), "mniCotaVelocidade", true);
    mnuGrafico->addSeparator();
    mniSalvarFigura = item(mnuGrafico, QStringLiteral("&Salvar figura"), "mniSalvarFigura", false);

    mnuEscala = new QMenu(QStringLiteral("&Escala"), this);
    mnuEscala->setObjectName("mnuEscala");
    auto eixoX = mnuEscala->addMenu(QStringLiteral("Eixo X (vazão, área e velocidade)"));
    mniDecimalX = item(eixoX, QStringLiteral("&Decimal"), "mniDecimalX", true);
    mniLogX = item(eixoX, QStringLiteral("&Logarítmica"), "mniLogX", true);
    auto eixoY = mnuEscala->addMenu(QStringLiteral("Eixo Y (cota)"));
    mniDecimalY = item(eixoY, QStringLiteral("&Decimal"), "mniDecimalY", true);
    mniLogY = item(eixoY, QStringLiteral("&Logarítmica"), "mniLogY", true);

    mnuOpcoesCores = new QMenu(QStringLiteral("&Opções de cores"), this);
    mnuOpcoesCores->setObjectName("mnuOpcoesCores");
    Selecionarcor4 = item(mnuOpcoesCores, QStringLiteral("&Selecionar cor"), "Selecionarcor4", false);
    Colorirpontos1 = item(mnuOpcoesCores, QStringLiteral("&Colorir pontos"), "Colorirpontos1", false);
    BitBtn2 = item(mnuOpcoesCores, QStringLiteral("&Descolorir"), "BitBtn2", false);

    mnuLegenda = new QMenu(QStringLiteral("&Legenda"), this);
    mnuLegenda->setObjectName("mnuLegenda");

    // a menu bar entry that runs a command needs a menu of its own here:
    // the screen merges menus, so the command is the menu's one item
    mnuGerarCurvaTarvo = new QMenu(QStringLiteral("Gerar Curva-Tarvo"), this);
    mnuGerarCurvaTarvo->setObjectName("mnuGerarCurvaTarvo");
    GerarCurvaTarvo1 = item(mnuGerarCurvaTarvo, QStringLiteral("Gerar Curva-Tarvo"), "GerarCurvaTarvo1", false);

    cmd(mniGeral, [this] { mniGeralClick(); });
    cmd(mniCotaVazao, [this] { mniCotaVazaoClick(); });
    cmd(mniCotaArea, [this] { mniCotaAreaClick(); });
    cmd(mniCotaVelocidade, [this] { mniCotaVelocidadeClick(); });
    cmd(mniSalvarFigura, [this] { mniSalvarFiguraClick(); });
    cmd(mniDecimalX, [this] { mniDecimalXClick(); });
    cmd(mniLogX, [this] { mniLogXClick(); });
    cmd(mniDecimalY, [this] { mniDecimalYClick(); });
    cmd(mniLogY, [this] { mniLogYClick(); });
    cmd(Selecionarcor4, [this] { Selecionarcor4Click(); });
    cmd(Colorirpontos1, [this] { Colorirpontos1Click(); });
    cmd(BitBtn2, [this] { BitBtn2Click(); });
    cmd(GerarCurvaTarvo1, [this] { GerarCurvaTarvo1Click(); });
}

QList<QMenu*> TGraficos::MenuGraficos() const {
    // The host screen receives the menus in this order.
    return {mnuGrafico, mnuEscala, mnuOpcoesCores, mnuLegenda, mnuGerarCurvaTarvo};
}

void TGraficos::mostrarBotoesGraficos(bool visiveis) {
    for (QPushButton* b : {sbtCotaVazao, sbtCotaArea, sbtCotaVelocidade}) b->setVisible(visiveis);
}

// Any value outside the three known quantities falls back to the discharge chart.
Grafico* TGraficos::grafico(views::Grandeza q) const {
    switch (q) {
    case views::Grandeza::Vazao: return rcCotaVazao;
    case views::Grandeza::Area: return rcCotaArea;
    case views::Grandeza::Velocidade: return rcCotaVelocidade;
    }
    return rcCotaVazao;
}

// The models come in the order discharge, area, velocity; dados_ draws into the charts through
// this set.
views::GraficosDados TGraficos::modelos() const {
    return {&rcCotaVazao->model(), &rcCotaArea->model(), &rcCotaVelocidade->model()};
}

void TGraficos::replotar() {
    // hidden charts are painted when the page shows
    if (!isVisible()) return;
    for (Grafico* g : {rcCotaVazao, rcCotaArea, rcCotaVelocidade}) g->replot();
}

// ---------------------------------------------------------------- reset

void TGraficos::reiniciarZoom() {
    // After clearZoom there is no zoom level to step back out of, so zoom in is enabled and zoom
    // out disabled.
    for (Grafico* g : {rcCotaVazao, rcCotaArea, rcCotaVelocidade}) {
        g->clearZoom();
        g->popupZoomIn()->setEnabled(true);
        g->popupZoomOut()->setEnabled(false);
        g->setMouseMode(Grafico::MouseMode::None);
        g->clearLastMousePosition();
    }
}

// The order matters. All three buttons are checked before dispor, so every chart is laid out. The
// axes are reset before redesenhar, so the reload is drawn on linear scales.
void TGraficos::FormShow() {
    reiniciarZoom();
    // Saving needs a single chart selected. The reset selection is "Geral", so saving starts
    // disabled.
    mniSalvarFigura->setEnabled(false);
    mniGeral->setChecked(true);
    for (QAction* a : {mniCotaVazao, mniCotaArea, mniCotaVelocidade}) a->setChecked(false);
    for (QPushButton* b : {sbtCotaVazao, sbtCotaArea, sbtCotaVelocidade}) b->setChecked(true);
    dispor();
    for (Grafico* g : {rcCotaVazao, rcCotaArea, rcCotaVelocidade}) {
        g->model().setLogX(false);
        g->scaleX().setDecimals(views::TScale::AutoDecimals);
        g->model().setLogY(false);
        g->scaleY().setDecimals(0);
    }
    mniDecimalX->setChecked(true);
    mniLogX->setChecked(false);
    mniDecimalY->setChecked(true);
    mniLogY->setChecked(false);
    redesenhar();
}

void TGraficos::redesenhar() {
    // the measurement list of the analysis as it stands now
    dados_.carregar(medidasFonte());
    dados_.redesenhar(modelos());
    // desatualizado compares against these two values, so they are set only after the new list has
    // been drawn.
    estacaoDesenhada_ = estacao();
    pendente_ = false;
    atualizarLegenda();
    mostrarMedida();
    replotar();
}

// With an analysis, the station is the analysis' own and changes when the analysis moves to
// another station. Otherwise it is the id fixed at construction.
int64_t TGraficos::estacao() const { return analise_ ? analise_->IdEstacao() : idEstacao_; }

std::vector<db::Medida> TGraficos::medidasFonte() const {
    // the measurement list of the analysis as it stands now, or the station's
    if (analise_) return analise_->IdEstacao() != 0 ? analise_->Medidas : std::vector<db::Medida>{};
    // Station mode yields nothing for id 0 or a closed database. Otherwise the measurements are
    // queried anew on every call.
    if (idEstacao_ == 0 || !app().dm.isOpen()) return {};
    return app().dm.qu_medida1(idEstacao_);
}

// When the widget is hidden, only the flag is set and showEvent redraws later. When it is visible,
// the full reset runs at once.
void TGraficos::analiseIniciada() {
    pendente_ = true;
    if (isVisible()) FormShow();
}

// A redraw is due when a start is pending or the analysis now points at a station other than the
// one drawn. It is also due when the analysis' list no longer matches the one dados_ holds, as
// after points are excluded.
bool TGraficos::desatualizado() const {
    if (pendente_ || estacaoDesenhada_ != estacao()) return true;
    return analise_ && !views::mesmasMedidas(dados_.medidas(), analise_->Medidas);
}

void TGraficos::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // a new analysis, or a list changed since (points excluded), is drawn
    // afresh; otherwise the groups painted so far stay
    if (desatualizado()) comando(this, [this] { FormShow(); });
    else replotar();
}

// ---------------------------------------------------------------- panel and legend

void TGraficos::mostrarMedida() {
    // The back and forward buttons are enabled only while dados_ can still move that way.
    pnlMedicao->mostrar(dados_.atual());
    DBNavigationButton1->setEnabled(dados_.podeVoltar());
    DBNavigationButton->setEnabled(dados_.podeAvancar());
}

// The menu lists dados_.grupos() and the list box shows dados_.lista(). Both are cleared first, so
// repeated calls add no duplicates. The menu actions are not connected and only show the colours.
void TGraficos::atualizarLegenda() {
    char sep = separadorUi();
    mnuLegenda->clear();
    for (const auto& g : dados_.grupos()) {
        auto a = mnuLegenda->addAction(amostraDeCor(qcor(g.Cor)), qs(g.caption(sep)));
        a->setIconVisibleInMenu(true);
    }
    lstLegenda->clear();
    for (const auto& g : dados_.lista())
        new QListWidgetItem(amostraDeCor(qcor(g.Cor)), qs(g.caption(sep)), lstLegenda);
}

// ---------------------------------------------------------------- layout

bool TGraficos::eventFilter(QObject* o, QEvent* e) {
    // Returns the base result, so the resize still reaches the panel.
    if (o == pnlGeral && e->type() == QEvent::Resize) dispor();
    return QWidget::eventFilter(o, e);
}

// Example: a panel 600 high with three charts checked gives h = 199, and the charts sit at y 0,
// 200 and 400 with a one-pixel gap. With two checked, h = 299. A panel shorter than the chart
// count gives a negative h, clamped to zero height. Unchecked charts are hidden; with none
// checked, nothing is moved.
void TGraficos::dispor() {
    std::vector<Grafico*> visiveis;
    const std::pair<QPushButton*, Grafico*> pares[] = {
        {sbtCotaVazao, rcCotaVazao}, {sbtCotaArea, rcCotaArea}, {sbtCotaVelocidade, rcCotaVelocidade}};
    for (auto [b, g] : pares) {
        if (b->isChecked()) visiveis.push_back(g);
        else g->hide();
    }
    if (visiveis.empty()) return;
    int n = static_cast<int>(visiveis.size());
    int h = pnlGeral->height() / n - 1;
    int y = 0;
    for (Grafico* g : visiveis) {
        g->setGeometry(0, y, pnlGeral->width(), std::max(h, 0));
        g->show();
        y += h + 1;
    }
}

// The button has already toggled when this runs. If that left all three unchecked, the click is
// undone, so at least one chart stays visible.
void TGraficos::alternar(QPushButton* botao, QAction* item) {
    // the last chart shown cannot be hidden
    if (!sbtCotaVazao->isChecked() && !sbtCotaArea->isChecked() && !sbtCotaVelocidade->isChecked())
        botao->setChecked(true);
    item->setChecked(botao->isChecked());
    // The save-target menu mirrors the buttons. "Geral" is checked only when none of the three
    // items is, and saving is enabled when at least one is.
    bool algum = mniCotaVazao->isChecked() || mniCotaArea->isChecked() || mniCotaVelocidade->isChecked();
    mniGeral->setChecked(!algum);
    mniSalvarFigura->setEnabled(algum);
    dispor();
}

void TGraficos::sbtCotaVazaoClick() { alternar(sbtCotaVazao, mniCotaVazao); }
void TGraficos::sbtCotaAreaClick() { alternar(sbtCotaArea, mniCotaArea); }
void TGraficos::sbtCotaVelocidadeClick() { alternar(sbtCotaVelocidade, mniCotaVelocidade); }

// ---------------------------------------------------------------- chart to save

void TGraficos::marcarGrafico(QAction* item) {
    // Acts like a radio group: only the chosen item stays checked. Saving is allowed for any
    // choice except "Geral".
    for (QAction* a : {mniGeral, mniCotaVazao, mniCotaArea, mniCotaVelocidade}) a->setChecked(a == item);
    mniSalvarFigura->setEnabled(item != mniGeral);
}

void TGraficos::mniGeralClick() { marcarGrafico(mniGeral); }
void TGraficos::mniCotaVazaoClick() { marcarGrafico(mniCotaVazao); }
void TGraficos::mniCotaAreaClick() { marcarGrafico(mniCotaArea); }
void TGraficos::mniCotaVelocidadeClick() { marcarGrafico(mniCotaVelocidade); }

void TGraficos::mniSalvarFiguraClick() {
    // alternar can leave several items checked. Velocity then takes precedence over area, and area
    // over discharge. With only "Geral" checked, nothing is saved.
    if (mniCotaVelocidade->isChecked())
        rcCotaVelocidade->salvarFigura(QStringLiteral("Salvar gráfico Cota x Velocidade"));
    else if (mniCotaArea->isChecked())
        rcCotaArea->salvarFigura(QStringLiteral("Salvar gráfico Cota x Área"));
    else if (mniCotaVazao->isChecked())
        rcCotaVazao->salvarFigura(QStringLiteral("Salvar gráfico Cota x Vazão"));
}

// ---------------------------------------------------------------- axis types

void TGraficos::mniDecimalXClick() {
    // Each axis choice applies to all three charts at once. X returns to automatic decimals and Y
    // to zero decimals, as at construction.
    for (Grafico* g : {rcCotaVazao, rcCotaArea, rcCotaVelocidade}) g->setLinearX(views::TScale::AutoDecimals);
    mniDecimalX->setChecked(true);
    mniLogX->setChecked(false);
}

void TGraficos::mniLogXClick() {
    for (Grafico* g : {rcCotaVazao, rcCotaArea, rcCotaVelocidade}) g->setLogX();
    mniDecimalX->setChecked(false);
    mniLogX->setChecked(true);
}

void TGraficos::mniDecimalYClick() {
    for (Grafico* g : {rcCotaVazao, rcCotaArea, rcCotaVelocidade}) g->setLinearY(0);
    mniDecimalY->setChecked(true);
    mniLogY->setChecked(false);
}

void TGraficos::mniLogYClick() {
    for (Grafico* g : {rcCotaVazao, rcCotaArea, rcCotaVelocidade}) g->setLogY();
    mniDecimalY->setChecked(false);
    mniLogY->setChecked(true);
}

// ---------------------------------------------------------------- walking and groups

void TGraficos::DBNavigationButtonClick() {
    // avancar returns false when no move happened, and then nothing is refreshed.
    if (!dados_.avancar(modelos())) return;
    atualizarLegenda();
    mostrarMedida();
    replotar();
}

void TGraficos::DBNavigationButton1Click() {
    // Mirrors the forward step: nothing is refreshed when voltar cannot move back.
    if (!dados_.voltar(modelos())) return;
    atualizarLegenda();
    mostrarMedida();
    replotar();
}

void TGraficos::Selecionarcor4Click() {
    // A new group needs a current measurement. The chooser opens on that measurement's present
    // colour. An invalid colour, from a cancel or from no chooser being installed, leaves the
    // groups unchanged.
    if (!dados_.atual()) return;
    QColor c = escolherCor ? escolherCor(this, qcor(dados_.corAtual())) : QColor();
    if (!c.isValid()) return;
    dados_.novoGrupo(deQColor(c), modelos());
    atualizarLegenda();
    replotar();
}

std::size_t TGraficos::colorir(const views::CriterioCor& c, views::Cor cor) {
    // The legend and charts are refreshed only when at least one measurement was painted.
    std::size_t n = dados_.colorir(c, cor, modelos());
    if (n > 0) {
        atualizarLegenda();
        replotar();
    }
    return n;
}

void TGraficos::Colorirpontos1Click() {
    // The dialog lives on the stack for this call only. FormShow prepares it before
    // executarColorir runs it, which by default is modally through exec.
    TColorirPontos dlg(this, this);
    dlg.FormShow();
    if (executarColorir) executarColorir(dlg);
}

void TGraficos::BitBtn2Click() {
    // After confirmation, redesenhar rebuilds what is drawn from the measurement list. Buttons,
    // axis types and zoom stay as they are, since reiniciarZoom is not called.
    if (!confirmar(this, QStringLiteral("Descolorir"), QStringLiteral("Confirma ação?"))) return;
    redesenhar();
}

void TGraficos::GerarCurvaTarvo1Click() {
    // The group check comes first, so the message about missing groups shows whether or not a
    // fitting hook is set.
    if (dados_.grupos().empty()) {
        mostrarMensagem(this, QStringLiteral("Atenção"),
                        QStringLiteral("Deve-se definir ao menos um conjunto de pontos"));
        return;
    }
    if (!gerarCurvaTarvo) {
        mostrarMensagem(this, QStringLiteral("Atenção"),
                        QStringLiteral("As curvas dos conjuntos de pontos são traçadas na análise "
                                       "da estação: use a página \"Analisar dados\" da tela de "
                                       "análise."));
        return;
    }
    gerarCurvaTarvo(dados_.grupos());
}

// ---------------------------------------------------------------- click on a chart

void TGraficos::graficoClick(views::Grandeza q, qint64 nearest) {
    Grafico* g = grafico(q);
    const auto& itens = g->model().items();
    // nearest is -1 when nothing was near. Any index outside the chart's current items is ignored.
    if (nearest < 0 || static_cast<size_t>(nearest) >= itens.size()) return;
    auto pos = dados_.medidaDoItem(q, itens[static_cast<size_t>(nearest)]);
    if (!pos) return; // the measurement that was current stays so
    // Only the clicked chart is replotted. The panel and navigation buttons then follow the newly
    // selected measurement.
    dados_.selecionar(*pos, q, g->model());
    g->replot();
    mostrarMedida();
}

// ---------------------------------------------------------------- a station alone

void mostrarGraficosEstacao(QWidget* parent, int64_t idEstacao, const QString& titulo) {
    // The dialog lives on the stack and owns the charts, so both go when exec returns. The station
    // constructor sets no gerarCurvaTarvo, so "Curva tarvo" here only points to the analysis
    // screen.
    QDialog dlg(parent);
    dlg.setObjectName("frmAnalisarDados");
    dlg.setWindowTitle(titulo);
    auto lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(0, 0, 0, 0);
    auto graficos = new TGraficos(idEstacao, &dlg);
    lay->addWidget(graficos);
    dlg.resize(900, 700);
    dlg.exec();
}

// ---------------------------------------------------------------- the screen's page

TGraficos* montarAnalisarDados(TTelaMedicao* tela) {
    // The charts follow the screen's analysis by reference and become a child of the page.
    auto graficos = new TGraficos(tela->analise(), tela->tabAnalisarDados);
    tela->tabAnalisarDados->layout()->addWidget(graficos);
    tela->definirMenusPagina(3, graficos->MenuGraficos());
    auto& g = tela->ganchos;
    // The earlier hook is kept and runs first, so anything already chained onto aoIniciarAnalise
    // keeps working. The QPointer makes the call a no-op once the charts are destroyed.
    auto iniciarAntes = g.aoIniciarAnalise;
    QPointer<TGraficos> p(graficos);
    g.aoIniciarAnalise = [p, iniciarAntes] {
        if (iniciarAntes) iniciarAntes();
        if (p) p->analiseIniciada();
    };
    // "Curva tarvo": one segment per group, fitted on the analysis screen
    graficos->gerarCurvaTarvo = [tela, p](const std::vector<views::GrupoPontos>& grupos) {
        if (!p) return;
        // The lowest stage among the drawn measurements goes to the fitting. It is 0 when the data
        // give no stage range.
        auto e = views::extremosDados(p->dados().medidas());
        double cotaMinima = e.cota ? e.cota->min : 0;
        gerarCurvasDosGrupos(tela, grupos, cotaMinima, p);
    };
    // The end of the analysis chains the same way, keeping and first running the earlier
    // aoEncerrarAnalise.
    auto encerrarAntes = g.aoEncerrarAnalise;
    g.aoEncerrarAnalise = [p, encerrarAntes] {
        if (encerrarAntes) encerrarAntes();
        if (p) p->analiseIniciada(); // drawn afresh when the page next shows
    };
    return graficos;
}

} // namespace tarvo::ui

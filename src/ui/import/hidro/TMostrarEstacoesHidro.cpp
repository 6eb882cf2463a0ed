/*
 * Builds the modal browser over an opened Hidro file and connects the main window's three Hidro
 * commands. abrir fills the station list. Choosing a station (lstEstacoesClick) loads the
 * station's measurement groups into grupos_ and its profiles into perfis_. Later handlers index
 * these vectors by list row: choosing a group lists its measurements, and choosing a profile draws
 * its verticals on the chart. The two import buttons pass the file, the selected station and the
 * chosen group or profile to the import routines, using the progress callback that
 * mostrarNavegador sets only while the dialog runs. FormShow resets the lists each time the window
 * appears, and done releases the file.
 */
#include "ui/import/hidro/TMostrarEstacoesHidro.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/numtext.h"
#include "import/hidro/importacao.h"
#include "ui/import/TRelatorioImportacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Colunas.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"

namespace tarvo::ui {

namespace h = tarvo::import::hidro;

namespace {

// The two station pictures: without and with profiles.
QIcon iconeEstacaoHidro(int icone) {
    // Draws a 16-pixel circle. icone 2 gives a filled green disc with a white open polyline
    // dipping to its lower edge; any other value gives a plain light grey disc.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGreen, 1.5));
    p.setBrush(icone == 2 ? QColor(60, 160, 90) : QColor(230, 230, 230));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    if (icone == 2) {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(7, 11), QPointF(9, 11), QPointF(12, 6)}));
    }
    return QIcon(pm);
}

// Makes a flat, read-only list that selects one whole row at a time. The root is undecorated, so
// no expander is drawn.
QTreeWidget* novaLista(QWidget* parent, const char* nome) {
    auto l = new QTreeWidget(parent);
    l->setObjectName(nome);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    return l;
}

// Sets the column count and header titles from a fixed array. A column whose largura is 0 is
// hidden, a positive largura becomes its width, and a negative one keeps Qt's width. Only the
// header is aligned here; row cells need alinhar.
template <size_t N> void colunas(QTreeWidget* l, const h::ColunaLista (&c)[N]) {
    l->setColumnCount(static_cast<int>(N));
    QStringList t;
    for (auto& x : c) t << QString::fromUtf8(x.titulo);
    l->setHeaderLabels(t);
    for (size_t i = 0; i < N; ++i) {
        int col = static_cast<int>(i);
        l->setColumnHidden(col, c[i].largura == 0);
        if (c[i].largura > 0) l->setColumnWidth(col, c[i].largura);
        Qt::Alignment a = c[i].alinhamento == h::ColunaLista::Centro    ? Qt::AlignHCenter
                          : c[i].alinhamento == h::ColunaLista::Direita ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        l->headerItem()->setTextAlignment(col, a | Qt::AlignVCenter);
    }
}

// Gives each cell of one row the same alignment the header got, because a header's alignment does
// not carry over to item cells.
template <size_t N> void alinhar(QTreeWidgetItem* it, const h::ColunaLista (&c)[N]) {
    for (size_t i = 0; i < N; ++i) {
        Qt::Alignment a = c[i].alinhamento == h::ColunaLista::Centro    ? Qt::AlignHCenter
                          : c[i].alinhamento == h::ColunaLista::Direita ? Qt::AlignRight
                                                                        : Qt::AlignLeft;
        it->setTextAlignment(static_cast<int>(i), a | Qt::AlignVCenter);
    }
}

// The locale's decimal point as one char, as the h:: formatters take it. A multi-character or
// non-ASCII point falls back to '.'.
char separadorDecimal() {
    QString d = uiLocale().decimalPoint();
    return d.size() == 1 && d[0].unicode() < 128 ? static_cast<char>(d[0].unicode()) : '.';
}

// An absent value gives empty text. Otherwise the value's shortest text is shown with the screen's
// decimal separator.
QString numero(const std::optional<double>& v) {
    return v ? numeroTela(shortest(*v)) : QString();
}

// A box with the question icon and one OK button.
void caixaConfirmacao(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

// r.caixa chooses between the question box with one OK button and the ordinary message box.
void mostrarResultado(QWidget* parent, const h::ResultadoHidro& r) {
    if (r.caixa == h::Caixa::Confirmacao)
        caixaConfirmacao(parent, qs(r.caption), qs(r.mensagem));
    else
        mostrarMensagem(parent, qs(r.caption), qs(r.mensagem));
}

} // namespace

// Keeps one browser in a guarded pointer. If that dialog is ever deleted, the pointer becomes null
// and the next call builds a new one. The dialog has no parent, so no other window's destruction
// takes it along.
TMostrarEstacoesHidro* TMostrarEstacoesHidro::instance() {
    static QPointer<TMostrarEstacoesHidro> w;
    if (!w) w = new TMostrarEstacoesHidro;
    return w;
}

TMostrarEstacoesHidro::TMostrarEstacoesHidro(QWidget* parent) : QDialog(parent) {
    setObjectName("MostrarEstacoesHidro");
    setModal(true);
    setFixedSize(h::kLarguraNavegador, h::kAlturaNavegador);
    auto raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(2);

    lstEstacoes = novaLista(this, "lstEstacoes");
    lstEstacoes->setFixedWidth(h::kLarguraListaEstacoes);
    lstEstacoes->setIconSize(QSize(16, 16));
    colunas(lstEstacoes, h::kColunasEstacoes);
    raiz->addWidget(lstEstacoes);

    auto direita = new QWidget(this);
    auto ld = new QVBoxLayout(direita);
    ld->setContentsMargins(0, 0, 0, 0);
    ld->setSpacing(2);
    pnlEstacao = new QLabel(direita);
    pnlEstacao->setObjectName("pnlEstacao");
    pnlEstacao->setFixedHeight(h::kAlturaPainelEstacao);
    pnlEstacao->setFrameShape(QFrame::Panel);
    pnlEstacao->setFrameShadow(QFrame::Sunken);
    ld->addWidget(pnlEstacao);
    pagDados = new QTabWidget(direita);
    pagDados->setObjectName("pagDados");
    ld->addWidget(pagDados);
    raiz->addWidget(direita, 1);

    // Created without a parent; addTab below puts it under the tab widget.
    tabDados = new QWidget;
    tabDados->setObjectName("tabDados");
    auto lm = new QVBoxLayout(tabDados);
    lstMedidasHidro = novaLista(tabDados, "lstMedidasHidro");
    lstMedidasHidro->setFixedHeight(h::kAlturaListaGrupos);
    colunas(lstMedidasHidro, h::kColunasGrupos);
    lm->addWidget(lstMedidasHidro);
    lstMedidas = novaLista(tabDados, "lstMedidas");
    // Gives lstMedidas its columns before any row exists.
    AcertaColunas();
    lm->addWidget(lstMedidas, 1);
    btnImportarMedicoes = new QPushButton(QString::fromUtf8(h::kBotaoImportarMedicoes), tabDados);
    btnImportarMedicoes->setObjectName("btnImportarMedicoes");
    btnImportarMedicoes->setDefault(true);
    lm->addWidget(btnImportarMedicoes, 0, Qt::AlignLeft);
    pagDados->addTab(tabDados, QString::fromUtf8(h::kPaginaMedicoes));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    auto ls = new QVBoxLayout(TabSheet1);
    lstPerfis = novaLista(TabSheet1, "lstPerfis");
    lstPerfis->setFixedHeight(h::kAlturaListaPerfis);
    colunas(lstPerfis, h::kColunasPerfis);
    ls->addWidget(lstPerfis);
    rcSecao = new Grafico(TabSheet1);
    rcSecao->setObjectName("rcSecao");
    ls->addWidget(rcSecao, 1);
    btnImportarSecao = new QPushButton(QString::fromUtf8(h::kBotaoImportarSecao), TabSheet1);
    btnImportarSecao->setObjectName("btnImportarSecao");
    ls->addWidget(btnImportarSecao, 0, Qt::AlignLeft);
    pagDados->addTab(TabSheet1, QString::fromUtf8(h::kPaginaSecao));

    // Each handler runs through comando, so an exception from the file or the database stays out
    // of Qt's event dispatch.
    connect(lstEstacoes, &QTreeWidget::currentItemChanged, this,
            [this] { comando(this, [this] { lstEstacoesClick(); }); });
    connect(lstMedidasHidro, &QTreeWidget::currentItemChanged, this,
            [this] { comando(this, [this] { lstMedidasHidroClick(); }); });
    // lstPerfisClick is bound both to clicks and to current-row changes. Clicking the current
    // profile again redraws it, and a click that also moves the current row runs it twice.
    connect(lstPerfis, &QTreeWidget::itemClicked, this,
            [this] { comando(this, [this] { lstPerfisClick(); }); });
    connect(lstPerfis, &QTreeWidget::currentItemChanged, this,
            [this] { comando(this, [this] { lstPerfisClick(); }); });
    connect(btnImportarMedicoes, &QPushButton::clicked, this,
            [this] { comando(this, [this] { btnImportarMedicoesClick(); }); });
    connect(btnImportarSecao, &QPushButton::clicked, this,
            [this] { comando(this, [this] { btnImportarSecaoClick(); }); });
}

void TMostrarEstacoesHidro::abrir(std::shared_ptr<h::ArquivoHidro> arquivo) {
    hidro_ = std::move(arquivo);
    setWindowTitle(qs(hidro_->arquivo()));
    estacoes_ = hidro_->ado_estacaoHidro();
    // Blocking signals stops clear() and the insertions below from running lstEstacoesClick on a
    // half-built list.
    QSignalBlocker b(lstEstacoes);
    lstEstacoes->clear();
    // Stations whose river the file's river table lacks come last, under a
    // heading row of their own (which is not a station).
    QTreeWidgetItem* semRio = nullptr;
    for (size_t i = 0; i < estacoes_.size(); ++i) {
        auto& e = estacoes_[i];
        QTreeWidgetItem* it;
        if (e.rioDefinido) {
            it = new QTreeWidgetItem;
            // Once the heading exists, stations with a river go in at its index, so they stay
            // above it. For example, A (river), B (none), C (river): A goes to 0, the heading goes
            // to 1 holding B, and C is inserted at 1, pushing the heading to 2.
            lstEstacoes->insertTopLevelItem(
                semRio ? lstEstacoes->indexOfTopLevelItem(semRio) : lstEstacoes->topLevelItemCount(),
                it);
        } else {
            if (!semRio) {
                semRio = new QTreeWidgetItem(lstEstacoes);
                semRio->setText(0, QString::fromUtf8(h::kSemRioDefinido));
                semRio->setFirstColumnSpanned(true);
                semRio->setFlags(Qt::ItemIsEnabled);
                QFont f = semRio->font(0);
                f.setItalic(true);
                semRio->setFont(0, f);
            }
            it = new QTreeWidgetItem(semRio);
        }
        it->setText(0, QString::number(e.codigo));
        it->setText(1, qs(e.nome));
        it->setText(2, qs(e.NomeRio));
        it->setText(3, e.RioCodigo ? QString::number(*e.RioCodigo) : QString());
        it->setText(4, QString::number(e.TotalPontosSecao));
        // Stores the position in estacoes_, not the code. The heading row has no data, which is
        // how estacaoSelecionada and lstEstacoesClick tell it apart.
        it->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        // lstEstacoesCustomDrawItem: the picture follows the number of profiles.
        it->setIcon(0, iconeEstacaoHidro(e.icone()));
    }
    // The list draws no expander, so the heading is opened here to show its stations straight
    // away.
    if (semRio) semRio->setExpanded(true);
    ajustarColunas(lstEstacoes);
}

// Centres the window on its screen's available area before FormShow resets the contents.
void TMostrarEstacoesHidro::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (auto tela = screen()) move(tela->availableGeometry().center() - rect().center());
    comando(this, [this] { FormShow(); });
}

// Every way of ending the dialog (accept, reject, the close button) passes through here, so the
// file is always released first.
void TMostrarEstacoesHidro::done(int r) {
    FormClose();
    QDialog::done(r);
}

// Runs on every show, because the single browser instance is reused. No station is current
// afterwards, and both import buttons stay off until a station is chosen again.
void TMostrarEstacoesHidro::FormShow() {
    colunas(lstEstacoes, h::kColunasEstacoes);
    ajustarColunas(lstEstacoes);
    btnImportarMedicoes->setEnabled(false);
    btnImportarSecao->setEnabled(false);
    {
        QSignalBlocker b(lstEstacoes);
        lstEstacoes->clearSelection();
        lstEstacoes->setCurrentItem(nullptr);
    }
    textoCortado(pnlEstacao, QString::fromUtf8(h::kSemEstacaoSelecionada));
    // What an earlier opening left in the other lists and the chart goes.
    {
        // The blockers keep clear() from running the group and profile handlers against stale
        // vectors. lstMedidas has no handler, so it needs no blocker.
        QSignalBlocker b1(lstMedidasHidro), b2(lstPerfis);
        lstMedidasHidro->clear();
        lstMedidas->clear();
        lstPerfis->clear();
    }
    grupos_.clear();
    perfis_.clear();
    limparGrafico();
}

void TMostrarEstacoesHidro::FormClose() {
    hidro_.reset();
    estacoes_.clear();
}

// Returns nothing in four cases: there is no current item; the current item is not selected
// (FormShow clears the selection); it is the heading row; or its index lies beyond estacoes_, as
// after FormClose.
std::optional<int64_t> TMostrarEstacoesHidro::estacaoSelecionada() const {
    auto it = lstEstacoes->currentItem();
    if (!it || !it->isSelected() || !it->data(0, Qt::UserRole).isValid()) return std::nullopt;
    size_t i = it->data(0, Qt::UserRole).toULongLong();
    if (i >= estacoes_.size()) return std::nullopt;
    return estacoes_[i].codigo;
}

void TMostrarEstacoesHidro::lstEstacoesClick() {
    auto it = lstEstacoes->currentItem();
    if (!it || !hidro_) return;
    // A row without data is the heading. Everything dependent on a station is cleared and
    // disabled, as in FormShow.
    if (!it->data(0, Qt::UserRole).isValid()) {
        // the heading of the stations without river: no station
        QSignalBlocker b1(lstMedidasHidro), b2(lstPerfis);
        lstMedidasHidro->clear();
        lstMedidas->clear();
        lstPerfis->clear();
        grupos_.clear();
        perfis_.clear();
        btnImportarMedicoes->setEnabled(false);
        btnImportarSecao->setEnabled(false);
        pnlEstacao->setText(QString::fromUtf8(h::kSemEstacaoSelecionada));
        limparGrafico();
        return;
    }
    const auto& e = estacoes_[it->data(0, Qt::UserRole).toULongLong()];
    // grupos_ is rebuilt in the same order as the rows added below. lstMedidasHidroClick and
    // btnImportarMedicoesClick rely on that order when they index it by row position.
    grupos_ = h::gruposDaEstacao(hidro_->ado_totalMedicoes(e.codigo));
    {
        QSignalBlocker b(lstMedidasHidro);
        lstMedidasHidro->clear();
        for (auto& g : grupos_) {
            auto gi = new QTreeWidgetItem(lstMedidasHidro);
            gi->setText(0, QString::fromUtf8(h::nomeSituacao(g.situacao)));
            gi->setText(1, QString::fromUtf8(h::nomeConsistencia(g.consistencia)));
            gi->setText(2, QString::number(g.total));
        }
        // No group is current, so btnImportarMedicoes stays off until the user picks a group.
        lstMedidasHidro->setCurrentItem(nullptr);
    }
    lstMedidas->clear();
    btnImportarMedicoes->setEnabled(false);
    textoCortado(pnlEstacao, qs(h::textoPainelEstacao(e.codigo, e.nome)));
    perfis_ = hidro_->ado_perfisHidro(e.codigo);
    // Enabled as soon as the station has any profile, before one is chosen. btnImportarSecaoClick
    // then returns silently if no profile is current.
    btnImportarSecao->setEnabled(!perfis_.empty());
    {
        QSignalBlocker b(lstPerfis);
        colunas(lstPerfis, h::kColunasPerfis);
        lstPerfis->clear();
        for (size_t i = 0; i < perfis_.size(); ++i) {
            auto& p = perfis_[i];
            auto pi = new QTreeWidgetItem(lstPerfis);
            pi->setText(0, qs(h::situacaoPerfil(p)));
            pi->setText(1, qs(h::consistenciaPerfil(p)));
            pi->setText(2, fmtDate(p.Data));
            pi->setText(3, numero(p.NumLevantamento));
            pi->setText(4, QString::number(p.TotPontos));
            // The row keeps its index into perfis_, which lstPerfisClick and btnImportarSecaoClick
            // read back.
            pi->setData(0, Qt::UserRole, static_cast<qulonglong>(i));
        }
        lstPerfis->setCurrentItem(nullptr);
        ajustarColunas(lstPerfis);
    }
    limparGrafico();
}

void TMostrarEstacoesHidro::lstMedidasHidroClick() {
    auto it = lstMedidasHidro->currentItem();
    auto est = estacaoSelecionada();
    if (!it || !est || !hidro_) return;
    // The row position indexes grupos_. This holds because the list is flat and was filled from
    // grupos_ in order.
    const auto& g = grupos_[static_cast<size_t>(lstMedidasHidro->indexOfTopLevelItem(it))];
    // The group's situation and consistency become the import/temporary/consistency-level filters
    // of the query below.
    auto p = h::parametrosDoGrupo(g.situacao, g.consistencia);
    lstMedidas->clear();
    const char sep = separadorDecimal();
    for (auto& m : hidro_->ado_medicaoHidro(*est, p.importado, p.temporario, p.nivelConsistencia)) {
        auto mi = new QTreeWidgetItem(lstMedidas);
        mi->setText(0, numero(m.NumMedicao));
        mi->setText(1, fmtDate(m.Data));
        // The stage uses two decimals in the screen's locale. Discharge, area and velocity use the
        // h:: formatters with sep.
        mi->setText(2, m.Cota ? fmtNumber(*m.Cota, 2) : QString());
        mi->setText(3, qs(h::vazaoFormatado(m, sep)));
        mi->setText(4, qs(h::areaFormatado(m, sep)));
        mi->setText(5, qs(h::velocidadeFormatado(m, sep)));
        alinhar(mi, h::kColunasMedidas);
    }
    // Enabled even when the group returned no measurements.
    btnImportarMedicoes->setEnabled(true);
    AcertaColunas();
}

void TMostrarEstacoesHidro::AcertaColunas() {
    colunas(lstMedidas, h::kColunasMedidas);
    ajustarColunas(lstMedidas);
}

void TMostrarEstacoesHidro::limparGrafico() {
    rcSecao->model().clear();
    rcSecao->replot();
}

void TMostrarEstacoesHidro::lstPerfisClick() {
    // Cleared first, so every early return below leaves an empty chart.
    limparGrafico();
    auto it = lstPerfis->currentItem();
    auto est = estacaoSelecionada();
    if (!it || !est || !hidro_) return;
    const auto& p = perfis_[it->data(0, Qt::UserRole).toULongLong()];
    // The chosen row's own verticals: the survey number is shared by its raw
    // and consisted copies.
    auto v = p.RegistroID ? hidro_->verticaisDoPerfil(*p.RegistroID)
                          : std::vector<h::VerticalHidro>{};
    std::vector<std::pair<double, double>> pts;
    for (auto& x : v)
        if (x.Distancia && x.Cota) pts.emplace_back(*x.Distancia, *x.Cota);
    // Verticals lacking either the distance or the stage are skipped. With fewer than two usable
    // points there is no line, and the chart stays empty.
    if (pts.size() <= 1) return;
    auto& m = rcSecao->model();
    m.setDataColor(views::cores::Vermelho);
    m.moveTo(pts[0].first, pts[0].second);
    for (size_t i = 1; i < pts.size(); ++i) m.drawTo(pts[i].first, pts[i].second);
    // The scales take their ranges from the drawn points. grade then sets the grid spacing from
    // those ranges, and runs again after replot, reading the ranges afresh from the scales.
    m.fitToData();
    auto grade = [&] {
        rcSecao->scaleX().setGridDistance(
            h::espacamentoGrade(rcSecao->scaleX().rangeLow(), rcSecao->scaleX().rangeHigh()));
        rcSecao->scaleY().setGridDistance(
            h::espacamentoGrade(rcSecao->scaleY().rangeLow(), rcSecao->scaleY().rangeHigh()));
    };
    grade();
    rcSecao->replot();
    grade();
}

void TMostrarEstacoesHidro::btnImportarMedicoesClick() {
    auto it = lstMedidasHidro->currentItem();
    auto est = estacaoSelecionada();
    // Reports an error and imports nothing unless a group is current, a station is selected and a
    // file is open.
    if (!it || !est || !hidro_) {
        mostrarErro(this, QString::fromUtf8(h::kCaptionSelecioneGrupo),
                    QString::fromUtf8(h::kMsgSelecioneGrupo));
        return;
    }
    const auto& g = grupos_[static_cast<size_t>(lstMedidasHidro->indexOfTopLevelItem(it))];
    h::HidroHooks hooks;
    hooks.progress = progresso;
    const int64_t codigo = *est;
    // The code is captured by value. The import calls this hook with its plan, and the report
    // window's answer decides whether it writes.
    hooks.confirmaPlano = [this, codigo](const import::PlanoImportacao& p) {
        return confirmarPlano(this, p, QStringLiteral("Estação %1").arg(codigo));
    };
    h::ResultadoHidro r;
    {
        // The wait cursor covers only the import itself; the result box appears after the cursor's
        // scope ends.
        CursorEspera espera;
        r = h::importaMedicoes(app().dm, *hidro_, *est, g.situacao, g.consistencia, hooks);
    }
    if (r.cancelado) return;  // the report was refused: nothing written
    mostrarResultado(this, r);
}

void TMostrarEstacoesHidro::btnImportarSecaoClick() {
    auto it = lstPerfis->currentItem();
    auto est = estacaoSelecionada();
    if (!it || !est || !hidro_) return;
    // Taken by value, then passed to importaPerfil.
    const auto p = perfis_[it->data(0, Qt::UserRole).toULongLong()];
    h::HidroHooks hooks;
    hooks.progress = progresso;
    h::ResultadoHidro r;
    {
        CursorEspera espera;
        // The section import gets no confirmation hook, and its result is always shown.
        r = h::importaPerfil(app().dm, *hidro_, *est, p, hooks);
    }
    mostrarResultado(this, r);
}

// ------------------------------------------------------------------ commands

namespace {
void mostrarNavegador(const QString& arquivo, const std::function<void(int)>& progresso) {
    // A file that fails to open throws here, before the browser is touched.
    auto arq = std::make_shared<h::ArquivoHidro>(h::ArquivoHidro::abrir(ss(arquivo)));
    auto w = TMostrarEstacoesHidro::instance();
    w->abrir(std::move(arq));
    // The callback is set only for the run of exec and cleared afterwards. The command frame's
    // override cursor is lifted during exec and restored after it, so the caller's cursor state
    // comes back balanced.
    w->progresso = progresso;
    QApplication::restoreOverrideCursor();  // the frame's wait cursor: not over the browser
    w->exec();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    w->progresso = nullptr;
}

// Turns "Name|pattern" into "Name (pattern)", splitting at the first '|'. For example,
// "Hidro|*.mdb" becomes "Hidro (*.mdb)". Text without '|' is returned unchanged.
QString filtroDialogo(const char* filtro) {
    QString f = QString::fromUtf8(filtro);
    int bar = f.indexOf('|');
    if (bar < 0) return f;
    return f.left(bar) + " (" + f.mid(bar + 1) + ")";
}
} // namespace

// Both MDB commands open the same browser; the user picks measurements or a section inside it.
void ImportaDadosMDB(const QString& arquivo, const std::function<void(int)>& progresso) {
    mostrarNavegador(arquivo, progresso);
}

void ImportaDadosSecaoMDB(const QString& arquivo, const std::function<void(int)>& progresso) {
    mostrarNavegador(arquivo, progresso);
}

// Lifts the frame's wait cursor only while the result message is shown, then sets it back.
void ImportaDadosRio(QWidget* parent, const QString& arquivo) {
    auto r = h::ImportaDadosRio(app().dm, ss(arquivo));
    QApplication::restoreOverrideCursor();
    mostrarMensagem(parent, qs(r.caption), qs(r.mensagem));
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void conectarComandosHidro(TInicial* w) {
    // Enables the three menu actions. Each trigger builds its own ComandoImportacao and hands it
    // to executarImportacao through comando. cmd.depois is dadosAlterados for all three.
    for (QAction* a : {w->Hidromdb1, w->Hidromdb2, w->TabeladeriosHidro1}) a->setEnabled(true);
    QObject::connect(w->Hidromdb1, &QAction::triggered, w, [w] {
        ComandoImportacao cmd;
        cmd.tituloDialogo = QString::fromUtf8(h::kTituloMedicoes);
        cmd.filtro = filtroDialogo(h::kFiltroMedicoes);
        cmd.caption = QStringLiteral("Resumo de medições (.MDB)");
        cmd.importar = ImportaDadosMDB;
        cmd.depois = [w] { w->dadosAlterados(); };
        comando(w, [w, cmd] { w->executarImportacao(cmd); });
    });
    QObject::connect(w->Hidromdb2, &QAction::triggered, w, [w] {
        ComandoImportacao cmd;
        cmd.tituloDialogo = QString::fromUtf8(h::kTituloSecao);
        cmd.filtro = filtroDialogo(h::kFiltroSecao);
        cmd.caption = QStringLiteral("Seção transversal (.MDB)");
        cmd.importar = ImportaDadosSecaoMDB;
        cmd.depois = [w] { w->dadosAlterados(); };
        comando(w, [w, cmd] { w->executarImportacao(cmd); });
    });
    QObject::connect(w->TabeladeriosHidro1, &QAction::triggered, w, [w] {
        ComandoImportacao cmd;
        cmd.tituloDialogo = QString::fromUtf8(h::kTituloRios);
        cmd.filtro = filtroDialogo(h::kFiltroRios);
        // The river import has no progress, so the callback argument is ignored.
        cmd.importar = [w](const QString& arquivo, const std::function<void(int)>&) {
            ImportaDadosRio(w, arquivo);
        };
        cmd.depois = [w] { w->dadosAlterados(); }; // river names in the list
        comando(w, [w, cmd] { w->executarImportacao(cmd); });
    });
}

} // namespace tarvo::ui

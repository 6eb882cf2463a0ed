/*
 * Lists the stations of qu_estacao1 in a sortable tree, one row per station with code,
 * description, river, counts, id and profile. In the docked list a click loads the station through
 * posicionarEstacao and emits estacaoClicada, and a double click emits estacaoDuploClique.
 * escolher runs a separate picker with apenasSeleciona set, where a click only selects and Ok or a
 * double click confirms. After a confirmed pick, the docked list reloads and selects the picked
 * station. FormShow and colunasBanco set captions and widths; a width of 0 hides a column.
 */
#include "ui/entry/TSelecionarEstacao.h"

#include <QPointer>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "entry/cadastro.h"
#include "ui/entry/EntradaComum.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Colunas.h"
#include "ui/shell/Espera.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {
// Column indexes; cId holds IdEstacao as text, and idSelecionado, selecionar and the clicks read
// the id back from it.
enum Col { cCodigo, cDescricao, cRio, cMed, cSecao, cId, cPerfil, cCount };

// The two list pictures: station without and with a cross-section.
QIcon iconeEstacao(bool comSecao) {
    // Drawn at run time on a transparent 16x16 pixmap: a blue disc with a white polyline when the
    // station has a section, a grey disc otherwise.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkBlue, 1.5));
    p.setBrush(comSecao ? QColor(40, 120, 200) : QColor(230, 230, 230));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    if (comSecao) {
        p.setPen(QPen(Qt::white, 1.5));
        p.drawPolyline(QPolygonF({QPointF(4, 6), QPointF(7, 11), QPointF(9, 11), QPointF(12, 6)}));
    }
    return QIcon(pm);
}

// Sorts numeric columns by number.
class EstacaoItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& o) const override {
        int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (c == cDescricao || c == cRio) return text(c) < o.text(c);
        return text(c).toDouble() < o.text(c).toDouble();
    }
};
} // namespace

// One list at a time: a deleted list is rebuilt on the next call.
TSelecionarEstacao* TSelecionarEstacao::instance() {
    static QPointer<TSelecionarEstacao> w;
    if (!w) w = new TSelecionarEstacao;
    return w;
}

TSelecionarEstacao::TSelecionarEstacao(QWidget* parent) : QDialog(parent) {
    setObjectName("SelecionarEstacao");
    setWindowTitle(QStringLiteral("Seleção de estação"));
    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lblEscolha = new QLabel(QStringLiteral("Escolha a estação:"), this);
    lblEscolha->setObjectName("lblEscolha");
    lblEscolha->hide();
    lay->addWidget(lblEscolha);
    lstEstacao = new QTreeWidget(this);
    lstEstacao->setObjectName("lstEstacao");
    lstEstacao->setColumnCount(cCount);
    lstEstacao->setRootIsDecorated(false);
    lstEstacao->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstEstacao->setSelectionMode(QAbstractItemView::SingleSelection);
    lstEstacao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstEstacao->setSortingEnabled(true);
    lstEstacao->setIconSize(QSize(16, 16));
    lstEstacao->header()->setSectionsClickable(true);
    lstEstacao->header()->setStretchLastSection(false);
    lay->addWidget(lstEstacao);
    bo_Ok = new QPushButton(QStringLiteral("   &Ok"), this);
    bo_Ok->setObjectName("bo_Ok");
    bo_Ok->setDefault(true);
    bo_Ok->hide();
    lay->addWidget(bo_Ok, 0, Qt::AlignRight);
    connect(lstEstacao, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it, int) { comando(this, [this, it] { lstEstacaoClick(it); }); });
    // In a selection-only list the double click does nothing here; escolher connects its own
    // handler.
    connect(lstEstacao, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* it, int) {
        comando(this, [this, it] {
            if (!apenasSeleciona && it) emit estacaoDuploClique(it->text(cId).toLongLong());
        });
    });
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    // A new list starts with the main window's columns.
    FormShow();
}

void TSelecionarEstacao::aplicarLarguras(const int* widths) {
    // widths must hold cCount entries; 0 hides the column, and any other value sets its width.
    // FormShow's {80, 154, 146, 0, 0, 0, 0} shows only code, description and river.
    for (int c = 0; c < cCount; ++c) {
        lstEstacao->setColumnHidden(c, widths[c] == 0);
        if (widths[c]) lstEstacao->setColumnWidth(c, widths[c]);
    }
    // long national codes are not cut: the columns grow to show them whole
    ajustarColunas(lstEstacao);
}

void TSelecionarEstacao::FormShow() {
    const int widths[cCount] = {80, 154, 146, 0, 0, 0, 0};
    lstEstacao->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                 QStringLiteral("Rio"), QStringLiteral("#Med"),
                                 QStringLiteral("Código"), QStringLiteral("Código"),
                                 QStringLiteral("Perfil")});
    aplicarLarguras(widths);
}

void TSelecionarEstacao::colunasBanco() {
    const int widths[cCount] = {80, 154, 146, 40, 0, 0, 28};
    lstEstacao->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição"),
                                 QStringLiteral("Rio"), QStringLiteral("#Med"),
                                 QStringLiteral("#P"), QStringLiteral("Código"),
                                 QStringLiteral("Perfil")});
    aplicarLarguras(widths);
}

void TSelecionarEstacao::reabrir() {
    // The selected id is kept across the rebuild and selected again at the end; with the database
    // closed the list stays empty.
    std::optional<int64_t> sel = idSelecionado();
    lstEstacao->clear();
    linhas_.clear();
    if (!app().dm.isOpen()) return;
    linhas_ = app().dm.qu_estacao1();
    // Sorting is off while rows are added, so the tree does not re-sort on every insert;
    // afterwards the rows are sorted by code, ascending.
    lstEstacao->setSortingEnabled(false);
    for (auto& r : linhas_) {
        auto it = new EstacaoItem(lstEstacao);
        it->setText(cCodigo, QString::number(r.Codigo));
        it->setText(cDescricao, qs(r.Descricao));
        // A station with no river shows kRioIndefinido.
        it->setText(cRio, r.Rio ? qs(r.nome) : QString::fromUtf8(entry::kRioIndefinido));
        it->setText(cMed, QString::number(r.total_medida));
        it->setText(cSecao, QString::number(r.total_secao));
        it->setText(cId, QString::number(r.IdEstacao));
        it->setText(cPerfil, r.perfil ? QString::number(*r.perfil, 'f', 0) : QString());
        // The filled icon marks a station whose total_secao is nonzero.
        it->setIcon(cCodigo, iconeEstacao(r.total_secao != 0));
        it->setData(cCodigo, Qt::UserRole, static_cast<qlonglong>(r.IdEstacao));
    }
    lstEstacao->setSortingEnabled(true);
    lstEstacao->sortByColumn(cCodigo, Qt::AscendingOrder);
    ajustarColunas(lstEstacao);
    if (sel) selecionar(*sel);
}

std::optional<int64_t> TSelecionarEstacao::idSelecionado() const {
    auto it = lstEstacao->currentItem();
    // A row that is current but deselected counts as no selection.
    if (!it || !it->isSelected()) return std::nullopt;
    return it->text(cId).toLongLong();
}

std::optional<db::EstacaoLista> TSelecionarEstacao::linhaSelecionada() const {
    auto id = idSelecionado();
    if (!id) return std::nullopt;
    // Searches linhas_ for the selected id; a row that is no longer there gives nothing.
    for (auto& r : linhas_)
        if (r.IdEstacao == *id) return r;
    return std::nullopt;
}

bool TSelecionarEstacao::selecionar(int64_t idEstacao) {
    // Compares the id in column cId and selects the first match; calling this does not emit
    // estacaoClicada.
    for (int i = 0; i < lstEstacao->topLevelItemCount(); ++i) {
        auto it = lstEstacao->topLevelItem(i);
        if (it->text(cId).toLongLong() == idEstacao) {
            lstEstacao->setCurrentItem(it);
            it->setSelected(true);
            return true;
        }
    }
    return false;
}

void TSelecionarEstacao::lstEstacaoClick(QTreeWidgetItem* item) {
    // A selection-only list returns before the wait window is shown.
    if (apenasSeleciona) return;
    auto aguarde = TfrmAguarde::instance();
    aguarde->mostrar();
    // the wait window goes whatever the loading does
    struct Fechar {
        // The destructor hides the wait window on every return below, early ones included.
        TfrmAguarde* w;
        ~Fechar() { w->hide(); }
    } fechar{aguarde};
    if (!item || !item->isSelected()) return;
    int64_t id = item->text(cId).toLongLong();
    // Example: clicking the station already loaded gives mudou false, skips posicionarEstacao and
    // still emits estacaoClicada.
    bool mudou = !ultimaLinha_ || *ultimaLinha_ != id;
    // a station deleted meanwhile is not opened
    if (mudou && !posicionarEstacao(id)) return;
    emit estacaoClicada(id, mudou);
    ultimaLinha_ = id; // remembered once loaded: a failed load is retried on the next click
}

void TSelecionarEstacao::bo_OkClick() {
    // Ok closes the picker only when the selected row is still in linhas_; otherwise the dialog
    // stays open.
    if (linhaSelecionada()) {
        confirmado = true;
        accept();
    }
}

bool TSelecionarEstacao::escolher(QWidget* parent) {
    // a separate picker so the docked list stays where it is
    TSelecionarEstacao picker(parent);
    // The picker lives on the stack for this call, as a fixed-size dialog with its label, Ok
    // button and margins shown.
    picker.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    picker.bo_Ok->show();
    picker.lblEscolha->show();
    picker.layout()->setContentsMargins(8, 8, 8, 8);
    picker.apenasSeleciona = true;
    connect(picker.lstEstacao, &QTreeWidget::itemDoubleClicked, &picker,
            [p = &picker] { comando(p, [p] { p->bo_OkClick(); }); });
    picker.colunasBanco();
    picker.reabrir();
    // Reset before exec, so only this run's Ok counts.
    picker.confirmado = false;
    picker.resize(520, 420);
    picker.exec();
    if (picker.confirmado) {
        if (auto id = picker.idSelecionado()) {
            // This list is reloaded before selecting, so a station added meanwhile has its row.
            reabrir();
            selecionar(*id);
        }
    }
    return picker.confirmado;
}

} // namespace tarvo::ui

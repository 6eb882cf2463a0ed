/*
 * Edits the caller's list of exclusion criteria in place. A combo picks the criterion type, and a
 * stacked widget shows that type's pair of bound inputs: dates, decimal values or measurement
 * numbers. A table mirrors the list. Adding, deleting and clearing change the referenced vector
 * first and then rebuild the table with preencherGrade. Sorting works the other way: the sorted
 * rows are read back into the vector with lerGrade, so the vector always follows the table's row
 * order. Each row keeps its type and raw bounds in item data roles, so the read-back never parses
 * the displayed text.
 */
#include "ui/fitting/TCriterioExclusao.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/numtext.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {
// The grid keeps each row's type and stored bounds with the row, so sorting
// the grid by a column keeps every criterion whole.
constexpr int kTipoRole = Qt::UserRole;
// Holds the bound as stored, while the cell text shows it formatted; lerGrade reads this role,
// never the cell text.
constexpr int kValorRole = Qt::UserRole + 1;

// These indices must match the order in which the constructor adds the three pages through par:
// dates, values, numbers.
enum Pagina { PagDatas = 0, PagValores = 1, PagNumeros = 2 };

// The period type maps to the date inputs and the measurement-number type to the spin boxes; any
// other type (stage, discharge, area, velocity) uses the decimal inputs.
int paginaDoTipo(int tipo) {
    if (tipo == fitting::ExclPeriodo) return PagDatas;
    if (tipo == fitting::ExclMedicoes) return PagNumeros;
    return PagValores;
}

// Bounds shown in the grid: dates as typed, numbers with the screen's separator.
QString textoLimite(int tipo, const std::string& v) {
    if (tipo == fitting::ExclPeriodo) return qs(v);
    // Measurement numbers show with 0 decimals and other values with 2, e.g. a stored "3.5" shows
    // as 3.50 in the screen's separator; a bound that does not parse is shown exactly as stored.
    if (auto n = parseNumber(v)) return fmtNumber(*n, tipo == fitting::ExclMedicoes ? 0 : 2);
    return qs(v);
}
} // namespace

TCriterioExclusao::TCriterioExclusao(std::vector<fitting::CriterioExclusao>& criterios,
                                     QWidget* parent)
    : QDialog(parent), criterios_(criterios) {
    setObjectName("CriterioExclusao");
    setWindowTitle(QStringLiteral("Definir critérios para excluir pontos"));
    auto lay = new QVBoxLayout(this);

    auto topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Define"), this));
    cbDefineCriterio = new QComboBox(this);
    cbDefineCriterio->setObjectName("cbDefineCriterio");
    // Items are added in type order because FormShow and Button1Click use a combo index directly
    // as the criterion type.
    for (int t = fitting::ExclPeriodo; t <= fitting::ExclVelocidade; ++t)
        cbDefineCriterio->addItem(QString::fromUtf8(fitting::NomeTipoExclusao(t)));
    topo->addWidget(cbDefineCriterio, 1);
    lay->addLayout(topo);

    paginas = new QStackedWidget(this);
    // Builds one "De"/"Até" page around the two given inputs and appends it to the stack, so the
    // three calls below fix the page indices that Pagina names.
    auto par = [this](QWidget* a, QWidget* b) {
        auto w = new QWidget(paginas);
        auto g = new QGridLayout(w);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(new QLabel(QStringLiteral("De"), w), 0, 0);
        g->addWidget(a, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Até"), w), 1, 0);
        g->addWidget(b, 1, 1);
        paginas->addWidget(w);
    };
    edData1 = new QLineEdit(this);
    edData1->setObjectName("edData1");
    edData1->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    edData2 = new QLineEdit(this);
    edData2->setObjectName("edData2");
    edData2->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    par(edData1, edData2);
    edValor1 = new QLineEdit(this);
    edValor1->setObjectName("edValor1");
    edValor2 = new QLineEdit(this);
    edValor2->setObjectName("edValor2");
    par(edValor1, edValor2);
    seNumero1 = new QSpinBox(this);
    seNumero1->setObjectName("seNumero1");
    seNumero2 = new QSpinBox(this);
    seNumero2->setObjectName("seNumero2");
    // Widens the spin boxes' default range so measurement numbers up to 99999999 can be typed.
    for (auto s : {seNumero1, seNumero2}) s->setRange(0, 99999999);
    par(seNumero1, seNumero2);
    lay->addWidget(paginas);

    grCriterio = new QTableWidget(1, 3, this);
    grCriterio->setObjectName("grCriterio");
    grCriterio->setHorizontalHeaderLabels(
        {QStringLiteral("Critério"), QStringLiteral("Limite inferior"), QStringLiteral("Limite superior")});
    grCriterio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grCriterio->setSelectionBehavior(QAbstractItemView::SelectRows);
    grCriterio->setSelectionMode(QAbstractItemView::SingleSelection);
    grCriterio->horizontalHeader()->setStretchLastSection(true);
    grCriterio->verticalHeader()->hide();
    grCriterio->setMinimumHeight(140);
    lay->addWidget(grCriterio, 1);

    auto botoes = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&Insere critério"), this);
    Button1->setObjectName("Button1");
    Button2 = new QPushButton(QStringLiteral("&Deleta critério"), this);
    Button2->setObjectName("Button2");
    Button3 = new QPushButton(QStringLiteral("&I&nicializa critérios"), this);
    Button3->setObjectName("Button3");
    bo_Fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    bo_Fechar->setObjectName("bo_Fechar");
    for (auto b : {Button1, Button2, Button3, bo_Fechar}) botoes->addWidget(b);
    lay->addLayout(botoes);

    connect(cbDefineCriterio, &QComboBox::currentIndexChanged, this,
            &TCriterioExclusao::cbDefineCriterioChange);
    // Each handler runs inside comando; Button1Click's true/false result is not used here.
    connect(Button1, &QPushButton::clicked, this, [this] { comando(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { comando(this, [this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { comando(this, [this] { Button3Click(); }); });
    connect(bo_Fechar, &QPushButton::clicked, this, &QDialog::accept);
    // sorting by a column header reorders the rows, each with its own type
    grCriterio->horizontalHeader()->setSectionsClickable(true);
    // With fewer than two criteria there is nothing to reorder. Otherwise the table is sorted by
    // the clicked column and lerGrade then rewrites the vector in the new row order, which is what
    // keeps row index and vector index equal for Button2Click.
    connect(grCriterio->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (criterios_.size() < 2) return;
        grCriterio->sortItems(col);
        comando(this, [this] { lerGrade(); });
    });
    resize(480, 360);
    FormShow();
}

void TCriterioExclusao::FormShow() {
    cbDefineCriterio->setCurrentIndex(fitting::ExclPeriodo);
    // Called directly because setCurrentIndex emits no change signal when the index is already the
    // period type, and the page must still be set.
    cbDefineCriterioChange(fitting::ExclPeriodo);
    // Every type is reset, so the shared value page is reset once per type that uses it.
    for (int t = fitting::ExclPeriodo; t <= fitting::ExclVelocidade; ++t) limparEntradas(t);
    preencherGrade();
}

void TCriterioExclusao::cbDefineCriterioChange(int tipo) {
    // currentIndexChanged reports -1 when the combo has no current item; the page is then left as
    // it is.
    if (tipo < 0) return;
    paginas->setCurrentIndex(paginaDoTipo(tipo));
}

void TCriterioExclusao::limparEntradas(int tipo) {
    switch (paginaDoTipo(tipo)) {
    case PagDatas:
        edData1->clear();
        edData2->clear();
        break;
    case PagValores:
        // Value inputs are reset to a formatted zero rather than emptied, unlike the date inputs.
        edValor1->setText(fmtNumber(0, 2));
        edValor2->setText(fmtNumber(0, 2));
        break;
    default:
        seNumero1->setValue(0);
        seNumero2->setValue(0);
    }
}

void TCriterioExclusao::preencherGrade() {
    // Turning sorting off keeps the rows in vector order while setItem fills them.
    grCriterio->setSortingEnabled(false);
    grCriterio->clearContents();
    // At least one row is kept so an empty list still shows a blank row; lerGrade skips that row
    // because it has no type role.
    grCriterio->setRowCount(std::max<int>(1, numCriterios()));
    for (int i = 0; i < numCriterios(); ++i) {
        const auto& c = criterios_[i];
        auto tipo = new QTableWidgetItem(QString::fromUtf8(fitting::NomeTipoExclusao(c.Tipo)));
        tipo->setData(kTipoRole, c.Tipo);
        auto inf = new QTableWidgetItem(textoLimite(c.Tipo, c.Inferior));
        inf->setData(kValorRole, qs(c.Inferior));
        auto sup = new QTableWidgetItem(textoLimite(c.Tipo, c.Superior));
        sup->setData(kValorRole, qs(c.Superior));
        grCriterio->setItem(i, 0, tipo);
        grCriterio->setItem(i, 1, inf);
        grCriterio->setItem(i, 2, sup);
    }
}

// Rebuilds the whole vector from the table, top to bottom, and skips any row whose first cell is
// missing or lacks a type role.
void TCriterioExclusao::lerGrade() {
    std::vector<fitting::CriterioExclusao> lidos;
    for (int r = 0; r < grCriterio->rowCount(); ++r) {
        auto t = grCriterio->item(r, 0);
        if (!t || !t->data(kTipoRole).isValid()) continue;
        fitting::CriterioExclusao c;
        c.Tipo = t->data(kTipoRole).toInt();
        c.Inferior = ss(grCriterio->item(r, 1)->data(kValorRole).toString());
        c.Superior = ss(grCriterio->item(r, 2)->data(kValorRole).toString());
        lidos.push_back(c);
    }
    criterios_ = lidos;
}

bool TCriterioExclusao::Button1Click() {
    // The type is the combo index, which relies on the items having been added in type order.
    int tipo = cbDefineCriterio->currentIndex();
    fitting::CriterioExclusao c;
    c.Tipo = tipo;
    switch (paginaDoTipo(tipo)) {
    case PagDatas: {
        // Both dates must parse; the first one that fails gets the focus, and nothing is added.
        for (QLineEdit* e : {edData1, edData2}) {
            if (!parseUiDate(e->text())) {
                mostrarErro(this, QStringLiteral("Erro"), QStringLiteral("Data inválida!"));
                e->setFocus();
                return false;
            }
        }
        // Dates are stored as typed, only trimmed.
        c.Inferior = ss(edData1->text().trimmed());
        c.Superior = ss(edData2->text().trimmed());
        break;
    }
    case PagValores: {
        for (QLineEdit* e : {edValor1, edValor2}) {
            if (!parseUiNumber(e->text())) {
                mostrarErro(this, QStringLiteral("Erro"),
                            mensagemNumeroInvalido(
                                e->text(),
                                QStringLiteral("'%1' não é um valor numérico válido").arg(e->text())));
                e->setFocus();
                return false;
            }
        }
        // Values are stored as fixed text with two decimals, whatever decimal form was typed.
        c.Inferior = fixed(*parseUiNumber(edValor1->text()), 2);
        c.Superior = fixed(*parseUiNumber(edValor2->text()), 2);
        break;
    }
    default:
        // Spin-box values are stored as plain integer text, e.g. 12 becomes "12".
        c.Inferior = std::to_string(seNumero1->value());
        c.Superior = std::to_string(seNumero2->value());
    }
    // The engine checks the converted criterion; any non-empty message refuses it and leaves the
    // inputs as typed.
    auto problema = fitting::ValidarCriterioExclusao(c);
    if (!problema.empty()) {
        mostrarErro(this, QStringLiteral("Erro"), qs(problema));
        return false;
    }
    // Appended at the end, so it becomes the table's last row after the rebuild.
    criterios_.push_back(c);
    preencherGrade();
    limparEntradas(tipo);
    return true;
}

void TCriterioExclusao::Button2Click() {
    // With an empty list this returns at once, without asking for confirmation.
    if (numCriterios() == 0) return;
    if (!confirmar(this, QString(), QStringLiteral("O critério será removido. Continua?"))) return;
    // With no row selected, the first criterion is removed.
    int linha = grCriterio->currentRow();
    if (linha < 0 || linha >= numCriterios()) linha = 0;
    criterios_.erase(criterios_.begin() + linha);
    preencherGrade();
}

void TCriterioExclusao::Button3Click() {
    if (!confirmar(this, QString(), QStringLiteral("Todos os critérios serão removidos. Continua?")))
        return;
    limpar();
}

// Clears without confirmation; Button3Click asks before calling it.
void TCriterioExclusao::limpar() {
    criterios_.clear();
    preencherGrade();
}

} // namespace tarvo::ui

/*
 * Maintains the default curve settings for each segment, as held by the application's data module.
 * A list window shows each stored default with its segment, colour swatch and algorithm
 * description, and a small edit dialog inserts or changes one. The list reloads from app().dm each
 * time the window is shown and after every insert, change or delete. The edit dialog is created
 * once and reused: preparar sets it up before each exec, and Ok saves through salvarCurvaDefault.
 */
#include "ui/fitting/TfrmDefaultCurvas.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "db/datamodule.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Cores.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

// ---------------------------------------------------------------- edit dialog

TfrmDadosDefaultCurva::TfrmDadosDefaultCurva(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDadosDefaultCurva");
    setWindowTitle(QStringLiteral("Valores default de curvas"));
    auto form = new QFormLayout(this);
    edtTrecho = new QSpinBox(this);
    edtTrecho->setObjectName("edtTrecho");
    edtTrecho->setRange(0, 9999);
    form->addRow(QStringLiteral("Trecho"), edtTrecho);
    edtCor = new QLineEdit(this);
    edtCor->setObjectName("edtCor");
    edtCor->setReadOnly(true);
    // A click on the read-only colour field opens the colour chooser instead of editing the field.
    edtCor->installEventFilter(this);
    form->addRow(QStringLiteral("Cor da curva"), edtCor);
    cboAlgoritmo = new QComboBox(this);
    cboAlgoritmo->setObjectName("cboAlgoritmo");
    cboAlgoritmo->addItems({QStringLiteral("Potencial (QELM)"), QStringLiteral("Polinomial")});
    form->addRow(QStringLiteral("Algoritmo"), cboAlgoritmo);
    edtParm = new QLineEdit(this);
    edtParm->setObjectName("edtParm");
    // The validator lets only whole numbers in this range be typed.
    edtParm->setValidator(new QIntValidator(-999999, 999999, edtParm));
    lblParm = new QLabel(QStringLiteral("Parâmetro"), this);
    form->addRow(lblParm, edtParm);
    bo_Ok = new QPushButton(QStringLiteral("Ok"), this);
    bo_Ok->setObjectName("bo_Ok");
    bo_Ok->setDefault(true);
    form->addRow(bo_Ok);
    connect(cboAlgoritmo, &QComboBox::currentIndexChanged, this, [this] { atualizarRotulo(); });
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
}

void TfrmDadosDefaultCurva::preparar(const db::CurvaDefault& c, bool novo) {
    edtTrecho->setValue(static_cast<int>(c.Trecho));
    // The segment number can be edited only for a new entry; an existing entry keeps its key.
    edtTrecho->setEnabled(novo);
    cor = c.Cor;
    int alg = static_cast<int>(c.Algoritmo);
    // A new entry starts with no algorithm chosen (-1). Stored code 1 selects the first item, and
    // any other code selects the second.
    cboAlgoritmo->setCurrentIndex(novo ? -1 : (alg == 1 ? 0 : 1));
    // The parameter is shown truncated to an integer, e.g. 12.7 shows as "12".
    edtParm->setText(QString::number(static_cast<long long>(std::trunc(c.Parm))));
    gravado = false;
    pintarCor();
    atualizarRotulo();
}

// The label follows the chosen algorithm: h0 in cm for the power law, degree for the polynomial,
// and a generic label when none is chosen.
void TfrmDadosDefaultCurva::atualizarRotulo() {
    switch (cboAlgoritmo->currentIndex()) {
    case 0: lblParm->setText(QStringLiteral("h0 (cm)")); break;
    case 1: lblParm->setText(QStringLiteral("Grau")); break;
    default: lblParm->setText(QStringLiteral("Parâmetro"));
    }
}

void TfrmDadosDefaultCurva::pintarCor() {
    QPalette p = edtCor->palette();
    p.setColor(QPalette::Base, corDeValor(cor));
    edtCor->setPalette(p);
}

bool TfrmDadosDefaultCurva::eventFilter(QObject* o, QEvent* e) {
    // Returning true consumes the press after the chooser has run.
    if (o == edtCor && e->type() == QEvent::MouseButtonPress) {
        escolherCor();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TfrmDadosDefaultCurva::escolherCor() {
    QColor c = QColorDialog::getColor(corDeValor(cor), this);
    // A cancelled chooser returns an invalid colour, and the current colour is kept.
    if (!c.isValid()) return;
    cor = valorDeCor(c);
    pintarCor();
}

void TfrmDadosDefaultCurva::bo_OkClick() {
    // Index -1 gives code 0, index 0 gives 1 and index 1 gives 2, matching the mapping in
    // preparar; validarCurvaDefault judges the code.
    int alg = cboAlgoritmo->currentIndex() + 1; // 0 = none chosen
    // An error is shown only when the text fails to parse and mensagemNumeroInvalido also returns
    // a message for it; otherwise an unparsed text counts as 0 below.
    if (!parseUiNumber(edtParm->text()) && !mensagemNumeroInvalido(edtParm->text(), {}).isEmpty()) {
        mostrarErro(this, QStringLiteral("Erro"), mensagemNumeroInvalido(edtParm->text(), {}));
        return;
    }
    double parm = parseUiNumber(edtParm->text()).value_or(0);
    auto problema = db::validarCurvaDefault(alg, parm);
    if (!problema.empty()) {
        mostrarErro(this, QStringLiteral("Erro"), qs(problema));
        return;
    }
    db::CurvaDefault c;
    c.Trecho = edtTrecho->value();
    c.Cor = cor;
    c.Algoritmo = alg;
    c.Parm = parm;
    // If comando reports failure, the dialog stays open and gravado stays false.
    if (!comando(this, [&] { app().dm.salvarCurvaDefault(c); })) return;
    gravado = true;
    accept();
}

// ---------------------------------------------------------------- list window

TfrmDefaultCurvas::TfrmDefaultCurvas(QWidget* parent) : QDialog(parent) {
    setObjectName("frmDefaultCurvas");
    setWindowTitle(QStringLiteral("Configuração de default de curvas"));
    auto lay = new QVBoxLayout(this);
    lstTrechos = new QTreeWidget(this);
    lstTrechos->setObjectName("lstTrechos");
    lstTrechos->setRootIsDecorated(false);
    lstTrechos->setHeaderLabels({QStringLiteral("Trecho"), QStringLiteral("Algoritmo e parâmetro")});
    lstTrechos->setColumnWidth(0, 50);
    lstTrechos->setColumnWidth(1, 176);
    lstTrechos->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(lstTrechos);
    resize(280, 300);
    // A single edit dialog is kept as a child and reused for both insert and change.
    dados = new TfrmDadosDefaultCurva(this);

    connect(lstTrechos, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu m(this);
        m.addAction(QStringLiteral("&Inserir trecho"), this, [this] { comando(this, [this] { Inserirtrecho1Click(); }); });
        m.addAction(QStringLiteral("Alterar trecho"), this, [this] { comando(this, [this] { Alterartrecho1Click(); }); });
        m.addAction(QStringLiteral("Deletar trecho"), this, [this] { comando(this, [this] { Deletartrecho1Click(); }); });
        m.exec(lstTrechos->viewport()->mapToGlobal(p));
    });
    connect(lstTrechos, &QTreeWidget::itemDoubleClicked, this, [this] { comando(this, [this] { Alterartrecho1Click(); }); });
}

void TfrmDefaultCurvas::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Reloads on every show, so edits made elsewhere appear when the window reopens.
    comando(this, [this] { reabrir(); });
}

void TfrmDefaultCurvas::reabrir() {
    lstTrechos->clear();
    for (auto& c : app().dm.curvasDefault()) {
        auto it = new QTreeWidgetItem(lstTrechos);
        // The segment is shown without decimals, and its stored value is kept in UserRole as the
        // key for later lookups.
        it->setText(0, QString::number(c.Trecho, 'f', 0));
        it->setIcon(0, amostraDeCor(corDeValor(c.Cor)));
        it->setText(1, qs(db::descricao_algoritmo(c.Algoritmo, c.Parm)));
        it->setData(0, Qt::UserRole, c.Trecho);
    }
}

void TfrmDefaultCurvas::Inserirtrecho1Click() {
    db::CurvaDefault c;
    c.Trecho = 0;
    c.Cor = 16777215; // white until a colour is chosen
    c.Algoritmo = 0;
    c.Parm = 0;
    dados->preparar(c, true);
    dados->exec();
    // The list is reloaded after the dialog closes, whether or not anything was saved.
    comando(this, [this] { reabrir(); });
}

void TfrmDefaultCurvas::Alterartrecho1Click() {
    auto it = lstTrechos->currentItem();
    if (!it) return;
    // The row's stored segment number is the lookup key; if no entry matches, nothing happens.
    auto c = app().dm.curvaDefault(it->data(0, Qt::UserRole).toDouble());
    if (!c) return;
    dados->preparar(*c, false);
    dados->exec();
    comando(this, [this] { reabrir(); });
}

void TfrmDefaultCurvas::Deletartrecho1Click() {
    auto it = lstTrechos->currentItem();
    if (!it) return;
    if (!confirmar(this, QStringLiteral("Confirmar"),
                   QStringLiteral("Confirma remoção de valores default para trecho?")))
        return;
    // The segment is read before the lambda, which captures it by reference; the delete and the
    // reload run inside a single comando.
    double trecho = it->data(0, Qt::UserRole).toDouble();
    comando(this, [&] {
        app().dm.deleteCurvaDefault(trecho);
        reabrir();
    });
}

} // namespace tarvo::ui

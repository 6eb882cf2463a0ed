/*
 * A modal dialog asks for the code of a new station and confirms it only when the text parses as a
 * code and no stored station already uses it. pedir resets the result and the field to "0", runs
 * the dialog with exec and returns confirmado. bo_OkClick checks the text with
 * entry::lerCodigoEstacao, then with the data module's lookup by code, and only then sets codigo
 * and confirmado before accepting. reject puts the field and the flag back. One shared dialog is
 * reached through instance().
 */
#include "ui/entry/TDigitarCodigoEstacao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "entry/digitacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

TDigitarCodigoEstacao* TDigitarCodigoEstacao::instance() {
    // The QPointer turns null once the dialog is deleted, so the next call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<TDigitarCodigoEstacao> w;
    if (!w) w = new TDigitarCodigoEstacao;
    return w;
}

TDigitarCodigoEstacao::TDigitarCodigoEstacao(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarCodigoEstacao");
    setWindowTitle(QStringLiteral("Nova estação"));
    auto lay = new QVBoxLayout(this);
    auto linha = new QHBoxLayout;
    auto lbl = new QLabel(QStringLiteral("Código"), this);
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName("edCodigo");
    edCodigo->setAlignment(Qt::AlignRight);
    edCodigo->setMaxLength(11);
    lbl->setBuddy(edCodigo);
    linha->addWidget(lbl);
    linha->addWidget(edCodigo, 1);
    lay->addLayout(linha);
    std::tie(bo_Ok, bo_Cancela) =
        botoesOkCancela(this, lay, QStringLiteral("    &Ok"), QStringLiteral("&Cancela"));
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    connect(bo_Cancela, &QPushButton::clicked, this, &TDigitarCodigoEstacao::bo_CancelaClick);
    setFixedSize(260, 100);
}

void TDigitarCodigoEstacao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The field is selected on every showing so that typing replaces the "0" rather than appending
    // to it.
    edCodigo->setFocus();
    edCodigo->selectAll();
}

bool TDigitarCodigoEstacao::pedir() {
    // Both results are reset before exec, so a code confirmed on an earlier call is not reported
    // again when this showing is cancelled.
    confirmado = false;
    codigo = 0;
    edCodigo->setText(QStringLiteral("0"));
    exec();
    return confirmado;
}

void TDigitarCodigoEstacao::bo_OkClick() {
    auto c = entry::lerCodigoEstacao(ss(edCodigo->text()));
    // Text that does not parse leaves the dialog open with the field reselected; the message is
    // built from the text itself.
    if (!c) {
        mostrarErro(this, QStringLiteral("Erro"),
                    qs(entry::mensagemCodigoInvalido(ss(edCodigo->text()))));
        edCodigo->setFocus();
        edCodigo->selectAll();
        return;
    }
    // A code already stored is refused and the field goes back to "0", so confirming again without
    // typing cannot reuse it.
    if (app().dm.estacaoPorCodigo(*c)) {
        mostrarErro(this, QStringLiteral("Erro"),
                    QStringLiteral("Já existe estação com este código!!"));
        edCodigo->setText(QStringLiteral("0"));
        edCodigo->setFocus();
        edCodigo->selectAll();
        return;
    }
    // codigo is only ever set here, after both checks pass.
    codigo = *c;
    confirmado = true;
    accept();
}

void TDigitarCodigoEstacao::bo_CancelaClick() { reject(); }

// Escape and the Cancel button both end here, so the field is back to "0" and confirmado is false
// however the dialog is cancelled.
void TDigitarCodigoEstacao::reject() {
    edCodigo->setText(QStringLiteral("0"));
    confirmado = false;
    QDialog::reject();
}

} // namespace tarvo::ui

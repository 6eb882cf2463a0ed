/*
 * Converts a mandatory point (stage, discharge, weight) to and from a 23-character fixed-width
 * text, and provides the dialog that types one point. preparar fills the three inputs and clears
 * confirmado. bo_OkClick parses the inputs and checks the weight and the sizes that the
 * fixed-width text can hold. Only then does it store ponto and set confirmado before accepting.
 * Cancel rejects and leaves ponto untouched.
 */
#include "ui/fitting/TDigitarPontoObrigatorio.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "common/numtext.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {
// "0000000.00" in ten characters; a negative value keeps the width by giving
// one leading zero to its sign.
QString campo10(double v) {
    // Example: -3.5 gives digits "3.50", padded to width 9 as "000003.50", returned as
    // "-000003.50"; 12.25 gives "0000012.25".
    QString digits = QString::fromStdString(fixed(std::fabs(v), 2));
    int width = v < 0 ? 9 : 10;
    while (digits.size() < width) digits.prepend('0');
    return v < 0 ? "-" + digits : digits;
}
} // namespace

QString valorPontoObrigatorio(const PontoObrigatorio& p) {
    // The weight is zero-padded to three characters, e.g. 5 becomes "005", which makes the whole
    // text 23 characters.
    return campo10(p.cota) + campo10(p.vazao) + QString::number(p.peso).rightJustified(3, '0');
}

PontoObrigatorio lerPontoObrigatorio(const QString& valor) {
    PontoObrigatorio p;
    // A slice that is short, empty or not a number reads as 0.
    p.cota = parseNumber(valor.mid(0, 10).toStdString()).value_or(0);
    p.vazao = parseNumber(valor.mid(10, 10).toStdString()).value_or(0);
    p.peso = static_cast<int>(parseInteger(valor.mid(20, 3).toStdString()).value_or(0));
    return p;
}

TDigitarPontoObrigatorio::TDigitarPontoObrigatorio(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarPontoObrigatorio");
    setWindowTitle(QStringLiteral("Digitar ponto obrigatório"));
    auto form = new QFormLayout(this);
    edtCota = new QLineEdit(this);
    edtCota->setObjectName("edtCota");
    edtVazao = new QLineEdit(this);
    edtVazao->setObjectName("edtVazao");
    edtPeso = new QLineEdit(this);
    edtPeso->setObjectName("edtPeso");
    form->addRow(QStringLiteral("Cota"), edtCota);
    form->addRow(QStringLiteral("Vazão"), edtVazao);
    form->addRow(QStringLiteral("Peso"), edtPeso);
    auto row = new QHBoxLayout;
    auto ok = new QPushButton(QStringLiteral("     Ok"), this);
    ok->setObjectName("bo_Ok");
    ok->setDefault(true);
    auto cancela = new QPushButton(QStringLiteral("Cancela"), this);
    row->addWidget(ok);
    row->addWidget(cancela);
    form->addRow(row);
    connect(ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
}

void TDigitarPontoObrigatorio::preparar(const PontoObrigatorio& p) {
    // Stage and discharge are shown with zero decimals.
    edtCota->setText(fmtNumber(p.cota, 0));
    edtVazao->setText(fmtNumber(p.vazao, 0));
    edtPeso->setText(QString::number(p.peso));
    // Cleared so that a reused dialog that is then cancelled does not report the earlier
    // confirmation.
    confirmado = false;
}

void TDigitarPontoObrigatorio::bo_OkClick() {
    struct Campo {
        QLineEdit* e;
        const char* nome;
    } campos[] = {{edtCota, "Cota"}, {edtVazao, "Vazão"}, {edtPeso, "Peso"}};
    double v[3];
    // All three inputs go through the same number parser, weight included; the first one that
    // fails gets the focus.
    for (int i = 0; i < 3; ++i) {
        auto n = parseUiNumber(campos[i].e->text());
        if (!n) {
            mostrarErro(this, QStringLiteral("Erro"),
                        mensagemNumeroInvalido(
                            campos[i].e->text(),
                            QStringLiteral("Valor inválido no campo \"%1\": \"%2\".")
                                .arg(QString::fromUtf8(campos[i].nome), campos[i].e->text())));
            campos[i].e->setFocus();
            return;
        }
        v[i] = *n;
    }
    // A weight of 1 or less is refused with a plain message, and the dialog stays open.
    if (v[2] <= 1) {
        mostrarMensagem(this, QString(), QStringLiteral("Peso do ponto deve ser maior que 1!"));
        return;
    }
    // the fixed-width value text holds at most 7 digits before the point
    if (std::fabs(v[0]) >= 1e6 || std::fabs(v[1]) >= 1e7 || v[2] > 999) {
        mostrarErro(this, QStringLiteral("Erro"),
                    QStringLiteral("Valor grande demais: cota e vazão com até 7 dígitos inteiros, "
                                   "peso até 999."));
        return;
    }
    // The weight keeps only its integer part, e.g. 7.9 becomes 7.
    ponto = PontoObrigatorio{v[0], v[1], static_cast<int>(std::trunc(v[2]))};
    confirmado = true;
    accept();
}

} // namespace tarvo::ui

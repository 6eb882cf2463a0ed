/*
 * Builds the measurement panel as a 280-pixel-wide group box and fills or clears its fields from a
 * measurement. Six caption and field pairs sit in a grid of three rows and two column pairs, with
 * a row of navigation widgets underneath. Windows append their own buttons through botao or
 * adicionar, which insert before a trailing stretch so the buttons stay packed to the left.
 */
#include "ui/views/PainelMedicao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "common/numtext.h"
#include "ui/shell/AppContext.h"

namespace tarvo::ui {

namespace {

// A field of the panel: navy, underlined.
QLabel* campo(QWidget* parent, const char* nome, int largura) {
    auto l = new QLabel(parent);
    l->setObjectName(nome);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setStyleSheet("color: navy");
    l->setMinimumWidth(largura);
    return l;
}

// Gives empty text when the measurement has no value, so an absent area or velocity shows as a
// blank field.
QString opcional(const std::optional<double>& v, int decimais) {
    return v ? fmtNumber(*v, decimais) : QString();
}

} // namespace

PainelMedicao::PainelMedicao(QWidget* parent, int larguraCampo)
    : QGroupBox(QStringLiteral("Dados da medicao"), parent) {
    setFixedWidth(280);
    auto gd = new QGridLayout(this);
    gd->setContentsMargins(6, 2, 6, 2);
    gd->setVerticalSpacing(0);
    lbCota = campo(this, "lbCota", larguraCampo);
    lbVazao = campo(this, "lbVazao", larguraCampo);
    lbArea = campo(this, "lbArea", larguraCampo);
    lbVelocidade = campo(this, "lbVelocidade", larguraCampo);
    lbNumero = campo(this, "lbNumero", larguraCampo);
    lbData = campo(this, "lbData", larguraCampo);
    // Each caption goes in the given column and its field in the next, so Cota, Vazão and Área
    // fill columns 0–1 and Velocidade, Número and Data fill columns 2–3, over rows 0 to 2.
    struct {
        const char* rotulo;
        QLabel* l;
        int linha, coluna;
    } campos[] = {{"Cota", lbCota, 0, 0},     {"Vazão", lbVazao, 1, 0},
                  {"Área", lbArea, 2, 0},     {"Velocidade", lbVelocidade, 0, 2},
                  {"Número", lbNumero, 1, 2}, {"Data", lbData, 2, 2}};
    for (auto& c : campos) {
        gd->addWidget(new QLabel(QString::fromUtf8(c.rotulo), this), c.linha, c.coluna);
        gd->addWidget(c.l, c.linha, c.coluna + 1);
    }
    nav_ = new QHBoxLayout;
    nav_->addStretch();
    // The button row takes row 3 and spans all four grid columns, so it runs under both column
    // pairs.
    gd->addLayout(nav_, 3, 0, 1, 4);
}

void PainelMedicao::adicionar(QWidget* w) {
    // before the closing stretch, so the row stays packed to the left
    nav_->insertWidget(nav_->count() - 1, w);
}

QToolButton* PainelMedicao::botao(const char* nome, QStyle::StandardPixmap icone,
                                  const QString& dica) {
    auto b = new QToolButton(this);
    b->setObjectName(nome);
    b->setIcon(style()->standardIcon(icone));
    b->setToolTip(dica);
    adicionar(b);
    return b;
}

// A null measurement clears all six fields; otherwise stage and discharge always get two decimals,
// while area and velocity may come out blank.
void PainelMedicao::mostrar(const db::Medida* m) {
    if (!m) {
        for (QLabel* l : {lbCota, lbVazao, lbArea, lbVelocidade, lbNumero, lbData}) l->clear();
        return;
    }
    lbCota->setText(fmtNumber(m->Cota, 2));
    lbVazao->setText(fmtNumber(m->Vazao, 2));
    lbArea->setText(opcional(m->Area, 2));
    lbVelocidade->setText(opcional(m->Velocidade, 2));
    lbNumero->setText(numeroTela(shortest(m->Numero)));
    lbData->setText(fmtDate(m->Data));
}

} // namespace tarvo::ui

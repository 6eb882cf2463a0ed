/*
 * Builds the Manning K dialog: a K field and an OK button above a small chart without a grid. The
 * caller draws the K of each measurement with TracarKMedicoes, resets the field with FormShow,
 * runs the dialog and then reads valorK. Only the OK button checks that the text is a number.
 * Closing the window another way skips that check, and valorK then gives 0 for text that does not
 * parse.
 */
#include "ui/extrapolation/TDigitarKManning.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/views/Grafico.h"

namespace tarvo::ui {

TDigitarKManning::TDigitarKManning(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarKManning");
    setWindowTitle(QStringLiteral("Selecione o parâmetro K para o processo de Manning"));
    // The title bar has a close button, and closing through it rejects the dialog without running
    // bu_confirmaClick.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 4, 0, 0);
    lay->setSpacing(2);
    auto topo = new QHBoxLayout;
    topo->setContentsMargins(8, 0, 8, 0);
    topo->addWidget(new QLabel(QStringLiteral("Valor de K"), this));
    k = new QLineEdit(this);
    k->setObjectName("k");
    k->setAlignment(Qt::AlignRight);
    k->setFixedWidth(110);
    // This validator has no bounds, only the UI locale's number notation, so any magnitude of K
    // can be typed.
    auto val = new QDoubleValidator(k);
    val->setLocale(uiLocale());
    k->setValidator(val);
    topo->addWidget(k);
    topo->addStretch();
    bu_confirma = new QPushButton(QStringLiteral("   &Ok"), this);
    bu_confirma->setObjectName("bu_confirma");
    bu_confirma->setDefault(true);
    topo->addWidget(bu_confirma);
    lay->addLayout(topo);

    grafico = new Grafico(this);
    grafico->setObjectName("Grafico");
    grafico->setFixedSize(428, 270);
    grafico->setMargins(30, 20, 20, 30);
    grafico->setAxisCaptions(QString(), QString());
    grafico->model().setGridStyle(views::GridStyle::None);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);  // 8 points
    grafico->setFont(f);
    lay->addWidget(grafico);
    setFixedSize(428, 302);
    connect(bu_confirma, &QPushButton::clicked, this, [this] { comando(this, [this] { bu_confirmaClick(); }); });
}

void TDigitarKManning::FormShow() {
    k->setText(QStringLiteral("0"));
    k->setFocus();
    k->selectAll();
}

void TDigitarKManning::TracarKMedicoes(const std::vector<db::Medida>& medidas,
                                       const extrapolation::KManningMedicoes& km) {
    auto& m = grafico->model();
    m.clear();
    m.scaleX().setDecimals(views::TScale::AutoDecimals);
    m.scaleY().setDecimals(0);
    // a tenth of the span on each side; a single value (one measurement, or
    // all alike) gets a tenth of itself so that the marks still show
    auto faixa = [](views::TScale& s, double lo, double hi) {
        double d = hi - lo;
        // When lo > hi (an empty or inverted span), both ends collapse to 0 and the range becomes
        // -0.01 to 0.01.
        if (lo > hi) lo = hi = d = 0;
        if (d > 0) s.setRange(lo - 0.1 * d, hi + 0.1 * d);
        else {
            // When lo and hi are equal, the margin is a tenth of the value, with 0.01 as the
            // floor. A single value of 5 gives 4.5 to 5.5, and a value of 0 gives -0.01 to 0.01.
            double meio = std::max(std::fabs(lo) * 0.1, 0.01);
            s.setRange(lo - meio, hi + meio);
        }
    };
    faixa(m.scaleX(), km.KMin, km.KMax);
    faixa(m.scaleY(), km.CotaMin, km.CotaMax);
    m.setDataColor(views::cores::Preto);
    // Measurement i is paired with KMedicao[i] by index, so both lists must be in the same order.
    // The loop stops at the shorter list.
    for (size_t i = 0; i < medidas.size() && i < km.KMedicao.size(); ++i)
        m.markAt(km.KMedicao[i], medidas[i].Cota, views::MarkCross);
    grafico->replot();
}

void TDigitarKManning::bu_confirmaClick() {
    // Text that does not parse keeps the dialog open, with a message and the focus back on the
    // field.
    if (!parseUiNumber(k->text())) {
        mostrarMensagem(this, QStringLiteral("Atenção"),
                        mensagemNumeroInvalido(k->text(),
                                               QStringLiteral("O valor de K deve ser um número.")));
        k->setFocus();
        return;
    }
    accept();
}

double TDigitarKManning::valorK() const { return parseUiNumber(k->text()).value_or(0); }

} // namespace tarvo::ui

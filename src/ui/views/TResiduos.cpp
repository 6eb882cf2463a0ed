/*
 * Shows the residual page: two deviation (%) charts built by one helper, one against stage and one
 * against date, above a three-column test list. atualizar asks views::seriesResiduos for the
 * series of the analysis' segments and lets desenharResiduos fill both chart models. It then
 * writes one list row per series with a colour swatch. The constructor only builds the widgets, so
 * nothing is drawn until atualizar runs.
 */
#include "ui/views/TResiduos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/entry/EntradaComum.h"
#include "ui/shell/AppContext.h"
#include "ui/views/Grafico.h"
#include "views/diagnosticos.h"

namespace tarvo::ui {

namespace {

// The segment colour is packed with red in the low byte. The 14 by 10 pixmap is filled with it,
// then a black frame is drawn over its outer pixels.
QIcon amostra(uint32_t cor) {
    QPixmap p(14, 10);
    p.fill(QColor(cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF));
    QPainter g(&p);
    g.setPen(Qt::black);
    g.drawRect(0, 0, 13, 9);
    return QIcon(p);
}

Grafico* grafico(QWidget* pai, const char* nome, const QString& x) {
    auto g = new Grafico(pai);
    g->setObjectName(nome);
    g->setAxisCaptions(x, QStringLiteral("Desvio (%)"));
    g->setMargins(40, 20, 20, 35);
    // Both axes pick their decimals automatically and keep at least three ticks.
    for (auto* s : {&g->scaleX(), &g->scaleY()}) {
        s->setDecimals(views::TScale::AutoDecimals);
        s->setMinTicks(3);
    }
    g->model().setGridColor(views::cores::Prata);
    g->model().setGridStyle(views::GridStyle::Dotted);
    return g;
}

} // namespace

TResiduos::TResiduos(fitting::Analise& analise, QWidget* parent) : QWidget(parent), analise_(analise) {
    setObjectName("Residuos");
    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto graficos = new QHBoxLayout;
    rcDesvioCota = grafico(this, "rcDesvioCota", QStringLiteral("Cota (cm)"));
    rcDesvioData = grafico(this, "rcDesvioData", QStringLiteral("Data (ano)"));
    graficos->addWidget(rcDesvioCota, 1);
    graficos->addWidget(rcDesvioData, 1);
    lay->addLayout(graficos, 1);

    lstTestes = new QTreeWidget(this);
    lstTestes->setObjectName("lstTestes");
    lstTestes->setColumnCount(3);
    lstTestes->setHeaderLabels({QStringLiteral("Trecho"), QStringLiteral("Teste dos sinais (5%)"),
                                QStringLiteral("Teste das sequências (5%)")});
    lstTestes->setRootIsDecorated(false);
    lstTestes->setIndentation(0);
    lstTestes->setIconSize(QSize(14, 10));
    lstTestes->setColumnWidth(0, 70);
    lstTestes->setColumnWidth(1, 300);
    lstTestes->setFixedHeight(110);
    lay->addWidget(lstTestes);
}

void TResiduos::atualizar() {
    const auto series = views::seriesResiduos(analise_.Trechos, analise_.TemSecao(), separadorDecimal());
    views::desenharResiduos(rcDesvioCota->model(), rcDesvioData->model(), series);
    // Zoom is cleared so the new series show whole rather than inside an earlier zoom window.
    rcDesvioCota->clearZoom();
    rcDesvioData->clearZoom();
    rcDesvioCota->replot();
    rcDesvioData->replot();

    lstTestes->clear();
    // With no series, one row spanning all columns says no curves are drawn, and the test columns
    // stay empty.
    if (series.empty()) {
        auto it = new QTreeWidgetItem(lstTestes);
        it->setText(0, QStringLiteral("Sem curvas tracadas"));
        it->setFirstColumnSpanned(true);
        return;
    }
    for (const auto& s : series) {
        auto it = new QTreeWidgetItem(lstTestes);
        it->setIcon(0, amostra(s.Cor));
        it->setText(0, QString::number(s.Trecho));
        it->setText(1, qs(s.Sinais));
        it->setText(2, qs(s.Sequencias));
        // Tooltips repeat the verdicts, which can be longer than the fixed column widths show.
        it->setToolTip(1, qs(s.Sinais));
        it->setToolTip(2, qs(s.Sequencias));
    }
}

} // namespace tarvo::ui

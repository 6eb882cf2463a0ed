// The agency's official curves on the analysis screen: the "Curvas oficiais"
// switch with its period list, the reference lines it draws (sampled by the
// core, drawn by the chart), and the panel's deviation of the current
// measurement from the official curve valid on its date and stage.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "common/error.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"
#include "views/curvasoficiais.h"

namespace tarvo::ui {

namespace {
// Data of the period list's first entries: the periods of the measurements
// shown, the period of the current measurement.
constexpr int kPeriodosDasMedicoes = -1;
// Both markers are negative, so they never clash with the period indices 0, 1, 2… that later
// entries carry; tracarCurvasOficiais tells them apart by sign.
constexpr int kPeriodoDaMedicaoAtual = -2;
} // namespace

// Places a spacing, the switch and the period list at toolbar positions 2 to 4. The switch and the
// checkable menu action both lead to mostrarCurvasOficiais, which keeps them in step. A new period
// redraws only while the switch is on.
void TTelaMedicao::criarCurvasOficiais(QHBoxLayout* barra, PainelMedicao* painel) {
    chkCurvasOficiais = new QCheckBox(QStringLiteral("Curvas oficiais"), this);
    chkCurvasOficiais->setObjectName("chkCurvasOficiais");
    cboPeriodoOficial = new QComboBox(this);
    cboPeriodoOficial->setObjectName("cboPeriodoOficial");
    cboPeriodoOficial->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cboPeriodoOficial->setToolTip(QStringLiteral("Período de validade das curvas oficiais mostradas"));
    barra->insertSpacing(2, 12);
    barra->insertWidget(3, chkCurvasOficiais);
    barra->insertWidget(4, cboPeriodoOficial);

    CurvasOficiais1 = new QAction(QStringLiteral("Curvas oficiais"), this);
    CurvasOficiais1->setObjectName("CurvasOficiais1");
    CurvasOficiais1->setCheckable(true);

    lbOficial = new QLabel(painel);
    lbOficial->setObjectName("lbOficial");
    lbOficial->setContentsMargins(6, 0, 0, 0);
    painel->adicionar(lbOficial);

    connect(chkCurvasOficiais, &QCheckBox::toggled, this,
            [this](bool sim) { comando(this, [this, sim] { mostrarCurvasOficiais(sim); }); });
    connect(CurvasOficiais1, &QAction::toggled, this,
            [this](bool sim) { comando(this, [this, sim] { mostrarCurvasOficiais(sim); }); });
    connect(cboPeriodoOficial, &QComboBox::currentIndexChanged, this, [this](int) {
        if (chkCurvasOficiais->isChecked()) comando(this, [this] { atualizarCurvasOficiais(); });
    });
    carregarCurvasOficiais();
}

// The list always keeps its two fixed entries, followed by one entry per period carrying its index
// in periodosOficiais. With station 0, a closed database or no curves, the controls and the action
// are disabled.
void TTelaMedicao::carregarCurvasOficiais() {
    oficiais_.clear();
    if (idEstacao_ != 0 && app().dm.isOpen())
        oficiais_ = curves::curvasOficiais(app().dm.db(), idEstacao_);
    // Blocks currentIndexChanged, so rebuilding the list does not redraw the layer halfway.
    const QSignalBlocker b(cboPeriodoOficial);
    cboPeriodoOficial->clear();
    cboPeriodoOficial->addItem(QStringLiteral("Períodos das medições"), kPeriodosDasMedicoes);
    cboPeriodoOficial->addItem(QStringLiteral("Período da medição atual"), kPeriodoDaMedicaoAtual);
    auto periodos = views::periodosOficiais(oficiais_);
    for (int i = 0; i < static_cast<int>(periodos.size()); ++i)
        cboPeriodoOficial->addItem(qs(views::textoPeriodo(periodos[static_cast<size_t>(i)])), i);
    const bool tem = !oficiais_.empty();
    for (QWidget* w : {static_cast<QWidget*>(chkCurvasOficiais), static_cast<QWidget*>(cboPeriodoOficial)})
        w->setEnabled(tem);
    CurvasOficiais1->setEnabled(tem);
    chkCurvasOficiais->setToolTip(
        tem ? QStringLiteral("Mostra as curvas-chave oficiais da estação (HidroWeb) como linhas "
                             "de referência, cinzas e tracejadas")
            : QStringLiteral("A estação não tem curvas oficiais (importe-as do HidroWeb)"));
}

void TTelaMedicao::tracarCurvasOficiais() {
    // The date range depends on the choice. "Período da medição atual" uses that measurement's
    // date as both ends, and stays empty when pos_ is unset, out of range or undated. Otherwise
    // the range runs from the earliest to the latest dated measurement.
    if (!chkCurvasOficiais->isChecked() || oficiais_.empty()) return;
    const auto& medidas = analise_->Medidas;
    const int escolha = cboPeriodoOficial->currentData().toInt();
    std::optional<Date> de, ate;
    if (escolha == kPeriodoDaMedicaoAtual) {
        if (pos_ && *pos_ < medidas.size()) de = ate = medidas[*pos_].Data;
    } else {
        for (const auto& m : medidas)
            if (m.Data) {
                if (!de || *m.Data < *de) de = m.Data;
                if (!ate || *ate < *m.Data) ate = m.Data;
            }
    }
    std::optional<views::PeriodoOficial> periodo;
    auto periodos = views::periodosOficiais(oficiais_);
    // A period index picks that period whatever the dates; otherwise, with no date found, nothing
    // is drawn. For example, choice 1 with three periods takes periodos[1].
    if (escolha >= 0 && escolha < static_cast<int>(periodos.size()))
        periodo = periodos[static_cast<size_t>(escolha)];
    else if (!de)
        return; // no dated measurement: no period to go by
    auto curvas = views::curvasParaTracar(oficiais_, periodo, de.value_or(Date{}),
                                          ate.value_or(Date{}));
    auto& m = grafico->model();
    // Curves are sampled over the current vertical range, so they span the visible stages.
    views::tracarCurvasOficiais(m, curvas, m.scaleY().rangeLow(), m.scaleY().rangeHigh());
}

// Lifts the marker and restores it afterwards so that it stays above the new lines. The layer is
// removed even when nothing is redrawn, so turning the switch off, or aberta_ being false, clears
// it.
void TTelaMedicao::atualizarCurvasOficiais() {
    auto& m = grafico->model();
    const bool marcador = m.removeMarker();
    m.removeLayer(views::kCamadaCurvasOficiais);
    if (aberta_) tracarCurvasOficiais();
    if (marcador) m.restoreMarker();
    grafico->replot();
}

void TTelaMedicao::mostrarCurvasOficiais(bool sim) {
    {
        // The blockers keep the check box and the action from re-triggering each other, so one
        // toggle redraws once.
        const QSignalBlocker b1(chkCurvasOficiais), b2(CurvasOficiais1);
        chkCurvasOficiais->setChecked(sim);
        CurvasOficiais1->setChecked(sim);
    }
    atualizarCurvasOficiais();
}

// Redraws only when the layer follows the current measurement, then updates the label. A missing
// curve, or a curve without a deviation, shows kSemCurvaOficial with a tooltip saying which case
// applies.
void TTelaMedicao::medidaAtualOficial() {
    if (chkCurvasOficiais->isChecked() &&
        cboPeriodoOficial->currentData().toInt() == kPeriodoDaMedicaoAtual)
        atualizarCurvasOficiais();
    const auto& a = *analise_;
    if (!pos_ || *pos_ >= a.Medidas.size()) {
        lbOficial->clear();
        lbOficial->setToolTip(QString());
        return;
    }
    auto d = curves::desvioOficial(oficiais_, a.Medidas[*pos_]);
    if (!d.curva || !d.desvio) {
        lbOficial->setText(QString::fromUtf8(curves::kSemCurvaOficial));
        lbOficial->setToolTip(
            d.curva ? QStringLiteral("A vazão medida é zero: o desvio não se calcula")
                    : QStringLiteral("Nenhuma curva oficial vale na data e na cota desta medição"));
        return;
    }
    lbOficial->setText(QStringLiteral("Oficial: %1%").arg(fmtNumber(*d.desvio, 2)));
    // Level 2 reads as "consistida" and any other level as "bruta"; the last figure is the
    // discharge the curve gives at this stage.
    lbOficial->setToolTip(QStringLiteral("Curva %1 (%2), %3 a %4: Q = %5 m³/s")
                              .arg(qs(d.curva->numero))
                              .arg(d.curva->nivel == 2 ? QStringLiteral("consistida")
                                                       : QStringLiteral("bruta"))
                              .arg(qs(d.curva->inicio.display()))
                              .arg(qs(d.curva->fim.display()))
                              .arg(fmtNumber(*d.calculada, 3)));
}

} // namespace tarvo::ui

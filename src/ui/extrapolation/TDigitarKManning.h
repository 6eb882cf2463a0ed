#pragma once
// The choice of K for the Manning method: the K that reproduces each
// measurement of the station, plotted against its stage, and the K to use.
#include <QDialog>
#include <vector>

#include "db/records.h"
#include "extrapolation/metodos.h"

class QLineEdit;
class QPushButton;

namespace tarvo::ui {

class Grafico;

class TDigitarKManning : public QDialog {
    Q_OBJECT
public:
    explicit TDigitarKManning(QWidget* parent = nullptr);

    QLineEdit* k;              // "Valor de K"
    QPushButton* bu_confirma;  // "   &Ok"
    Grafico* grafico;          // the chart `Grafico`: K_i against the stage

    // K 0 with the focus.
    void FormShow();
    // Clears the chart and draws one black mark per measurement at (K_i, stage),
    // in list order, with both ranges widened by a tenth of their span.
    void TracarKMedicoes(const std::vector<db::Medida>& medidas,
                         const extrapolation::KManningMedicoes& km);
    void bu_confirmaClick();

    // The K typed, read however the dialog was closed (0 when it is not a number).
    double valorK() const;
};

} // namespace tarvo::ui

#pragma once
// Page "Resíduos" of the analysis screen: the deviations of every fitted
// segment against the stage and against the date, in the segment's colour,
// and the verdicts of the sign and runs tests at 5 % per segment. What is
// drawn and written comes from views::seriesResiduos / desenharResiduos; the
// page only shows it. The screen builds the page the first time it shows and
// refreshes it every time it shows again.
#include <QWidget>

#include "fitting/analise.h"

class QTreeWidget;

namespace tarvo::ui {

class Grafico;

class TResiduos : public QWidget {
    Q_OBJECT
public:
    explicit TResiduos(fitting::Analise& analise, QWidget* parent = nullptr);

    Grafico* rcDesvioCota;   // deviation (%) against stage (cm)
    Grafico* rcDesvioData;   // deviation (%) against date (year)
    QTreeWidget* lstTestes;  // one row per segment: "Trecho", "Teste dos sinais", "Teste das sequências"

    // Redraws both charts and the test list from the analysis' segments.
    void atualizar();

private:
    fitting::Analise& analise_;
};

} // namespace tarvo::ui

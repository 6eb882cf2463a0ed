#pragma once
// The report of a measurement import, shown before anything is written:
// each skipped and each renumbered row with its old number, date, stage,
// discharge, new number and reason; "Importar" goes on, "Cancelar" stops.
#include <QDialog>

#include "import/plano.h"

class QLabel;
class QTableWidget;
class QPushButton;

namespace tarvo::ui {

class TRelatorioImportacao : public QDialog {
    Q_OBJECT
public:
    TRelatorioImportacao(QWidget* parent, const import::PlanoImportacao& plano,
                         const QString& origem);

    QLabel* lblResumo;
    QTableWidget* tabela;
    QPushButton* btnImportar;
    QPushButton* btnCancelar;
};

// Shows the report of a plan with something to report and returns whether
// the user chose "Importar"; a plan with nothing to report is accepted
// without a window. `origem` names what is imported (file, station).
bool confirmarPlano(QWidget* parent, const import::PlanoImportacao& plano,
                    const QString& origem);

} // namespace tarvo::ui

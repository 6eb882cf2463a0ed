#pragma once
// Page "Tabela" of the station data summary: the rating table ("Tabela de
// cotas e vazões") of the curve set as the classic grid — stage by decimetre
// down the rows, centimetres 0 to 9 across — with the choices that make it
// (segments, limits, step, range, extrapolation) and "Salvar tabela".
#include <QWidget>
#include <optional>

#include "curves/tabela.h"
#include "fitting/analise.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvo::ui {

class TPaginaTabela : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaTabela(fitting::Analise& analise, QWidget* parent = nullptr);

    QLineEdit* edtTrechos;      // "1, 2" (empty: all, by lowest stage)
    QLineEdit* edtLimites;      // "135; 275" cm (empty: automatic)
    QSpinBox* spnPasso;         // cm
    QLineEdit* edtDe;           // cm (empty: lowest stage)
    QLineEdit* edtAte;          // cm (empty: highest stage)
    QComboBox* cmbExtrapolacao; // "Nenhuma", "Logarítmica", "Stevens", "Manning"
    QLineEdit* edtAlvo;         // target stage, cm
    QLineEdit* edtK;            // Manning's K
    QPushButton* btnAtualizar;  // "Atualizar"
    QPushButton* btnSalvar;     // "Salvar tabela"
    QLabel* lblEscolhas;        // what the table was made with
    QTableWidget* grdTabela;    // the grid

    // The table shown, if any.
    const std::optional<curves::TabelaCotaVazao>& tabela() const { return tabela_; }

    // Makes the table from the choices and shows it. Raises a tarvo::Error on
    // a choice the table refuses; with no segment fitted the page is emptied.
    void Atualizar();
    // "Salvar tabela": the table to a CSV (the grid) or .xls file (sheets
    // "Grade" and "Tabela") chosen in a save dialog.
    void SalvarTabela();
    // Writes the file without asking (the extension chooses the form).
    void GravarTabela(const QString& arquivo);
    // Empties the page (a new analysis).
    void Limpar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    fitting::Analise& analise_;
    std::optional<curves::TabelaCotaVazao> tabela_;
};

} // namespace tarvo::ui

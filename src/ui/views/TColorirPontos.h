#pragma once
// "Colorir pontos": paints at once every measurement of the data charts that
// falls in a range of dates, stages, discharges or measurement numbers, in a
// colour picked from the standard ones, and adds the group to the legend.
// The dialog stays open so that several groups can be painted in turn.
#include <QDialog>
#include <optional>

#include "views/graficos.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tarvo::ui {

class TGraficos;

class TColorirPontos : public QDialog {
    Q_OBJECT
public:
    explicit TColorirPontos(TGraficos* graficos, QWidget* parent = nullptr);

    QRadioButton* rbPeriodo;   // "por Período"
    QRadioButton* rbCota;      // "por Cotas"
    QRadioButton* rbVazao;     // "por Vazões"
    QRadioButton* rbMedicao;   // "por Medições"
    QLineEdit* edData1;
    QLineEdit* edData2;
    QLineEdit* edCota1;
    QLineEdit* edCota2;
    QLineEdit* edVazao1;
    QLineEdit* edVazao2;
    QSpinBox* edMedicao1;
    QSpinBox* edMedicao2;
    QComboBox* cbCor;          // "Selecionar cor"
    QPushButton* bu_colorir;   // "&Colorir pontos"
    QPushButton* bu_descolorir; // "&Descolorir"

    // The standard colours of cbCor, in its order, with their names.
    struct CorPadrao {
        const char* nome;
        views::Cor cor;
    };
    static const std::array<CorPadrao, 15>& coresPadrao();
    views::Cor corEscolhida() const;
    void escolherCor(views::Cor cor); // selects it in cbCor when it is one of the list

    void FormShow();
    void rbPeriodoClick(); // every radio button: enables the edits of its criterion
    // Paints by the checked criterion; false when nothing was painted (with
    // the message saying why).
    bool bu_colorirClick();
    void bu_descolorirClick();

    // The criterion typed, or nothing (after a message) when an edit does not
    // hold a valid date or number.
    std::optional<views::CriterioCor> criterio();

private:
    TGraficos* graficos_;
};

} // namespace tarvo::ui

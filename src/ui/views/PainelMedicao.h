#pragma once
// The "Dados da medicao" panel shared by the analysis screen and the data
// charts: six read-only fields of the current measurement (stage, discharge,
// area, velocity, number, date) over a row of navigation buttons. Each window
// adds the buttons it needs; the fields keep their object names (lbCota,
// lbVazao, ...) so the windows can hand them on as their own.
#include <QGroupBox>
#include <QStyle>

#include "db/records.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tarvo::ui {

// The six fields of the panel. The windows that show the panel derive from
// this too and copy the panel's fields, so they reach them as their own.
struct CamposMedicao {
    QLabel* lbCota = nullptr;
    QLabel* lbVazao = nullptr;
    QLabel* lbArea = nullptr;
    QLabel* lbVelocidade = nullptr;
    QLabel* lbNumero = nullptr;
    QLabel* lbData = nullptr;
};

class PainelMedicao : public QGroupBox, public CamposMedicao {
    Q_OBJECT
public:
    // `larguraCampo`: the minimum width of each field.
    PainelMedicao(QWidget* parent, int larguraCampo);

    // A navigation button added at the end of the button row.
    QToolButton* botao(const char* nome, QStyle::StandardPixmap icone, const QString& dica);
    // Any other widget added at the end of the button row.
    void adicionar(QWidget* w);

    // Shows a measurement in the fields; none clears them.
    void mostrar(const db::Medida* m);

private:
    QHBoxLayout* nav_;
};

} // namespace tarvo::ui

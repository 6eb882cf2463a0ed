#pragma once
// Input of one mandatory point: stage, discharge and weight (at least 2).
#include <QDialog>

class QLineEdit;

namespace tarvo::ui {

struct PontoObrigatorio {
    double cota = 0;
    double vazao = 0;
    int peso = 0;
};

// The fixed-width value text of a mandatory point: stage in characters 1-10,
// discharge in 11-20 (both "0000000.00"), weight in 21-23 ("000").
QString valorPontoObrigatorio(const PontoObrigatorio& p);
PontoObrigatorio lerPontoObrigatorio(const QString& valor);

class TDigitarPontoObrigatorio : public QDialog {
    Q_OBJECT
public:
    explicit TDigitarPontoObrigatorio(QWidget* parent = nullptr);
    void preparar(const PontoObrigatorio& p);
    QLineEdit* edtCota;
    QLineEdit* edtVazao;
    QLineEdit* edtPeso;
    bool confirmado = false;
    PontoObrigatorio ponto;
    void bo_OkClick();
};

} // namespace tarvo::ui

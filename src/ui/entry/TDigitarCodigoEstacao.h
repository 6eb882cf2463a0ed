#pragma once
// "Nova estação": asks the code of a new station and refuses one in use.
#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace tarvo::ui {

class TDigitarCodigoEstacao : public QDialog {
    Q_OBJECT
public:
    static TDigitarCodigoEstacao* instance();
    explicit TDigitarCodigoEstacao(QWidget* parent = nullptr);

    QLineEdit* edCodigo;
    QPushButton* bo_Ok;
    QPushButton* bo_Cancela;

    bool confirmado = false; // a free code was confirmed
    int64_t codigo = 0;      // the confirmed code

    // Shows modally with the code 0; true with `codigo` set when confirmed.
    bool pedir();

    void bo_OkClick();
    void bo_CancelaClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
};

} // namespace tarvo::ui

#pragma once
// Small modal inputs shared by several windows: a date, a number, a line width.
// Each reports through `confirmado` whether the user confirmed it.
#include <QDialog>
#include <optional>
#include <utility>

#include "common/date.h"

class QBoxLayout;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace tarvo::ui {

// A dialog's row of "Ok" and "Cancela" buttons (object names bo_Ok and
// bo_Cancela) pushed to the right, added to `lay`; the captions carry each
// dialog's own spacing. `okPadrao`: Ok is the default button.
std::pair<QPushButton*, QPushButton*> botoesOkCancela(QWidget* dono, QBoxLayout* lay,
                                                      const QString& ok, const QString& cancela,
                                                      bool okPadrao = true);
// The same row with the default "Ok" button alone.
QPushButton* botaoOk(QWidget* dono, QBoxLayout* lay, const QString& ok);

class TfrmDigitarData : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDigitarData(QWidget* parent = nullptr);
    // Shows modally with an initial date; true and the date when confirmed.
    static std::optional<Date> pedir(QWidget* parent, const QString& caption,
                                     const std::optional<Date>& inicial);
    QLineEdit* edtData;
    bool confirmado = false;
    std::optional<Date> data;

private:
    void bo_OkClick();
};

class TfrmDigitarNumero : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDigitarNumero(QWidget* parent = nullptr);
    // caption, decimals and initial value are set by the caller
    static std::optional<double> pedir(QWidget* parent, const QString& caption, int decimais,
                                       double valor);
    void preparar(const QString& caption, int decimais, double valor);
    QLineEdit* edtNumero;
    int decimais = 2;
    double valor = 0;
    bool confirmado = false;

private:
    void bo_OkClick();
};

class TfrmSelecionarEspessura : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecionarEspessura(QWidget* parent = nullptr);
    static std::optional<int> pedir(QWidget* parent, int atual);
    QComboBox* cbEspessura;
    bool confirmado = false;
};

} // namespace tarvo::ui

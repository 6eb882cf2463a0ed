#pragma once
// Default colour and fitting algorithm per segment number (table curva_default):
// the list window and its edit dialog.
#include <QDialog>

#include "db/records.h"

class QTreeWidget;
class QSpinBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QPushButton;

namespace tarvo::ui {

class TfrmDadosDefaultCurva : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDadosDefaultCurva(QWidget* parent = nullptr);
    // Fills the fields; the segment number is editable only for a new row.
    void preparar(const db::CurvaDefault& c, bool novo);
    QSpinBox* edtTrecho;
    QLineEdit* edtCor;
    QComboBox* cboAlgoritmo;
    QLineEdit* edtParm;
    QLabel* lblParm;
    QPushButton* bo_Ok;
    double cor = 16777215;
    bool gravado = false;

    void escolherCor();
    void bo_OkClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void atualizarRotulo();
    void pintarCor();
};

class TfrmDefaultCurvas : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDefaultCurvas(QWidget* parent = nullptr);
    QTreeWidget* lstTrechos;
    void reabrir();
    void Inserirtrecho1Click();
    void Alterartrecho1Click();
    void Deletartrecho1Click();
    // The edit dialog (kept so a test can answer it).
    TfrmDadosDefaultCurva* dados;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace tarvo::ui

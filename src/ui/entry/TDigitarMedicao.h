#pragma once
// "Lançamento de Medidas": inserts measurements one after another, or edits one.
#include <QDialog>
#include <cstdint>

#include "db/records.h"

class QLineEdit;
class QPushButton;

namespace tarvo::ui {

class TDigitarMedicao : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Inserir, Editar };

    static TDigitarMedicao* instance();
    explicit TDigitarMedicao(QWidget* parent = nullptr);

    QLineEdit* EditNumero;
    QLineEdit* EditData;
    QLineEdit* EditCota;
    QLineEdit* EditVazao;
    QLineEdit* EditArea;
    QLineEdit* EditVelocidade;
    QPushButton* bo_Ok;

    // Set by the caller before showing: the mode, the station of new rows
    // (insert) or the row to edit (its Id_medida).
    Modo modo = Modo::Inserir;
    int64_t idEstacao = 0;
    int64_t idMedida = 0;

    // Prepares the row for the mode and shows the dialog modally. An edited row
    // that is no longer in the table gives "Não encontrou registro" instead.
    void executar();

    int gravados = 0;   // rows posted during the last showing
    db::Medida registro; // the pending row

    void bo_OkClick();
    // Which of the six fields were changed since the row was started.
    bool digitado(int campo) const { return digitado_[campo]; }

private:
    void iniciarInsercao();
    bool iniciarEdicao();
    void atualizarOk();
    QLineEdit* edit(int campo) const;
    bool digitado_[6] = {};
    bool carregando_ = false;
};

} // namespace tarvo::ui

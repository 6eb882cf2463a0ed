#pragma once
// The station dialog: code, name and river of a station being inserted or edited.
#include <QDialog>

#include "db/records.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvo::ui {

class TDigitarEstacao : public QDialog {
    Q_OBJECT
public:
    static TDigitarEstacao* instance();
    explicit TDigitarEstacao(QWidget* parent = nullptr);

    QLineEdit* EditEstacao;   // Codigo
    QLineEdit* EditDescricao; // Descricao
    QComboBox* cboRio;        // Rio: "sem rio definido", then qu_rio1 by name, keyed by IdRio
    QPushButton* bo_Ok;
    QPushButton* bo_Cancela;

    // The row being inserted or edited (the station table's pending row).
    db::Estacao registro;
    bool inserindo = false;
    bool gravado = false;     // the row was posted
    int64_t idGravado = 0;    // its IdEstacao

    // Puts the station table into insert state with a new row (optionally with
    // its code already set) or into edit state on an existing station; the
    // caller then decides whether the code edit is read-only.
    void inserir(int64_t codigo = 0);
    void editar(const db::Estacao& e);
    void setCodigoSomenteLeitura(bool ro);
    // Shows modally; true when the row was posted.
    bool executar();
    // A new station (with its code when given), the code editable: shown
    // modally; true when it was posted.
    bool inserirNova(int64_t codigo = 0);
    // A stored station, its code read-only unless `codigoEditavel`, shown
    // modally; false (nothing shown) when the station is no longer stored.
    bool abrirGravada(int64_t idEstacao, bool codigoEditavel = false);

    void bo_OkClick();
    void bo_CancelaClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void abrirRios();
    void preencher();
    bool codigoDigitado_ = false;
    bool carregando_ = false;
};

} // namespace tarvo::ui

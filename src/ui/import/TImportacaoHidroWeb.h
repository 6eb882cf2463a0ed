#pragma once
// The preview of a HidroWeb download before it is imported: the station of
// the file (and whether the database has it), the gaugings of each level with
// their dates, the cross-section surveys and the official curves found. The
// user ticks what goes in, picks the level of the gaugings and the survey,
// and names a station the database lacks. Nothing is written here.
#include <QDialog>
#include <optional>

#include "db/records.h"
#include "import/hidroweb/hidroweb.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvo::ui {

class TImportacaoHidroWeb : public QDialog {
    Q_OBJECT
public:
    // `existente`: the station of the file's code, when the database has it;
    // `rios`: the rivers a new station may be put on.
    TImportacaoHidroWeb(QWidget* parent, const import::hidroweb::ResumoHidroWeb& resumo,
                        const std::optional<db::Estacao>& existente,
                        const std::vector<db::Rio>& rios);

    QLabel* lblArquivo;
    QLabel* lblEstacao;
    // ---- new station (shown when the code is unknown)
    QGroupBox* grpNovaEstacao;
    QLineEdit* edtNome;
    QComboBox* cboRio;             // "(sem rio)" first
    // ---- gaugings
    QCheckBox* chkMedicoes;        // "Medições (resumo de descarga)"
    QTableWidget* tblNiveis;       // one row per level
    QComboBox* cboNivel;           // data: the level
    // ---- cross-section
    QCheckBox* chkSecao;           // "Seção transversal"
    QTableWidget* tblLevantamentos;
    // ---- official curves
    QCheckBox* chkCurvas;          // "Curvas oficiais"
    QTableWidget* tblCurvas;
    QPushButton* btnImportar;
    QPushButton* btnCancelar;

    // The choices as import options (criarEstacao when the code is unknown).
    import::hidroweb::OpcoesHidroWeb opcoes() const;
    // Something is ticked and, for an unknown code, the station is named.
    bool podeImportar() const;
    // The level chosen; the survey chosen (1-based, file order).
    int nivel() const;
    std::optional<int> levantamento() const;
    void escolherNivel(int nivel);
    void escolherLevantamento(int posicao);

private:
    void atualizar();
    const import::hidroweb::ResumoHidroWeb resumo_;
    const bool existe_;
};

} // namespace tarvo::ui

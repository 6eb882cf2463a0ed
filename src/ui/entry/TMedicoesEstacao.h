#pragma once
// The measurement list of one station, with insert, edit, delete and export.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "db/records.h"

class QPushButton;
class QTableWidget;

namespace tarvo::ui {

class TMedicoesEstacao : public QDialog {
    Q_OBJECT
public:
    static TMedicoesEstacao* instance();
    explicit TMedicoesEstacao(QWidget* parent = nullptr);

    QTableWidget* grdMedidas;          // read-only, one row per row of qu_medida1
    QPushButton* bo_InserirMedida;     // "     &Inserir medição"
    QPushButton* bo_EditarMedida;      // "     &Editar medição"
    QPushButton* bo_DeletarMedida;     // "     &Deletar medição"
    QPushButton* boExportarmedida;     // "     &Exportar medições"

    // The export of the station's measurements; while unset the export button
    // stays disabled.
    std::function<void(QWidget* parent, int64_t idEstacao)> exportarMedicoes;

    // Shows the list of a station modally with the given caption.
    void mostrar(int64_t idEstacao, const QString& caption);
    int64_t idEstacao() const { return idEstacao_; }

    // Reopens qu_medida1 for the station, keeping the current row when it is still there.
    void reabrir();
    const std::vector<db::Medida>& medidas() const { return medidas_; }
    // The row under the cursor.
    std::optional<db::Medida> medidaAtual() const;
    bool selecionarMedida(int64_t idMedida);

    void bo_InserirMedidaClick();
    void bo_EditarMedidaClick();
    void bo_DeletarMedidaClick();
    void boExportarmedidaClick();

protected:
    void done(int r) override;

private:
    void atualizarBotoes();
    int64_t idEstacao_ = 0;
    std::vector<db::Medida> medidas_;
};

} // namespace tarvo::ui

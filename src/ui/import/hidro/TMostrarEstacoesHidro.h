#pragma once
// The Hidro browser: the stations of a Hidro file, the groups of a station's
// measurements with the group's measurements, the station's profiles with a
// chart of the chosen one, and the two imports into the local database.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "import/hidro/hidrodb.h"
#include "import/hidro/navegador.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvo::ui {

class Grafico;
class TInicial;

class TMostrarEstacoesHidro : public QDialog {
    Q_OBJECT
public:
    static TMostrarEstacoesHidro* instance();
    explicit TMostrarEstacoesHidro(QWidget* parent = nullptr);

    // Takes an opened Hidro file: fills the station list and captions the
    // window with the file name. The file is released when the window closes.
    void abrir(std::shared_ptr<import::hidro::ArquivoHidro> arquivo);
    import::hidro::ArquivoHidro* arquivo() const { return hidro_.get(); }
    // Moved by both imports after each row (the main window's progress bar).
    std::function<void(int)> progresso;

    // ---- controls
    QTreeWidget* lstEstacoes;
    QLabel* pnlEstacao;
    QTabWidget* pagDados;
    QWidget* tabDados;
    QWidget* TabSheet1;
    QTreeWidget* lstMedidasHidro;
    QTreeWidget* lstMedidas;
    QPushButton* btnImportarMedicoes;
    QTreeWidget* lstPerfis;
    Grafico* rcSecao;
    QPushButton* btnImportarSecao;

    // ---- handlers
    void FormShow();
    void FormClose();
    void lstEstacoesClick();
    void lstMedidasHidroClick();
    void AcertaColunas();
    void lstPerfisClick();
    void btnImportarMedicoesClick();
    void btnImportarSecaoClick();

    // The selected station's code, when a station is selected.
    std::optional<int64_t> estacaoSelecionada() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void limparGrafico();
    std::shared_ptr<import::hidro::ArquivoHidro> hidro_;
    std::vector<import::hidro::EstacaoHidro> estacoes_;
    std::vector<import::hidro::GrupoMedicoes> grupos_;
    std::vector<import::hidro::PerfilHidro> perfis_;
};

// Routines of the main window: open the file, then show the browser modally
// (progress: the command frame's bar). Errors in the file are thrown.
void ImportaDadosMDB(const QString& arquivo, const std::function<void(int)>& progresso);
void ImportaDadosSecaoMDB(const QString& arquivo, const std::function<void(int)>& progresso);
// Copies the river table and says "Dados atualizados!".
void ImportaDadosRio(QWidget* parent, const QString& arquivo);

// Enables and connects "Hidro (*.mdb)" (both) and "Tabela de rios (Hidro)".
void conectarComandosHidro(TInicial* w);

} // namespace tarvo::ui

#pragma once
// The Hidro import of the modal build: a batch. The user ticks any number of
// stations of a Hidro file; each ticked station is then found or created
// locally and, one after another, gets the measurements chosen by situation
// and consistency, or the verticals of one chosen profile.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "import/hidro/hidrodb.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTreeWidget;

#include "import/hidro/lote.h"

namespace tarvo::ui {

// The batch's queries live in the core (import/hidro/lote.h).
using import::hidro::estacoesLote;
using import::hidro::medicoesLote;
using import::hidro::OpcoesCarga;
using import::hidro::perfisLote;

// ---- windows

// Station picker: the stations of the file with a check box each.
class TMostrarEstacoesHidroLote : public QDialog {
    Q_OBJECT
public:
    explicit TMostrarEstacoesHidroLote(QWidget* parent = nullptr);
    QTreeWidget* lstEstacoes;
    QPushButton* bo_Ok;
    bool confirmado = false;
    void carregar(const std::vector<import::hidro::EstacaoHidro>& estacoes);
    // Positions of the ticked rows, in list order.
    std::vector<size_t> marcadas() const;
    void marcar(size_t linha, bool sim);

protected:
    void showEvent(QShowEvent* e) override;
};

// "Parâmetros para carga": which measurements of a station to take.
class TfrmConfigImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigImport(QWidget* parent = nullptr);
    QLabel* lblEstacao;
    QCheckBox* chkImportado;
    QCheckBox* chkPermanente;
    QCheckBox* chkNovo;
    QCheckBox* chkRemovido;
    QCheckBox* chkBruto;
    QCheckBox* chkConsistido;
    QPushButton* bo_Ok;
    bool confirmado = false;
    OpcoesCarga opcoes() const;

protected:
    void showEvent(QShowEvent* e) override;
};

// Profile picker: the current row is the chosen profile.
class TMostrarPerfisHidro : public QDialog {
    Q_OBJECT
public:
    explicit TMostrarPerfisHidro(QWidget* parent = nullptr);
    QTableWidget* grdPerfis;
    QPushButton* bo_Ok;
    bool confirmado = false;
    void carregar(const std::vector<import::hidro::PerfilHidro>& perfis);

protected:
    void showEvent(QShowEvent* e) override;
};

// The modal steps of the batch; tests replace them to answer without windows.
struct PassosLote {
    std::function<bool(TMostrarEstacoesHidroLote&)> escolherEstacoes;
    std::function<bool(TfrmConfigImport&)> configurar;
    std::function<bool(TMostrarPerfisHidro&)> escolherPerfil;
    // The station dialog for a code the database lacks; its IdEstacao, or
    // nothing when the user cancelled (the batch then stops).
    std::function<std::optional<int64_t>(const import::hidro::EstacaoHidro&)> novaEstacao;
};
PassosLote& passosLote();

// The two commands (inside the import frame, `progresso` its bar).
void ImportaDadosMDBLote(QWidget* parent, const QString& arquivo,
                         const std::function<void(int)>& progresso);
void ImportaDadosSecaoMDBLote(QWidget* parent, const QString& arquivo,
                              const std::function<void(int)>& progresso);

} // namespace tarvo::ui

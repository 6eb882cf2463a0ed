#pragma once
// "Dados de Seção": the cross-section of one station, drawn as a profile
// beside the table of its points, with the commands that insert, edit and
// delete points and clear the whole section. The analysis screen hosts one on
// its page "Secao transversal" (no frame; its menu merges into the main
// window's menu bar); the station bank shows another modally with a menu bar
// of its own. The point dialog "Ponto de Seção" types the points.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "db/records.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;

namespace tarvo::ui {

class Grafico;
class TTelaMedicao;

class TDigitarSecao : public QDialog {
    Q_OBJECT
public:
    // The editor the analysis screen hosts.
    static TDigitarSecao* instance();
    explicit TDigitarSecao(QWidget* parent = nullptr);

    Grafico* DesenhoSecao;           // the profile
    QTableWidget* DBGrid1;           // "Distância", "Cota"; read-only
    QLabel* lblGeometria;            // geometry at the stage under the mouse
    QMenuBar* barraMenu;             // the window's own menu bar (modal use)
    QMenu* mnuSecao;                 // "Seção transversal"
    QAction* Inserirponto1;          // "&Inserir ponto"
    QAction* omAlterarPonto;         // "&Alterar ponto"
    QAction* omDeletarPonto;         // "&Deletar ponto"
    QAction* Limparseotransversal1;  // "&Limpar seção transversal"

    // Which station to show: asked at every redraw. By default the station the
    // station table is positioned on.
    std::function<std::optional<int64_t>()> estacao;

    // Shows the section of a station modally, as a window of its own.
    static void executarModal(QWidget* parent, int64_t idEstacao);
    // Places the editor on a page of another window: no frame, no menu bar of
    // its own (the host merges mnuSecao).
    void hospedar(QWidget* pagina);

    // Redraws: title, chart and table from the point query of the station.
    void FormShow();

    std::optional<int64_t> idEstacao() const { return idEstacao_; }
    const std::vector<db::Ponto>& pontos() const { return pontos_; }
    // The point of the table's current row.
    std::optional<db::Ponto> pontoAtual() const;
    bool selecionarPonto(int64_t idPonto);

    // ---- commands
    void Inserirponto1Click();
    void omAlterarPontoClick();
    void DBGrid1DblClick() { omAlterarPontoClick(); }
    void omDeletarPontoClick();
    void Limparseotransversal1Click();

    // Shows the geometry of the wet section at a stage (cm) in lblGeometria.
    void mostrarGeometria(double cota);

    // Escape closes the window shown on its own; on a page it does nothing.
    void reject() override;

signals:
    // The station's points changed (inserted, edited, deleted or cleared).
    void pontosAlterados(int64_t idEstacao);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void carregarTabela();
    void atualizarComandos();
    void textoMargem();

    std::optional<int64_t> idEstacao_;
    std::vector<db::Ponto> pontos_;
    QString margem_;
};

// "Ponto de Seção": in insert mode it stores points one after another until
// it is closed; in edit mode it changes the distance and the elevation of one
// point and closes. The section lists and computes its points in distance
// order, so a point typed out of order takes its place at once.
class TDigitarPontoSecao : public QDialog {
    Q_OBJECT
public:
    enum class Modo { Inserir, Editar };
    explicit TDigitarPontoSecao(QWidget* parent = nullptr);

    QLineEdit* EditX;     // "Margem"
    QLineEdit* EditCota;  // "Cota"
    QPushButton* bo_Ok;   // "   &Ok"

    // Set by the caller before executar(): the mode, the station of new points
    // or the point to edit.
    Modo modo = Modo::Inserir;
    int64_t idEstacao = 0;
    int64_t idPonto = 0;
    // Called after each stored point with its key (the caller redraws).
    std::function<void(int64_t idPonto)> aoGravar;

    // Prepares the row and shows the dialog modally. An edited point that is
    // no longer in the table shows nothing. Returns whether a point was stored.
    bool executar();
    int gravados = 0;

    void bo_OkClick();

private:
    void iniciarInsercao();
    db::Ponto registro_;
};

// Connects the analysis screen to the section windows: the editor on the
// page "Secao transversal" with its menu, "Mostrar seção" of the criteria
// dialog, and the closing of the profile window when the analysis ends.
void conectarSecao(TTelaMedicao* tela);

} // namespace tarvo::ui

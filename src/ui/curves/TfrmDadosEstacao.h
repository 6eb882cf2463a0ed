#pragma once
// The station data summary, page "Dados gerais da estacao" of the analysis
// screen: the station's data and measurements, every segment fitted so far
// (validity, parameters, deviations) and every extrapolation with its 30
// points. Read-only: it changes nothing in the tables or in the curve set.
// The page also carries "   Salvar dados" (the three-sheet workbook) and the
// export of the selected extrapolation's points.
#include <QIcon>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "curves/resumo.h"
#include "fitting/analise.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidgetItem;

namespace tarvo::ui {

class ParamTreeView;
class TTelaMedicao;
class TPaginaTabela;

class TfrmDadosEstacao : public QWidget {
    Q_OBJECT
public:
    // The summary of the analysis screen (placed on its page when the screen is made).
    static TfrmDadosEstacao* instance();
    explicit TfrmDadosEstacao(fitting::Analise& analise, QWidget* parent = nullptr);

    fitting::Analise& analise() { return analise_; }
    const curves::ResumoEstacao& resumo() const { return resumo_; }

    QPushButton* SpeedButton1;        // "   Salvar dados"
    QTabWidget* pagDados;             // "Dados da estacao", "Curvas"

    // ---- page "Dados da estacao"
    QLineEdit* edtCodigo;
    QLineEdit* edtNome;
    QLineEdit* edtRio;
    QLineEdit* edtTotalMedidas;
    QLineEdit* edtCotaMin;
    QLineEdit* edtCotaMax;
    QLineEdit* edtVazaoMin;
    QLineEdit* edtVazaoMax;
    QLineEdit* edtDataMin;
    QLineEdit* edtDataMax;
    QTableWidget* grdMedidas;

    // ---- page "Curvas", left: "Curvas tracadas"
    QWidget* tabCurvas;
    QSplitter* splCurvas;
    QGroupBox* grpCurvas;
    QListWidget* lstCurvas;
    QTabWidget* pagCurva;             // "Validade", "Parâmetros" (x2), "Desvios"
    QWidget* tabValidade;
    QWidget* tabParmPotencial;
    QWidget* tabParmPolinomio;
    QWidget* tabDesvios;
    QListWidget* lstValidade;
    QLineEdit* edtCotaMinima;
    QLineEdit* edtCotaMaxima;
    QLineEdit* edtVazaoMinima;
    QLineEdit* edtVazaoMaxima;
    QFrame* shpCorPotencial;
    QLineEdit* edtCurvaPot;
    QLineEdit* edtAlgoritmoPot;
    QLineEdit* edtH0;
    QLineEdit* edtK;
    QLineEdit* edtM;
    QLineEdit* edtR;
    QFrame* shpCorPolinomio;
    QLineEdit* edtCurvaPol;
    QLineEdit* edtAlgoritmoPol;
    QListWidget* lstCoeficientes;
    // The diagnostics of the selected segment under its parameters (points
    // in the fit, spread, h0 interval, tests with their verdicts at 5 %,
    // deviations within ±5 % and ±10 %, warnings): "Grandeza", "Valor".
    QTableWidget* grdDiagnosticoPot;
    QTableWidget* grdDiagnosticoPol;
    QTableWidget* grdDesvios;

    // ---- page "Curvas", right: "Extrapolacoes"
    QGroupBox* grpExtrapolacoes;
    QListWidget* lstExtrapolacoes;
    QTabWidget* pagExtrapolacao;      // "Parâmetros", "Medidas extrapoladas"
    QLineEdit* edtTrecho;
    QFrame* shpCorTrecho;
    QFrame* shpCorExtrapolacao;
    QLineEdit* edtTrechoExtrapolado;
    QLineEdit* edtAlgoritmo;
    QLabel* lblKManning;
    QLineEdit* edtKManning;
    QTableWidget* grdExtrapolacao;
    QToolButton* boExportarmedida;    // export of "Medidas extrapoladas"
    // ---- page "Tabela": the rating table of the curve set
    TPaginaTabela* tabTabela;

    // ---- page "Curvas oficiais": the agency's curves stored for the station
    QTableWidget* grdCurvasOficiais;

    // The parameters tree, kept hidden: it ties an extrapolation to its segment.
    ParamTreeView* trvParametros;

    // ---- operations
    // Clears the detail pages (not the entries).
    void FormShow();
    // A new analysis: no entries, empty lists and tree, clear pages, and the
    // station data and measurements of the analysis read again.
    void LimpaCurvas();
    // Reads the station data (quDadosEstacaoAtual) and fills the measurement grid.
    void carregarDadosEstacao();
    // Curve entry of segment k (normally the one just added), with the
    // descriptions of its bounds.
    void MontaDadosCurva(int k, const std::vector<std::string>& validade);
    void MontaDadosCurva(const std::vector<std::string>& validade) {
        MontaDadosCurva(analise_.NumTrechos(), validade);
    }
    // Extrapolation entry of extrapolation q (from 1) of segment s. The stage
    // reached is `cotaAlvo` or, without it, the last point's. A segment with
    // no curve entry shows "Problema ao gerar dados de extrapolação" and
    // closes the analysis (returns false).
    bool MontaDadosExtrapolacao(int s, int q, std::optional<double> cotaAlvo = std::nullopt);

    void lstCurvasSelectItem(int linha);
    void lstExtrapolacoesSelectItem(int linha);
    // "   Salvar dados": the workbook of the station.
    void SpeedButton1Click();
    // The points of the selected extrapolation to a spreadsheet.
    void boExportarmedidaClick();

    // Extrapolation shown on the pages (its number in the analysis), if any.
    std::optional<int> extrapolacaoSelecionada() const { return extrapSelecionada_; }
    // Icon of each entry, by the entry's `Icone`.
    const QList<QIcon>& icones() const { return icones_; }
    static QIcon iconeCurva(uint32_t cor);
    static QIcon iconeExtrapolacao(uint32_t cor);

    // Closes the analysis after a failed extrapolation entry (set by the screen).
    std::function<void()> fecharAnalise;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void criarPaginaDados();
    void criarPaginaCurvas();
    void preencherMedidas();
    void criarPaginaOficiais();
    void preencherCurvasOficiais();
    void reconstruirCurvas();
    void reconstruirExtrapolacoes();
    void adicionarNo(QTreeWidgetItem* pai, const curves::NoParametro& no);
    QTreeWidgetItem* noDaCurva(int s) const;
    void mostrarPagina(QWidget* mostrar, QWidget* esconder);
    void atualizarExportacao();
    void metadeEsquerda();

    fitting::Analise& analise_;
    curves::ResumoEstacao resumo_;
    QList<QIcon> icones_;
    QTreeWidgetItem* raizCurvas_ = nullptr;
    std::optional<int> extrapSelecionada_;
};

// Places the summary on the page "Dados gerais da estacao" of the analysis
// screen and connects it to the screen's fitting runs and analysis starts.
void montarDadosGerais(TTelaMedicao* tela);

} // namespace tarvo::ui

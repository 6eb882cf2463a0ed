#pragma once
// The measurement analysis screen: the stage-discharge chart of one station's
// measurements with the fitted segments drawn over them, the panel of the
// current measurement with its navigation, the deviations of that measurement
// from each segment, the equations legend and the menus merged into the main
// window. The station analysis itself (segments, deviations, exclusions) is
// the engine's fitting::Analise; this window only calls its routines and
// draws what they give back.
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "curves/oficial.h"
#include "fitting/analise.h"
#include "ui/views/PainelMedicao.h"

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QPrinter;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace tarvo::ui {

class Grafico;
class ComandosGrafico;
class ParamTreeView;
class TfrmParmsCurva;
class TCriterioExclusao;
class TResiduos;

// Commands of later work: each stays disabled until its hook is set.
struct GanchosAnalise {
    // "Ajuste &manual" -> "Fixando h0", "Fixando os três parâmetros"
    std::function<void()> FixandoH0;
    std::function<void()> FixandoTresParametros;
    // "&Extrapolação" -> "&Logarítmica", "&Stevens", "&Manning" (and the popup twins)
    std::function<void()> ExtrapLog;
    std::function<void()> ExtrapStevens;
    std::function<void()> ExtrapManning;
    // Station summary: a segment was added with the descriptions of its bounds.
    std::function<void(int trecho, const std::vector<std::string>& validade)> MontaDadosCurva;
    // Station summary and the other pages: rebuild at every analysis start.
    std::function<void()> aoIniciarAnalise;
    // Pages of other windows: called when the analysis ends (screen closed).
    std::function<void()> aoEncerrarAnalise;
};

class TTelaMedicao : public QWidget, public CamposMedicao {
    Q_OBJECT
public:
    static TTelaMedicao* instance();
    explicit TTelaMedicao(QWidget* parent = nullptr);
    ~TTelaMedicao() override;

    fitting::Analise& analise() { return *analise_; }
    GanchosAnalise ganchos;

    // ---- pages
    QTabWidget* pagTelaMedicao;
    QWidget* tabGraficoMedicoes;   // "Medicoes da estacao"
    QWidget* tabSecaoTransversal;  // "Secao transversal"
    QWidget* tabDadosGerais;       // "Dados gerais da estacao"
    QWidget* tabAnalisarDados;     // "Analisar dados"
    QWidget* tabResiduos;          // "Resíduos": its contents are built the first time it shows
    // The page's contents; null until it has shown once.
    TResiduos* residuos() const { return residuos_; }

    // ---- page "Medicoes da estacao"
    QLabel* lblCaption;            // the window caption, shown above the buttons
    QPushButton* sbtCotaVazao;     // "   Ajuste de curva"
    QPushButton* sbtExtrapolacao;  // "   Extrapolacao"
    QToolButton* sbtFaixas;        // "Faixas de incerteza": om_FaixasIncerteza as a button
    Grafico* grafico;              // the chart `Grafico`
    ComandosGrafico* comandos;     // its view commands
    PainelMedicao* pnlMedicao;     // "Dados da medicao": the fields below are its own
    // lbCota, lbVazao, lbArea, lbVelocidade, lbNumero, lbData: CamposMedicao
    QLabel* lbPercentual;          // "Desvio %": kept hidden on this screen
    QToolButton* btPrimeiraMedicao;
    QToolButton* btVoltaMedicao;
    QToolButton* btAvancaMedicao;
    QToolButton* btUltimaMedicao;
    QTreeWidget* lstDesvios;
    // Warnings about the fits, one line per warning ("Trecho k: Atenção: ...");
    // hidden while there are none. They never stop anything.
    QListWidget* lstAvisos;
    ParamTreeView* trvLegenda;
    QLabel* lblParametros;

    // ---- menus (MenuMedicao)
    QMenu* mnuCurvaTarvo;          // "&Curva Tarvo"
    QMenu* mnuExtrapolacao;        // "&Extrapolação"
    QMenu* mnuOpcoes;              // "&Opções"
    QAction* Seleodeparmetros1;    // "Seleção de critérios"
    QMenu* om_AjusteManual;        // "Ajuste &manual"
    QAction* FixandoH01;           // "Fixando h0"
    QAction* Fixandoostrsparmetros1; // "Fixando os três parâmetros"
    QAction* Excluirpontos1;       // "&Excluir pontos (somente dos cálculos)"
    QAction* Inicializarajuste1;   // "&Inicializar ajuste"
    QAction* SalvarFigura1;        // "Salvar figura..."
    QAction* Imprimir1;            // "Imprimir..." (Ctrl+P)
    QAction* ExportarPdf1;         // "Exportar PDF..."
    QAction* Desfazertrecho1;      // "&Desfazer último trecho" (Ctrl+Z)
    QAction* om_ExtrapLog;         // "&Logarítmica"
    QAction* om_ExtrapStevens;     // "&Stevens"
    QAction* om_ExtrapManning;     // "&Manning"
    QAction* Defaultdecores1;      // "Default de cores e algoritmos para curvas"
    // "Faixas de incerteza" (checkable): the 95 % confidence and prediction
    // bands of the power-law segments as light areas under the drawing
    QAction* om_FaixasIncerteza;
    QMenu* popExtrapolacao;
    QAction* mnuLog;               // "&Logarítmica"
    QAction* mnuStevens;           // "Stevens"
    QAction* mnuManning;           // "Manning"

    // ---- the station
    // Opens (or reopens) the analysis of a station: the measurement query is
    // rebuilt for the whole station and the analysis starts.
    void abrirEstacao(int64_t idEstacao);
    bool analiseAberta() const { return aberta_; }

    // ---- the station's data changed underneath the analysis
    // Whether the station row or its measurements differ from what the
    // analysis read when it started.
    bool dadosMudaram();
    // After stored data changed: the section is read again; when the
    // station or its measurements changed the analysis restarts with them,
    // asking first when segments are fitted ("Não" keeps them and marks the
    // analysis stale); a deleted station closes the screen.
    void verificarDadosAlterados();
    // The analysis shows data older than what is stored.
    bool desatualizada() const { return desatualizada_; }

    // ---- analysis lifecycle
    void IniciarAnalise();
    void EncerrarAnalise();

    // ---- drawing
    void TracarPontosSecao();
    void TracarPontosTrecho(int k);
    void TracarCurvaTrecho(int k);
    void GeraLegenda(int k);
    // Draws the whole curve set again on a cleared chart (measurements,
    // segments, extrapolations) and rebuilds the legend and the summary:
    // after a curve file is loaded or the last addition is taken back.
    void RedesenharCurvas();
    // The legend node text of segment k.
    QString textoLegenda(int k) const;
    void AtualizaDesvios();
    // The band areas of the chart follow the segments and the toggle (no replot).
    void atualizarFaixas();
    // The warning lines of every segment.
    void atualizarAvisos();

    // ---- current measurement
    std::optional<size_t> posicao() const { return pos_; }
    // Moves to the measurement at `pos` of the list: marker, panel, deviations.
    void irParaMedida(size_t pos);
    void dbNavBtnFirstClick();
    void btVoltaMedicaoClick();
    void btAvancaMedicaoClick();
    void btUltimaMedicaoClick();
    // Picks the measurement whose discharge and stage match the chart item
    // nearest to the last mouse position (`nearest` its index, -1 for none).
    void GraficoClick(qint64 nearest);

    // ---- commands
    void Seleodeparmetros1Click();  // also sbtCotaVazaoClick
    void sbtCotaVazaoClick() { Seleodeparmetros1Click(); }
    void Excluirpontos1Click();
    void Inicializarajuste1Click();
    // Takes back the last segment or extrapolation added.
    void Desfazertrecho1Click();
    void sbtExtrapolacaoClick();
    void Defaultdecores1Click();
    void om_FaixasIncertezaClick();
    void pagTelaMedicaoChange(int pagina);
    // The chart page with its title block (station, river, period of the
    // measurements shown, the segments' equations, today's date): printed
    // through the system's print dialog, or written as a PDF file.
    QStringList cabecalhoImpressao() const;
    bool imprimirPagina(QPrinter& impressora) const;
    bool exportarPdf(const QString& arquivo) const;
    void Imprimir1Click();
    void ExportarPdf1Click();

signals:
    // The stale mark was set or cleared; `texto` says which station, empty when cleared.
    void desatualizadaMudou(const QString& texto);

public:

    // ---- menu merging into the main window's menu bar (after "&Arquivo")
    void definirBarraMenus(QMenuBar* barra) { barra_ = barra; }
    // Menus merged while a page shows (page 0 gets MenuMedicao; the section
    // editor and the data charts give theirs for pages 1 and 3; page 4,
    // "Resíduos", has none).
    void definirMenusPagina(int pagina, const QList<QMenu*>& menus);
    void mesclarMenus();
    void desmesclarMenus();
    QList<QMenu*> MenuMedicao() const;

    // Refreshes the enabled states of the commands from the analysis state
    // and the hooks that are set.
    void atualizarComandos();

    // ---- modal steps, replaceable so tests can answer them
    // Runs the criteria dialog (after FormShow); true when it was accepted.
    std::function<bool(TfrmParmsCurva&)> executarCriterios;
    // Runs the exclusion criteria dialog.
    std::function<void(TCriterioExclusao&)> executarExclusao;
    // Takes the screen out of the main window (set by the main window).
    std::function<void()> retirarDoPainel;

    TCriterioExclusao* criterioExclusao() const { return exclusao_; }

    // ---- the agency's official curves of the station (HidroWeb)
    QCheckBox* chkCurvasOficiais;  // "Curvas oficiais": reference lines on the chart
    QComboBox* cboPeriodoOficial;  // which period they show
    QAction* CurvasOficiais1;      // "&Opções" > "Curvas oficiais", the same switch
    QLabel* lbOficial;             // "Oficial: 3,25%" / "sem curva oficial"
    const std::vector<curves::CurvaOficial>& curvasOficiais() const { return oficiais_; }
    // Reads the station's official curves again and refills the period list.
    void carregarCurvasOficiais();
    // Shows or hides the reference lines (the check box and the menu item follow).
    void mostrarCurvasOficiais(bool sim);
    // Redraws the reference lines for the period chosen.
    void atualizarCurvasOficiais();
    // After a move to another measurement: the panel's deviation from the
    // official curve valid on its date and, when the lines follow the current
    // measurement's period, the lines.
    void medidaAtualOficial();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void criarPaginaMedicoes();
    void criarMenus();
    void mostrarMedida();
    // The measurements and the section drawn on a cleared chart, the first
    // measurement current (or the empty panel when there is none).
    void pontosNoInicio();
    void atualizarNavegacao();
    void recolocarMarcador();
    void verificarListaVazia();
    void elevarEixos(double vazao, double cota);
    void marcarPontosTrecho(int k);
    void criarCurvasOficiais(QHBoxLayout* barra, PainelMedicao* painel);
    void tracarCurvasOficiais();

    std::unique_ptr<fitting::Analise> analise_;
    void marcarDesatualizada(bool sim);
    // The caption: code and name of the station, the river's name when it has one.
    void atualizarTitulo();
    int64_t idEstacao_ = 0;
    bool aberta_ = false;
    std::size_t marca_ = 0;
    bool desatualizada_ = false;
    std::optional<size_t> pos_;
    QPointer<QMenuBar> barra_;
    static constexpr int kPaginas = 5;
    QList<QMenu*> menusPagina_[kPaginas];
    TResiduos* residuos_ = nullptr;
    QList<QMenu*> mesclados_;
    TCriterioExclusao* exclusao_ = nullptr;
    std::vector<curves::CurvaOficial> oficiais_;
};

} // namespace tarvo::ui

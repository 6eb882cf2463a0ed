#pragma once
// The data charts, page "Analisar dados" of the analysis screen: the
// station's measurements as stage against discharge, wetted area and mean
// velocity, for looking at them before fitting. The user paints groups of
// measurements in colours, walking through them or by a criterion ("Colorir
// pontos"); every group becomes a legend entry, and the groups can be handed
// on to fit one curve segment each ("Curva tarvo").
//
// What is drawn and the groups themselves are views::DadosGraficos (engine);
// this window holds the charts, buttons and menus around it.
#include <QColor>
#include <QList>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "fitting/analise.h"
#include "ui/views/PainelMedicao.h"
#include "views/graficos.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace tarvo::ui {

class Grafico;
class TColorirPontos;
class TTelaMedicao;

class TGraficos : public QWidget, public CamposMedicao {
    Q_OBJECT
public:
    // Charts that follow an analysis: they show its measurement list.
    explicit TGraficos(fitting::Analise& analise, QWidget* parent = nullptr);
    // Charts of one station on their own: its measurements as stored.
    explicit TGraficos(int64_t idEstacao, QWidget* parent = nullptr);
    ~TGraficos() override;

    // The station shown (0: none).
    int64_t estacao() const;
    views::DadosGraficos& dados() { return dados_; }
    const views::DadosGraficos& dados() const { return dados_; }

    // ---- top bar
    QPushButton* sbtCotaVazao;       // "Cota x Vazao" (toggle)
    QPushButton* sbtCotaArea;        // "Cota x Area" (toggle)
    QPushButton* sbtCotaVelocidade;  // "Cota x Velocidade" (toggle)
    QPushButton* btSelecionarCor;    // "Selecionar cor"
    QPushButton* btColorirPontos;    // "Colorir pontos"
    QPushButton* btCurvaTarvo;       // "Curva tarvo"

    // The earlier build shows the charts without the three chart buttons.
    void mostrarBotoesGraficos(bool visiveis);

    // ---- charts, in the panel pnlGeral
    QWidget* pnlGeral;
    Grafico* rcCotaVazao;
    Grafico* rcCotaArea;
    Grafico* rcCotaVelocidade;
    // The chart of a quantity.
    Grafico* grafico(views::Grandeza q) const;
    views::GraficosDados modelos() const;

    // ---- bottom band
    PainelMedicao* pnlMedicao;         // "Dados da medicao": the fields below are its own
    // lbCota, lbVazao, lbArea, lbVelocidade, lbNumero, lbData: CamposMedicao
    QToolButton* DBNavigationButton1;  // previous measurement
    QToolButton* DBNavigationButton;   // next measurement
    QListWidget* lstLegenda;

    // ---- menus (MenuGraficos)
    QMenu* mnuGrafico;               // "&Gráfico"
    QAction* mniGeral;               // "&Geral"
    QAction* mniCotaVazao;           // "Cota x &Vazão"
    QAction* mniCotaArea;            // "Cota x &Área"
    QAction* mniCotaVelocidade;      // "Cota x V&elocidade"
    QAction* mniSalvarFigura;        // "&Salvar figura"
    QMenu* mnuEscala;                // "&Escala"
    QAction* mniDecimalX;            // "Eixo X (vazão, área e velocidade)" -> "&Decimal"
    QAction* mniLogX;                //   -> "&Logarítmica"
    QAction* mniDecimalY;            // "Eixo Y (cota)" -> "&Decimal"
    QAction* mniLogY;                //   -> "&Logarítmica"
    QMenu* mnuOpcoesCores;           // "&Opções de cores"
    QAction* Selecionarcor4;         // "&Selecionar cor"
    QAction* Colorirpontos1;         // "&Colorir pontos"
    QAction* BitBtn2;                // "&Descolorir"
    QMenu* mnuLegenda;               // "&Legenda": one entry per group, no action
    QMenu* mnuGerarCurvaTarvo;       // "Gerar Curva-Tarvo"
    QAction* GerarCurvaTarvo1;       // "Gerar Curva-Tarvo"
    QList<QMenu*> MenuGraficos() const;
    // "Selecionar cor" of each chart's popup, in the order of the charts.
    std::array<QAction*, views::NumGraficosDados> popSelecionarCor{};

    // ---- handlers
    // Full reset and redraw: view settings back to their opening state, then
    // redesenhar().
    void FormShow();
    // Everything drawn rebuilt from the analysis' measurement list; view
    // settings (buttons, axis types, zoom) stay.
    void redesenhar();
    void DBNavigationButtonClick();   // next
    void DBNavigationButton1Click();  // previous
    void Selecionarcor4Click();       // a new group in a colour chosen now
    void Colorirpontos1Click();
    void BitBtn2Click();              // "&Descolorir", after a confirmation
    void GerarCurvaTarvo1Click();
    void mniGeralClick();
    void mniCotaVazaoClick();
    void mniCotaAreaClick();
    void mniCotaVelocidadeClick();
    void mniSalvarFiguraClick();
    void mniDecimalXClick();
    void mniLogXClick();
    void mniDecimalYClick();
    void mniLogYClick();
    void sbtCotaVazaoClick();
    void sbtCotaAreaClick();
    void sbtCotaVelocidadeClick();
    // A click on a chart: `nearest` is the index of the drawn item nearest to
    // the pointer (-1 for none).
    void graficoClick(views::Grandeza q, qint64 nearest);

    // Paints the measurements meeting a criterion (the colouring dialog);
    // returns how many were painted.
    std::size_t colorir(const views::CriterioCor& c, views::Cor cor);

    // The charts follow the analysis: a new start (or a changed measurement
    // list) redraws them the next time the page shows.
    void analiseIniciada();
    bool desatualizado() const;

    // ---- modal steps, replaceable so tests can answer them
    // The colour chooser: an invalid colour means cancelled.
    std::function<QColor(QWidget*, const QColor&)> escolherCor;
    // Runs the colouring dialog.
    std::function<void(TColorirPontos&)> executarColorir;
    // Hands the groups over to fit one segment each (set by the analysis
    // screen); without it "Curva tarvo" says where the fitting is done.
    std::function<void(const std::vector<views::GrupoPontos>&)> gerarCurvaTarvo;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void criarControles();
    void criarMenus();
    void dispor();
    void alternar(QPushButton* botao, QAction* item);
    void marcarGrafico(QAction* item);
    void mostrarMedida();
    void atualizarLegenda();
    void replotar();
    void reiniciarZoom();

    std::vector<db::Medida> medidasFonte() const;

    fitting::Analise* analise_ = nullptr;
    int64_t idEstacao_ = 0;
    views::DadosGraficos dados_;
    bool pendente_ = true;
    int64_t estacaoDesenhada_ = 0;
};

// Shows the data charts of a station in a window of their own, modally, with
// the caption given (e.g. "Analisar dados - estacao: <code> <description>").
// The groups painted there are not fitted: that is done on the analysis
// screen's page.
void mostrarGraficosEstacao(QWidget* parent, int64_t idEstacao, const QString& titulo);

// Places the data charts on the analysis screen's page "Analisar dados",
// gives the screen their menus for that page and has them follow every
// start of the analysis.
TGraficos* montarAnalisarDados(TTelaMedicao* tela);

} // namespace tarvo::ui

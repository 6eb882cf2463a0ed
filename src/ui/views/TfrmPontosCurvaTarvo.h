#pragma once
// "Conjuntos de pontos definidos": the groups painted on the data charts, one
// row each, ticked to fit a curve segment to each of them. Ticking a row asks
// for the algorithm and its parameter (initial h0 or degree); "Traçar curvas
// para trechos selecionados" fits the ticked sets after the segments already
// in the analysis, each in its group's colour, and draws them on the
// analysis chart.
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "views/graficos.h"

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvo::ui {

class TTelaMedicao;

// "Algoritmo": a drop-down list with "Potencial (QELM)" and "Polinomial".
class TfrmEscolherAlgoritmo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEscolherAlgoritmo(QWidget* parent = nullptr);
    QComboBox* cbAlgoritmo;
    QPushButton* bo_Ok;
    bool confirmado = false;
    // 1 power law, 2 polynomial; 0 while nothing is chosen
    int algoritmo() const;
    void bo_OkClick();
    // Shows it modally: the algorithm chosen, nothing when cancelled.
    static std::optional<int> pedir(QWidget* parent);
};

class TfrmPontosCurvaTarvo : public QDialog {
    Q_OBJECT
public:
    // `cotaMinima`: the station's lowest measured stage, as the charts hold it.
    TfrmPontosCurvaTarvo(TTelaMedicao* tela, std::vector<views::GrupoPontos> grupos,
                         double cotaMinima, QWidget* parent = nullptr);

    QTreeWidget* lstPontos;
    QPushButton* Button1; // "Traçar curvas para trechos selecionados"

    enum Coluna { ColNumero = 0, ColSelecao, ColDe, ColAte, ColAlgoritmo, ColParametro };
    static constexpr const char* kNaoDefinido = "não definido";

    void FormShow();
    // A row became ticked: its algorithm and parameter are asked for at once.
    void lstPontosChange(QTreeWidgetItem* item);
    void lstPontosClick();
    // Fits the ticked sets; the dialog closes whatever happens. Returns how
    // many segments were added.
    int Button1Click();

    // ---- modal steps, replaceable so tests can answer them
    std::function<std::optional<int>(QWidget*)> escolherAlgoritmo;
    std::function<std::optional<double>(QWidget*, const QString& caption)> digitarNumero;

private:
    void ajustarMarcados(int& feitos);

    TTelaMedicao* tela_;
    std::vector<views::GrupoPontos> grupos_;
    double cotaMinima_;
    QTreeWidgetItem* editando_ = nullptr;
    bool preenchendo_ = false;
};

// Opens the dialog for the groups of the data charts (the charts' "Curva tarvo").
void gerarCurvasDosGrupos(TTelaMedicao* tela, const std::vector<views::GrupoPontos>& grupos,
                          double cotaMinima, QWidget* parent);

} // namespace tarvo::ui

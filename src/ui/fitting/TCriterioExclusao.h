#pragma once
// "Definir critérios para excluir pontos": ranges of date, stage, discharge,
// area, measurement number or velocity whose measurements are left out of
// every calculation of the analysis (they stay in the table).
#include <QDialog>
#include <vector>

#include "fitting/criterios.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

namespace tarvo::ui {

class TCriterioExclusao : public QDialog {
    Q_OBJECT
public:
    // Works on the analysis' list of criteria, which it keeps in grid order.
    explicit TCriterioExclusao(std::vector<fitting::CriterioExclusao>& criterios,
                               QWidget* parent = nullptr);

    QComboBox* cbDefineCriterio;  // "Período", "Cota", "Vazão", "Área", "Medições", "Velocidade"
    QStackedWidget* paginas;      // the pair of bound inputs of the chosen type
    QLineEdit* edData1;
    QLineEdit* edData2;
    QLineEdit* edValor1;          // numbers: stage, discharge, area, velocity
    QLineEdit* edValor2;
    QSpinBox* seNumero1;          // measurement numbers
    QSpinBox* seNumero2;
    QTableWidget* grCriterio;     // type, lower bound, upper bound
    QPushButton* Button1;         // "&Insere critério"
    QPushButton* Button2;         // "&Deleta critério"
    QPushButton* Button3;         // "&I&nicializa critérios"
    QPushButton* bo_Fechar;

    // Opening state: type "Período", empty dates, zero numbers; the grid shows
    // the criteria in force.
    void FormShow();
    void cbDefineCriterioChange(int tipo);
    // Adds the criterion typed in the inputs; false (with a message) when its
    // bounds do not convert.
    bool Button1Click();
    void Button2Click();
    void Button3Click();
    // Drops every criterion without asking (the analysis screen closes).
    void limpar();

    int numCriterios() const { return static_cast<int>(criterios_.size()); }

private:
    void preencherGrade();
    void lerGrade();
    void limparEntradas(int tipo);

    std::vector<fitting::CriterioExclusao>& criterios_;
};

} // namespace tarvo::ui

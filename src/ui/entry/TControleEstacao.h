#pragma once
// "Banco de Estações": the station list with the operations on a station and
// shortcuts to its measurements, cross-section, analysis and data charts.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "db/records.h"

class QAction;
class QMenuBar;
class QPushButton;

namespace tarvo::ui {

class TSelecionarEstacao;

class TControleEstacao : public QDialog {
    Q_OBJECT
public:
    static TControleEstacao* instance();
    explicit TControleEstacao(QWidget* parent = nullptr);

    TSelecionarEstacao* lista;              // bank-window columns
    QPushButton* DBNavigationButton4;       // "&Inserir estação"
    QPushButton* DBNavigationButton3;       // "&Deletar estação"
    QPushButton* DBNavigationButton5;       // "&Editar estação"
    QPushButton* DBNavigationButton6;       // "A&nalisar dados"
    QPushButton* DBNavigationButton2;       // "&Ajustar curvas"
    QPushButton* DBNavigationButton1;       // "&Medições de vazão"
    QPushButton* DBNavigationButton;        // " &Seção transversal"
    QMenuBar* menu;

    // Windows of other subsystems, opened for the selected station (already
    // positioned on the station table). While one is unset its button and
    // menu item stay disabled.
    using Atalho = std::function<void(QWidget* parent, const db::EstacaoLista& estacao)>;
    Atalho analisarDados;   // data analysis charts
    Atalho ajustarCurvas;   // analysis screen, shown modally
    Atalho secaoTransversal; // cross-section window, shown modally
    // Enables the buttons whose windows are connected.
    void atualizarAtalhos();

    // "Analisar dados - estacao: <code> <description>", then "  (<river>)"
    // when the station's river is found.
    static QString tituloAnalisarDados(const db::EstacaoLista& e);
    // "<code>  <description> (<river>)": the measurement list's caption.
    static QString tituloMedicoes(const db::EstacaoLista& e);

    void DBNavigationButton4Click();
    void DBNavigationButton3Click();
    void DBNavigationButton5Click();
    void DBNavigationButton6Click();
    void DBNavigationButton2Click();
    void DBNavigationButton1Click();
    void DBNavigationButtonClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    // The selected row when it is still in qu_estacao1, with the station table positioned on it.
    std::optional<db::EstacaoLista> estacaoSelecionada();
    void refrescar();
    QAction* mnuAnalisar_ = nullptr;
    QAction* mnuAjustar_ = nullptr;
    QAction* mnuSecao_ = nullptr;
};

} // namespace tarvo::ui

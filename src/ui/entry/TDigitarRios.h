#pragma once
// "Rios": the rivers of the data folder, by name, with the commands that
// create a river and rename the selected one. An empty folder gets its first
// rivers here; a station may also stay without one.
#include <QDialog>
#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace tarvo::ui {

class TDigitarRios : public QDialog {
    Q_OBJECT
public:
    explicit TDigitarRios(QWidget* parent = nullptr);

    QListWidget* lstRios;     // one row per river, keyed by IdRio
    QPushButton* bo_Novo;     // "&Novo"
    QPushButton* bo_Renomear; // "&Renomear"
    QPushButton* bo_Fechar;   // "&Fechar"

    // Shows the list modally; true when a river was created or renamed.
    static bool executar(QWidget* parent);

    // Asks the name of a river (caption, initial text); nothing when cancelled.
    // Replaceable so tests can answer it.
    std::function<std::optional<QString>(const QString& caption, const QString& inicial)> pedirNome;

    void reabrir();
    std::optional<double> rioSelecionado() const;
    bool selecionar(double idRio);
    void bo_NovoClick();
    void bo_RenomearClick();
    bool alterou = false;

private:
    void atualizarBotoes();
};

} // namespace tarvo::ui

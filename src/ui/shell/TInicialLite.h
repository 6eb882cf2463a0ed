#pragma once
// Main window of the earlier modal build: title panels and status bar only;
// every command that works on one station asks for it in a modal picker.
#include <QMainWindow>

class QAction;
class QLabel;

namespace tarvo::ui {

class PainelDireito;

class TInicialLite : public QMainWindow {
    Q_OBJECT
public:
    explicit TInicialLite(QWidget* parent = nullptr);
    static TInicialLite* instance();

    QAction* DNAEEsec1;
    QAction* Hidrologiacop1;
    QAction* Hidromdb1;
    QAction* Hidrologiasec1;
    QAction* Hidromdb2;
    QAction* TabeladeriosHidro1;
    QAction* HidroWeb1;
    QAction* Estao1;
    QAction* Mediesdeestao1;
    QAction* Seo1;
    QAction* Rios2;            // "R&ios": create and rename rivers
    QAction* Localizaodedados1;
    QAction* Sair1;
    QAction* Avaliartrechos1;
    QAction* Rio1;
    QAction* Rios1;
    QAction* Sobre2;

    PainelDireito* painel;
    QLabel* stsDiretorio;
    bool initialised = false;

    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool mostrada_ = false;
};

} // namespace tarvo::ui

#pragma once
// The main window: menus, toolbar, the station list on the left, the analysis
// screen (or the title and credits panels) on the right, the data directory in
// the status bar.
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace tarvo::ui {

class TSelecionarEstacao;

// The right pane: title panel and credits panel centred together until a
// screen is placed in it, which then fills it.
class PainelDireito : public QWidget {
    Q_OBJECT
public:
    explicit PainelDireito(QWidget* parent = nullptr);
    QWidget* Panel2;
    QWidget* Panel3;
    void colocar(QWidget* tela);  // place a screen filling the pane
    void retirar();               // back to the title panels
    QWidget* tela() const { return tela_; }
    void FormPaint();             // centres the title panels

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    QWidget* tela_ = nullptr;
};

// One import command of the "&Importar dados" menu.
struct ComandoImportacao {
    QString tituloDialogo;  // open dialog title
    QString filtro;         // open dialog filter
    QString caption;        // progress window caption; empty = no progress window
    // The import itself, reporting progress 0..100.
    std::function<void(const QString& arquivo, const std::function<void(int)>& progresso)> importar;
    std::function<void()> depois; // refresh afterwards
};

// The frame around an import for any main window: open dialog, progress
// window, import, refresh.
void executarImportacao(QWidget* parent, const ComandoImportacao& cmd);

class TInicial : public QMainWindow {
    Q_OBJECT
public:
    explicit TInicial(QWidget* parent = nullptr);
    static TInicial* instance();

    // ---- menu items, named as the commands they run
    QMenu* mnuArquivo;
    QAction* DNAEEsec1;
    QAction* Hidrologiacop1;
    QAction* Hidromdb1;
    QAction* Hidrologiasec1;
    QAction* Hidromdb2;
    QAction* TabeladeriosHidro1;
    QAction* HidroWeb1;        // "HidroWeb (*.csv, *.zip)"
    QAction* Estao1;
    QAction* Mediesdeestao1;
    QAction* EditarEstacao1;   // "E&ditar estação": the selected station
    QAction* Rios2;            // "R&ios": create and rename rivers
    QAction* Localizaodedados1;
    QAction* Sobre2;
    QAction* Sair1;

    // ---- toolbar
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;

    QWidget* Panel5;  // left pane
    QWidget* Panel6;  // toolbar strip
    QSplitter* Splitter1;
    PainelDireito* Panel1;
    QLabel* stsDiretorio;

    bool initialised = false;
    QString dataDirectory;

    // Showing steps: centre the panels, establish the data location once,
    // reopen the station list and place it.
    void FormShow();
    // The one path after anything changed stored station data (an import, a
    // station, river or measurement edit): the station list is read again,
    // keeping its selection, and dadosEstacaoAlterados tells the open
    // analysis to check its station.
    void dadosAlterados();
    // The same, for the callers that reload after an import.
    void recarregarEstacoes() { dadosAlterados(); }
    // Runs the frame around an import: open dialog, progress window, import, refresh.
    void executarImportacao(const ComandoImportacao& cmd);
    // The analysis screen placed into / taken out of the right pane.
    void colocarTela(QWidget* tela) { Panel1->colocar(tela); }
    void fecharTela() { Panel1->retirar(); }

    // Hooks the later windows connect (left empty, their commands stay disabled).
    std::function<void()> aoMudarDiretorio;
    // Asked before the analysis on screen is discarded, with the end of the
    // question ("fechar o programa"): unsaved curves are offered for saving;
    // false when the user cancelled.
    std::function<bool(const QString& antesDe)> salvarCurvasAntesDe;

signals:
    void dadosRecarregados();
    void dadosEstacaoAlterados();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool estabelecerLocalizacao();
    bool mostrada_ = false;
    void Localizaodedados1Click();
    void Sobre2Click();
    void criarMenus();
    void criarPaineis();
};

} // namespace tarvo::ui

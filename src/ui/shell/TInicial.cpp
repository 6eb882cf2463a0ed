/*
 * Builds the main window and runs its start-up and data-directory life cycle. The constructor
 * creates the menus, then the splitter with the toolbar and station list on the left and a
 * PainelDireito on the right, and only then calls the connect functions that wire other windows to
 * those members. The first show queues FormShow, which asks for the data location once, opens the
 * data manager and reopens the station list; dadosAlterados and the location command run it again.
 * PainelDireito swaps between its centred title panels and one placed screen, and
 * executarImportacao wraps an import in a file dialog, a progress window and a refresh.
 */
#include "ui/shell/TInicial.h"

#include <QPointer>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QShowEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/Ajuda.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Centralizar.h"
#include "ui/shell/EscolherDiretorio.h"
#include "ui/shell/Espera.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TAboutBox.h"

namespace tarvo::ui {

// Defined by the station entry windows: connects the toolbar buttons and menu
// items that create, delete and edit stations and measurements.
void conectarComandosEstacao(TInicial* w);
// Defined by the importers: connects the "&Importar dados" commands.
void conectarComandosImportacao(TInicial* w);
// Defined by the Hidro browser: its two menu commands and the river table.
void conectarComandosHidro(TInicial* w);
// Defined by the analysis screen: a station picked in the list opens its analysis.
void conectarAnalise(TInicial* w);

// ---------------------------------------------------------------- right pane

PainelDireito::PainelDireito(QWidget* parent) : QWidget(parent) {
    // The title panel (Panel2) and the credits panel (Panel3) get fixed sizes here and are placed
    // by FormPaint, not by a layout of the pane.
    setObjectName("Panel1");
    Panel2 = new QWidget(this);
    Panel2->setObjectName("Panel2");
    auto l2 = new QVBoxLayout(Panel2);
    auto titulo = new QLabel(QStringLiteral("Curva-Tarvo"), Panel2);
    titulo->setObjectName("lblTitulo");
    QFont f = titulo->font();
    f.setPointSize(36);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setStyleSheet("color: navy");
    titulo->setAlignment(Qt::AlignCenter);
    auto sub = new QLabel(QStringLiteral("Ajuste e extrapolação de Curva-Tarvo"), Panel2);
    sub->setObjectName("lblSubtitulo");
    QFont fs = sub->font();
    fs.setPointSize(16);
    sub->setFont(fs);
    sub->setStyleSheet("color: navy");
    sub->setAlignment(Qt::AlignCenter);
    l2->addWidget(titulo);
    l2->addWidget(sub);
    Panel2->resize(560, 130);

    Panel3 = new QWidget(this);
    Panel3->setObjectName("Panel3");
    auto l3 = new QVBoxLayout(Panel3);
    auto cred = new QLabel(
        QStringLiteral("Ajuste, análise e extrapolação de curvas-chave de estações "
                       "fluviométricas\nCurva Tarvo — software livre (GPL-3.0 ou posterior)"),
        Panel3);
    cred->setAlignment(Qt::AlignCenter);
    l3->addWidget(cred);
    Panel3->resize(560, 90);
}

void PainelDireito::FormPaint() {
    // centrarPaineis takes the pane size, the title panel size and the credits height, and returns
    // the top-left points for both panels.
    auto pos = centrarPaineis(width(), height(), Panel2->width(), Panel2->height(),
                              Panel3->height());
    Panel2->move(pos.titulo);
    Panel3->move(pos.creditos);
}

// Runs on every resize: the title panels are recentred even while hidden, and a placed screen is
// kept covering the whole pane.
void PainelDireito::resizeEvent(QResizeEvent*) {
    FormPaint();
    if (tela_) tela_->setGeometry(rect());
}

void PainelDireito::colocar(QWidget* tela) {
    // Placing the same screen again does not hide it; a different screen is hidden but kept, not
    // deleted. setParent leaves the widget hidden and Qt::Widget turns a top-level window into a
    // child, so the explicit show is needed.
    if (tela_ && tela_ != tela) tela_->hide();
    tela_ = tela;
    tela->setParent(this);
    tela->setWindowFlags(Qt::Widget);
    tela->setGeometry(rect());
    tela->show();
    Panel2->hide();
    Panel3->hide();
}

void PainelDireito::retirar() {
    // The screen is only hidden and dropped from the pane; it keeps its parent. The title panels
    // come back and are centred for the current size.
    if (tela_) tela_->hide();
    tela_ = nullptr;
    Panel2->show();
    Panel3->show();
    FormPaint();
}

// ---------------------------------------------------------------- main window

TInicial* TInicial::instance() {
    // Held in a QPointer: once the window is deleted the pointer is null, and the next call
    // creates a new window without a parent.
    static QPointer<TInicial> w;
    if (!w) w = new TInicial;
    return w;
}

TInicial::TInicial(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Inicial");
    setWindowTitle(QStringLiteral("Curva Tarvo para Windows"));
    instalarAjuda(this);
    // Menus and panels must exist before the connect functions run, because those functions use
    // the action and button pointers, which have no initial value.
    criarMenus();
    criarPaineis();
    conectarComandosImportacao(this);
    conectarComandosHidro(this);
    conectarComandosEstacao(this);
    conectarAnalise(this);
}

void TInicial::criarMenus() {
    auto mb = menuBar();
    mb->setObjectName("MenuPrincipal");
    mnuArquivo = mb->addMenu(QStringLiteral("&Arquivo"));
    mnuArquivo->setObjectName("Arquivo1");
    auto imp = mnuArquivo->addMenu(QStringLiteral("&Importar dados"));
    imp->setObjectName("Importardados1");
    auto resumo = imp->addMenu(QStringLiteral("&Resumo de medições"));
    resumo->setObjectName("Resumodemedies1");
    DNAEEsec1 = resumo->addAction(QStringLiteral("DNAEE (*.rsm)"));
    DNAEEsec1->setObjectName("DNAEEsec1");
    Hidrologiacop1 = resumo->addAction(QStringLiteral("Texto (*.cop)"));
    Hidrologiacop1->setObjectName("Hidrologiacop1");
    Hidromdb1 = resumo->addAction(QStringLiteral("Hidro (*.mdb)"));
    Hidromdb1->setObjectName("Hidromdb1");
    auto secao = imp->addMenu(QStringLiteral("&Seção Transversal"));
    secao->setObjectName("SeoTransversal1");
    Hidrologiasec1 = secao->addAction(QStringLiteral("&Texto (*.sec)"));
    Hidrologiasec1->setObjectName("Hidrologiasec1");
    Hidromdb2 = secao->addAction(QStringLiteral("Hidro (*.mdb)"));
    Hidromdb2->setObjectName("Hidromdb2");
    TabeladeriosHidro1 = imp->addAction(QStringLiteral("Tabela de rios (Hidro)"));
    TabeladeriosHidro1->setObjectName("TabeladeriosHidro1");
    HidroWeb1 = imp->addAction(QStringLiteral("HidroWeb (*.csv, *.zip)"));
    HidroWeb1->setObjectName("HidroWeb1");
    HidroWeb1->setEnabled(false); // until the importer connects it
    auto editar = mnuArquivo->addMenu(QStringLiteral("&Editar"));
    editar->setObjectName("Editar1");
    Estao1 = editar->addAction(QStringLiteral("&Criar estação"));
    Estao1->setObjectName("Estao1");
    Mediesdeestao1 = editar->addAction(QStringLiteral("&Resumo de medições"));
    Mediesdeestao1->setObjectName("Mediesdeestao1");
    EditarEstacao1 = editar->addAction(QStringLiteral("E&ditar estação"));
    EditarEstacao1->setObjectName("EditarEstacao1");
    Rios2 = editar->addAction(QStringLiteral("R&ios"));
    Rios2->setObjectName("Rios2");
    editar->addSeparator();
    Localizaodedados1 = editar->addAction(QStringLiteral("Localização de dados"));
    Localizaodedados1->setObjectName("Localizaodedados1");
    mnuArquivo->addSeparator();
    Sobre2 = mnuArquivo->addAction(QStringLiteral("&Sobre . . ."));
    Sobre2->setObjectName("Sobre2");
    mnuArquivo->addSeparator();
    Sair1 = mnuArquivo->addAction(QStringLiteral("&Fechar"));
    Sair1->setObjectName("Sair1");

    // Commands whose windows are not connected yet stay disabled.
    for (QAction* a : {DNAEEsec1, Hidrologiacop1, Hidromdb1, Hidrologiasec1, Hidromdb2,
                       TabeladeriosHidro1, Estao1, Mediesdeestao1, EditarEstacao1, Rios2})
        a->setEnabled(false);

    // Changing the location is wrapped in comando. Close calls close(), which passes through
    // closeEvent and its save question.
    connect(Localizaodedados1, &QAction::triggered, this, [this] {
        comando(this, [this] { Localizaodedados1Click(); });
    });
    connect(Sobre2, &QAction::triggered, this, [this] { Sobre2Click(); });
    connect(Sair1, &QAction::triggered, this, &QWidget::close);
}

void TInicial::criarPaineis() {
    // The left pane Panel5 stacks the fixed-height toolbar above the shared station list, which
    // takes all the remaining height. The right pane Panel1 gets the splitter's extra width
    // (stretch factor 1) and starts at 1000 px against 400 px. Neither pane can be collapsed.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);

    Panel5 = new QWidget(Splitter1);
    Panel5->setObjectName("Panel5");
    auto l5 = new QVBoxLayout(Panel5);
    l5->setContentsMargins(0, 0, 0, 0);
    l5->setSpacing(0);
    Panel6 = new QWidget(Panel5);
    Panel6->setObjectName("Panel6");
    Panel6->setFixedHeight(41);
    auto l6 = new QHBoxLayout(Panel6);
    l6->setContentsMargins(4, 4, 4, 4);
    BitBtn1 = new QPushButton(Panel6);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    BitBtn1->setToolTip(QStringLiteral("Criar estação"));
    BitBtn2 = new QPushButton(Panel6);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    BitBtn2->setToolTip(QStringLiteral("Excluir estação"));
    BitBtn4 = new QPushButton(QStringLiteral("Salvar curvas"), Panel6);
    BitBtn4->setObjectName("BitBtn4");
    BitBtn5 = new QPushButton(QStringLiteral("Carregar curvas"), Panel6);
    BitBtn5->setObjectName("BitBtn5");
    // All four buttons start disabled and are added left to right, with a stretch after them that
    // keeps them at the left edge.
    for (auto b : {BitBtn1, BitBtn2, BitBtn4, BitBtn5}) {
        b->setEnabled(false);
        l6->addWidget(b);
    }
    l6->addStretch();
    l5->addWidget(Panel6);
    l5->addWidget(TSelecionarEstacao::instance(), 1);

    Panel1 = new PainelDireito(Splitter1);
    Splitter1->addWidget(Panel5);
    Splitter1->addWidget(Panel1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({400, 1000});
    setCentralWidget(Splitter1);

    // Shows the data directory recorded by estabelecerLocalizacao.
    stsDiretorio = new QLabel(this);
    stsDiretorio->setObjectName("stsBarra");
    stsDiretorio->setMinimumWidth(400);
    statusBar()->addWidget(stsDiretorio);
}

void TInicial::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only the first show queues FormShow. The queued call runs after the show event returns, so
    // the window is already on screen when FormShow asks for the data location or closes the
    // window.
    if (!mostrada_) {
        mostrada_ = true;
        QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
    }
}

void TInicial::closeEvent(QCloseEvent* e) {
    // With no hook set, the window closes without asking. A false answer (the user cancelled)
    // ignores the event and keeps the window open.
    if (salvarCurvasAntesDe && !salvarCurvasAntesDe(QStringLiteral("fechar o programa"))) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

bool TInicial::estabelecerLocalizacao() {
    // An empty result means no location was chosen: the window closes and initialised stays false.
    // If opening the data manager fails, the error is shown but the method still returns true, so
    // the chosen directory stays recorded.
    auto local = localizacaoDados(this, QString());
    if (!local) {
        close();
        return false;
    }
    QString dir = *local;
    dataDirectory = dir;
    stsDiretorio->setText(dir);
    try {
        app().dm.open(ss(dir));
    } catch (const std::exception& e) {
        mostrarExcecao(this, e);
    }
    return true;
}

void TInicial::FormShow() {
    // Each call recentres the title panels. The location is asked for only while initialised is
    // false, and a cancelled choice stops here before the station list is touched. After that the
    // list is reopened, refreshed and shown, and dadosRecarregados is emitted.
    Panel1->FormPaint();
    if (!initialised) {
        if (!estabelecerLocalizacao()) return;
        initialised = true;
        update();
    }
    auto lista = TSelecionarEstacao::instance();
    comando(this, [lista] { lista->reabrir(); });
    lista->FormShow();
    lista->show();
    emit dadosRecarregados();
}

void TInicial::dadosAlterados() {
    // FormShow reopens the list and emits dadosRecarregados first. The list is then reopened and
    // refreshed again here, before dadosEstacaoAlterados reaches the open analysis.
    FormShow();
    auto lista = TSelecionarEstacao::instance();
    comando(this, [lista] { lista->reabrir(); });
    lista->FormShow();
    emit dadosEstacaoAlterados();
}

void TInicial::Localizaodedados1Click() {
    // Order matters: unsaved curves are offered first and the directory chooser second, and
    // cancelling either leaves everything as it was. Only then is initialised cleared, the
    // analysis screen taken out, the data manager closed and the hook told, so FormShow opens the
    // new location from scratch.
    if (salvarCurvasAntesDe && !salvarCurvasAntesDe(QStringLiteral("mudar a localização de dados"))) return;
    if (!mudarLocalizacaoDados(this)) return;
    initialised = false;
    fecharTela();
    app().dm.close();
    if (aoMudarDiretorio) aoMudarDiretorio();
    FormShow();
}

// A modal dialog on the stack, destroyed when exec returns.
void TInicial::Sobre2Click() { TAboutBox(this).exec(); }

void TInicial::executarImportacao(const ComandoImportacao& cmd) { ui::executarImportacao(this, cmd); }

// A cancelled file dialog ends here with no refresh. The progress window is used only when caption
// is not empty; otherwise the progress callback drops its values. Both the success path and the
// std::exception path hide the progress window and then run depois through comando, so the data is
// refreshed after a failed import too.
void executarImportacao(QWidget* parent, const ComandoImportacao& cmd) {
    QString arquivo = QFileDialog::getOpenFileName(parent, cmd.tituloDialogo, QStringLiteral("."),
                                                   cmd.filtro);
    if (arquivo.isEmpty()) return;
    auto progresso = TImportaDados::instance();
    bool comJanela = !cmd.caption.isEmpty();
    if (comJanela) progresso->iniciar(cmd.caption);
    try {
        CursorEspera espera;  // restored before the handler runs
        cmd.importar(arquivo, [progresso, comJanela](int p) {
            if (comJanela) progresso->progresso(p);
        });
    } catch (const std::exception& e) {
        // the progress window closes whatever happens
        progresso->hide();
        mostrarExcecao(parent, e);
        if (cmd.depois) comando(parent, cmd.depois);
        return;
    }
    progresso->hide();
    if (cmd.depois) comando(parent, cmd.depois);
}

} // namespace tarvo::ui

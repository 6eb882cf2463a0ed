/*
 * Builds a lighter main window: the same Arquivo menus plus the Analisar dados, Banco de estações
 * and ? menus, with a PainelDireito as the central widget and a status bar label. The station,
 * import and analysis commands start disabled, and conectarComandosLite is called last, after
 * every action and the panel exist. As in the full window, the first show queues FormShow, which
 * asks for the data location once, opens the data manager and marks the window initialised. The
 * location command closes the data manager and clears that flag, so FormShow asks again.
 */
#include "ui/shell/TInicialLite.h"

#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>

#include "ui/shell/Ajuda.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/EscolherDiretorio.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TAboutBox.h"
#include "ui/shell/TInicial.h"

namespace tarvo::ui {

// Defined with the windows they open; each connects and enables its commands.
void conectarComandosLite(TInicialLite* w);

TInicialLite* TInicialLite::instance() {
    // Held in a QPointer, so the window is created again after it has been deleted.
    static QPointer<TInicialLite> w;
    if (!w) w = new TInicialLite;
    return w;
}

TInicialLite::TInicialLite(QWidget* parent) : QMainWindow(parent) {
    setObjectName("InicialLite");
    setWindowTitle(QStringLiteral("Curva Tarvo para Windows"));
    instalarAjuda(this);
    auto mb = menuBar();
    auto arquivo = mb->addMenu(QStringLiteral("&Arquivo"));
    auto imp = arquivo->addMenu(QStringLiteral("&Importar dados"));
    auto resumo = imp->addMenu(QStringLiteral("&Resumo de medições"));
    DNAEEsec1 = resumo->addAction(QStringLiteral("DNAEE (*.rsm)"));
    Hidrologiacop1 = resumo->addAction(QStringLiteral("Texto (*.cop)"));
    Hidromdb1 = resumo->addAction(QStringLiteral("Hidro (*.mdb)"));
    auto secao = imp->addMenu(QStringLiteral("&Seção Transversal"));
    Hidrologiasec1 = secao->addAction(QStringLiteral("&Texto (*.sec)"));
    Hidromdb2 = secao->addAction(QStringLiteral("Hidro (*.mdb)"));
    TabeladeriosHidro1 = imp->addAction(QStringLiteral("Tabela de rios (Hidro)"));
    HidroWeb1 = imp->addAction(QStringLiteral("HidroWeb (*.csv, *.zip)"));
    HidroWeb1->setEnabled(false); // until the importer connects it
    auto editar = arquivo->addMenu(QStringLiteral("&Editar"));
    Estao1 = editar->addAction(QStringLiteral("&Criar estação"));
    Mediesdeestao1 = editar->addAction(QStringLiteral("&Resumo de medições"));
    Seo1 = editar->addAction(QStringLiteral("&Seção transversal"));
    Rios2 = editar->addAction(QStringLiteral("R&ios"));
    Rios2->setObjectName("Rios2");
    editar->addSeparator();
    Localizaodedados1 = editar->addAction(QStringLiteral("Localização de dados"));
    arquivo->addSeparator();
    Sair1 = arquivo->addAction(QStringLiteral("&Fechar"));
    auto analisar = mb->addMenu(QStringLiteral("A&nalisar dados"));
    Avaliartrechos1 = analisar->addAction(QStringLiteral("Avaliar trechos"));
    Rio1 = analisar->addAction(QStringLiteral("A&justar curvas"));
    auto banco = mb->addMenu(QStringLiteral("&Banco de estações"));
    Rios1 = banco->addAction(QStringLiteral("&Medições e Seções"));
    auto ajuda = mb->addMenu(QStringLiteral("&?"));
    Sobre2 = ajuda->addAction(QStringLiteral("&Sobre . . ."));

    // Commands stay disabled until the windows they open connect them.
    for (QAction* a : {DNAEEsec1, Hidrologiacop1, Hidromdb1, Hidrologiasec1, Hidromdb2,
                       TabeladeriosHidro1, Estao1, Mediesdeestao1, Seo1, Rios2, Avaliartrechos1, Rio1, Rios1})
        a->setEnabled(false);
    connect(Sair1, &QAction::triggered, this, &QWidget::close);
    connect(Sobre2, &QAction::triggered, this, [this] { TAboutBox(this).exec(); });
    // The data manager is closed and initialised cleared before FormShow, so FormShow asks for a
    // location again instead of only recentring. A cancelled chooser leaves the open data
    // untouched.
    connect(Localizaodedados1, &QAction::triggered, this, [this] {
        comando(this, [this] {
            if (!mudarLocalizacaoDados(this)) return;
            app().dm.close();
            initialised = false;
            FormShow();
        });
    });

    painel = new PainelDireito(this);
    setCentralWidget(painel);
    stsDiretorio = new QLabel(this);
    stsDiretorio->setMinimumWidth(400);
    statusBar()->addWidget(stsDiretorio);
    conectarComandosLite(this);
}

void TInicialLite::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!mostrada_) {
        mostrada_ = true;
        // Queued so that FormShow runs after the first show event returns.
        QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
    }
}

// Once initialised, FormShow only recentres the title panels. A cancelled location closes the
// window and leaves initialised false. Otherwise the directory is shown in the status bar and
// opened through comando, and initialised is set.
void TInicialLite::FormShow() {
    painel->FormPaint();
    if (initialised) return;
    // the first-run chooser of this build starts at the root folder
    auto local = localizacaoDados(this, QStringLiteral("/"));
    if (!local) {
        close();
        return;
    }
    QString dir = *local;
    stsDiretorio->setText(dir);
    comando(this, [&] { app().dm.open(ss(dir)); });
    initialised = true;
}

} // namespace tarvo::ui

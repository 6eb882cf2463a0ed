// The commands of the modal build's main window. Every command that works on
// one station asks for it first in the modal station picker; cancelling the
// picker leaves the command without effect.
#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "fitting/analise.h"
#include "import/fileimport.h"
#include "import/hidro/navegador.h"
#include "ui/entry/ConexoesEstacao.h"
#include "ui/entry/EntradaComum.h"
#include "ui/entry/TControleEstacao.h"
#include "ui/entry/TDigitarRios.h"
#include "ui/entry/TDigitarSecao.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/import/ConexoesHidroWeb.h"
#include "ui/import/TImportacaoHidroLote.h"
#include "ui/import/hidro/TMostrarEstacoesHidro.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"
#include "ui/shell/TInicialLite.h"
#include "ui/views/TGraficos.h"
#include "ui/views/TTelaMedicaoLite.h"

namespace tarvo::ui {

// Shared with the full program's import commands.
ComandoImportacao comandoImportacaoArquivo(QWidget* parent, import::Formato formato);
// Turns a filter text given as a char pointer into the QString filter of the file dialog;
// comandoHidro below uses it for the HIDRO import commands.
QString filtroQt(const char* filtro);

// Runs the shared station picker modally. It returns nothing when the user cancels, when no row is
// selected, or when posicionarEstacao refuses the chosen IdEstacao, so every caller gets only a
// station that was positioned.
std::optional<db::EstacaoLista> escolherEstacaoLite(QWidget* parent) {
    auto lista = TSelecionarEstacao::instance();
    if (!lista->escolher(parent)) return std::nullopt;
    auto linha = lista->linhaSelecionada();
    if (!linha || !posicionarEstacao(linha->IdEstacao)) return std::nullopt;
    return linha;
}

void Mediesdeestao1ClickLite(TInicialLite* w) {
    auto e = escolherEstacaoLite(w);
    if (!e) return;
    // The measurement window of the shared instance gets the station's id and its code as a
    // decimal string.
    TMedicoesEstacao::instance()->mostrar(e->IdEstacao, QString::number(e->Codigo));
}

void Seo1ClickLite(TInicialLite* w) {
    auto e = escolherEstacaoLite(w);
    if (!e) return;
    TDigitarSecao::executarModal(w, e->IdEstacao);
}

void Rio1ClickLite(TInicialLite* w) {
    auto e = escolherEstacaoLite(w);
    if (!e) return;
    TTelaMedicaoLite::abrirModal(w, e->IdEstacao);
}

// The data analysis charts of one station in a modal window of their own,
// over an analysis of their own that ends when the window closes.
void analisarDadosLite(QWidget* parent, const db::EstacaoLista& e) {
    // The analysis lives on this stack frame and is declared before dlg, so the dialog, the
    // TGraficos inside it and the Avisar lambda that captures &dlg are destroyed before the
    // analysis.
    fitting::Analise analise(app().dm);
    QDialog dlg(parent);
    dlg.setObjectName("AnalisarDadosLite");
    dlg.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    dlg.setWindowTitle(TControleEstacao::tituloAnalisarDados(e));
    // Avisar passes the message first and the caption second, the reverse of mostrarMensagem, so
    // the arguments are swapped here; the box opens over this dialog.
    analise.Avisar = [&dlg](const std::string& m, const std::string& c) {
        mostrarMensagem(&dlg, qs(c), qs(m));
    };
    // Both settings are made before IniciarAnalise is called for the station.
    analise.RefazerConsulta = true;
    analise.IniciarAnalise(e.IdEstacao);
    // Fim is built only after IniciarAnalise returns, so EncerrarAnalise runs on every exit after
    // that point, including an exception while building the window. Being declared after dlg, it
    // is destroyed first, while the dialog and its charts still exist. If IniciarAnalise itself
    // throws, EncerrarAnalise is not called.
    struct Fim {
        fitting::Analise& a;
        ~Fim() { a.EncerrarAnalise(); }
    } fim{analise};
    // The layout, menu bar and charts are children of dlg and go with it.
    auto l = new QVBoxLayout(&dlg);
    l->setContentsMargins(0, 0, 0, 0);
    auto barra = new QMenuBar(&dlg);
    l->setMenuBar(barra);
    auto graficos = new TGraficos(analise, &dlg);
    // The chart menus of TGraficos are moved into this dialog's menu bar.
    for (QMenu* m : graficos->MenuGraficos()) barra->addMenu(m);
    // this build chooses the charts through the menu only
    for (QPushButton* b : {graficos->sbtCotaVazao, graficos->sbtCotaArea, graficos->sbtCotaVelocidade})
        b->hide();
    l->addWidget(graficos);
    dlg.resize(900, 620);
    dlg.exec();
}

void Avaliartrechos1ClickLite(TInicialLite* w) {
    auto e = escolherEstacaoLite(w);
    if (!e) return;
    analisarDadosLite(w, *e);
}

// The shared TControleEstacao keeps its callbacks between calls. They are installed only on the
// first call, when ajustarCurvas is still empty, and atualizarAtalhos runs after both are set.
void Rios1ClickLite(TInicialLite* w) {
    auto banco = TControleEstacao::instance();
    if (!banco->ajustarCurvas) {
        banco->ajustarCurvas = [](QWidget* p, const db::EstacaoLista& e) {
            TTelaMedicaoLite::abrirModal(p, e.IdEstacao);
        };
        banco->analisarDados = analisarDadosLite;
        banco->atualizarAtalhos();
    }
    // The station window opens modally each time, with the callbacks installed above.
    banco->exec();
}

namespace {

// Builds an import command from a dialog title, a filter and a caption. The caption may be empty,
// as for the rivers table.
ComandoImportacao comandoHidro(const char* titulo, const char* filtro, const QString& caption,
                               std::function<void(const QString&, const std::function<void(int)>&)> f) {
    ComandoImportacao cmd;
    cmd.tituloDialogo = QString::fromUtf8(titulo);
    cmd.filtro = filtroQt(filtro);
    cmd.caption = caption;
    cmd.importar = std::move(f);
    return cmd;
}

} // namespace

void conectarComandosLite(TInicialLite* w) {
    namespace h = import::hidro;
    // ligar enables the action and runs f inside comando, so an exception becomes a message box
    // and the window goes on. The connection has w as its context, so it ends when w is destroyed.
    auto ligar = [w](QAction* a, std::function<void()> f) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, w, [w, f] { comando(w, f); });
    };
    // file imports: nothing to refresh afterwards, this window lists no station
    for (auto [acao, formato] : {std::pair{w->Hidrologiacop1, import::Formato::COP},
                                 std::pair{w->Hidrologiasec1, import::Formato::SEC},
                                 std::pair{w->DNAEEsec1, import::Formato::RSM}}) {
        // The structured binding is copied into a plain variable because a lambda cannot capture a
        // structured binding before C++20.
        auto fmt = formato;
        ligar(acao, [w, fmt] { executarImportacao(w, comandoImportacaoArquivo(w, fmt)); });
    }
    ligar(w->Hidromdb1, [w] {
        executarImportacao(w, comandoHidro(h::kTituloMedicoes, h::kFiltroMedicoes,
                                           QStringLiteral("Resumo de medições (.MDB)"),
                                           [w](const QString& arquivo, const std::function<void(int)>& p) {
                                               ImportaDadosMDBLote(w, arquivo, p);
                                           }));
    });
    ligar(w->Hidromdb2, [w] {
        executarImportacao(w, comandoHidro(h::kTituloSecao, h::kFiltroSecao,
                                           QStringLiteral("Seção transversal (.MDB)"),
                                           [w](const QString& arquivo, const std::function<void(int)>& p) {
                                               ImportaDadosSecaoMDBLote(w, arquivo, p);
                                           }));
    });
    ligar(w->TabeladeriosHidro1, [w] {
        executarImportacao(w, comandoHidro(h::kTituloRios, h::kFiltroRios, QString(),
                                           [w](const QString& arquivo, const std::function<void(int)>&) {
                                               ImportaDadosRio(w, arquivo);
                                           }));
    });
    // The HidroWeb actions are wired by conectarHidroWeb itself.
    conectarHidroWeb(w);
    // A new station needs no window or picker.
    ligar(w->Estao1, [] { criarEstacaoComCodigo(); });
    ligar(w->Mediesdeestao1, [w] { Mediesdeestao1ClickLite(w); });
    ligar(w->Rios2, [w] { TDigitarRios::executar(w); });
    ligar(w->Seo1, [w] { Seo1ClickLite(w); });
    ligar(w->Rio1, [w] { Rio1ClickLite(w); });
    ligar(w->Rios1, [w] { Rios1ClickLite(w); });
    ligar(w->Avaliartrechos1, [w] { Avaliartrechos1ClickLite(w); });
}

} // namespace tarvo::ui

// The commands of the modal build's main window. Every command that works on
// one station asks for it first in the modal station picker; cancelling the
// picker leaves the command without effect.
#include <QAction>

#include "import/fileimport.h"
#include "import/hidro/navegador.h"
#include "ui/entry/ConexoesEstacao.h"
#include "ui/entry/EntradaComum.h"
#include "ui/entry/TControleEstacao.h"
#include "ui/entry/TDigitarSecao.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/import/TImportacaoHidroLote.h"
#include "ui/import/hidro/TMostrarEstacoesHidro.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"
#include "ui/shell/TInicialLite.h"
#include "ui/views/TTelaMedicaoLite.h"

namespace tarvo::ui {

// Shared with the full program's import commands.
ComandoImportacao comandoImportacaoArquivo(QWidget* parent, import::Formato formato);
QString filtroQt(const char* filtro);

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

void Rios1ClickLite(TInicialLite* w) {
    auto banco = TControleEstacao::instance();
    if (!banco->ajustarCurvas) {
        banco->ajustarCurvas = [](QWidget* p, const db::EstacaoLista& e) {
            TTelaMedicaoLite::abrirModal(p, e.IdEstacao);
        };
        banco->atualizarAtalhos();
    }
    banco->exec();
}

namespace {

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
    auto ligar = [w](QAction* a, std::function<void()> f) {
        a->setEnabled(true);
        QObject::connect(a, &QAction::triggered, w, [w, f] { comando(w, f); });
    };
    // file imports: nothing to refresh afterwards, this window lists no station
    for (auto [acao, formato] : {std::pair{w->Hidrologiacop1, import::Formato::COP},
                                 std::pair{w->Hidrologiasec1, import::Formato::SEC},
                                 std::pair{w->DNAEEsec1, import::Formato::RSM}}) {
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
    ligar(w->Estao1, [] { criarEstacaoComCodigo(); });
    ligar(w->Mediesdeestao1, [w] { Mediesdeestao1ClickLite(w); });
    ligar(w->Seo1, [w] { Seo1ClickLite(w); });
    ligar(w->Rio1, [w] { Rio1ClickLite(w); });
    ligar(w->Rios1, [w] { Rios1ClickLite(w); });
}

} // namespace tarvo::ui

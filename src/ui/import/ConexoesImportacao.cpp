// The file import commands of "&Arquivo" > "&Importar dados": each runs its
// importer inside the main window's import frame (open dialog, progress
// window, refresh) and ends with the count of inserted rows.
#include "import/fileimport.h"
#include "ui/import/ConexoesHidroWeb.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/import/TRelatorioImportacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"

#include <QAction>
#include <QLineEdit>

namespace tarvo::ui {

// "Description|*.ext" of the import tables to Qt's "Description (*.ext)".
QString filtroQt(const char* filtro) {
    QString f = QString::fromUtf8(filtro);
    int bar = f.indexOf('|');
    if (bar < 0) return f;
    return f.left(bar) + " (" + f.mid(bar + 1).replace(';', ' ') + ")";
}

// The station dialog for a code the database lacks: code and proposed name
// filled in, the caption of the request; the river must still be chosen.
std::optional<int64_t> pedirNovaEstacao(const import::PedidoEstacao& p) {
    auto dlg = TDigitarEstacao::instance();
    dlg->inserir(p.codigo);
    dlg->registro.Descricao = p.descricao;
    dlg->EditDescricao->setText(qs(p.descricao));
    dlg->setCodigoSomenteLeitura(false);
    dlg->setWindowTitle(qs(p.caption));
    if (!dlg->executar()) return std::nullopt;
    return dlg->idGravado;
}

// The import command of a file format, reporting to `parent`; any main
// window runs it through executarImportacao.
ComandoImportacao comandoImportacaoArquivo(QWidget* parent, import::Formato formato) {
    const auto& c = import::comando(formato);
    ComandoImportacao cmd;
    cmd.tituloDialogo = QString::fromUtf8(c.tituloDialogo);
    cmd.filtro = filtroQt(c.filtro);
    cmd.caption = QString::fromUtf8(c.tituloProgresso);
    cmd.importar = [parent, formato](const QString& arquivo, const std::function<void(int)>& progresso) {
        import::ImportHooks hooks;
        hooks.progress = progresso;
        hooks.novaEstacao = pedirNovaEstacao;
        hooks.confirmaPlano = [parent, arquivo](const import::PlanoImportacao& p) {
            return confirmarPlano(parent, p, QStringLiteral("Arquivo %1").arg(arquivo));
        };
        auto r = import::importaDados(formato, app().dm, ss(arquivo), hooks);
        if (!r.cancelado) mostrarMensagem(parent, qs(r.caption), qs(r.mensagem));
    };
    return cmd;
}

static void conectar(TInicial* w, QAction* acao, import::Formato formato) {
    acao->setEnabled(true);
    QObject::connect(acao, &QAction::triggered, w, [w, formato] {
        comando(w, [w, formato] {
            ComandoImportacao cmd = comandoImportacaoArquivo(w, formato);
            // every import may add a station or change the analysed one
            cmd.depois = [w] { w->dadosAlterados(); };
            w->executarImportacao(cmd);
        });
    });
}

void conectarComandosImportacao(TInicial* w) {
    conectar(w, w->Hidrologiacop1, import::Formato::COP);
    conectar(w, w->Hidrologiasec1, import::Formato::SEC);
    conectar(w, w->DNAEEsec1, import::Formato::RSM);
    conectarHidroWeb(w);
}

} // namespace tarvo::ui

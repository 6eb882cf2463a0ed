// "HidroWeb (*.csv, *.zip)" of "&Importar dados": the file is read whole
// (progress window), previewed in TImportacaoHidroWeb, the gaugings' report
// shown when rows are skipped or renumbered, and then written in one
// transaction. Any fault says where (file, file inside the zip, line, column)
// and leaves the database as it was.
#include "ui/import/ConexoesHidroWeb.h"

#include <QAction>
#include <QFileDialog>

#include "common/error.h"
#include "import/hidroweb/hidroweb.h"
#include "ui/import/TImportacaoHidroWeb.h"
#include "ui/import/TRelatorioImportacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Espera.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"
#include "ui/shell/TInicialLite.h"

namespace tarvo::ui {

namespace hw = import::hidroweb;

const char* const kNadaAlterado = "\nA importação foi interrompida; nenhum dado foi alterado.";
const QString kTituloHidroWeb = QStringLiteral("Importar dados do HidroWeb");
const QString kFiltroHidroWeb =
    QStringLiteral("HidroWeb (*.csv *.zip);;Todos os arquivos (*)");

std::function<bool(TImportacaoHidroWeb&)>& executarPreviaHidroWeb() {
    static std::function<bool(TImportacaoHidroWeb&)> f = [](TImportacaoHidroWeb& d) {
        return d.exec() == QDialog::Accepted;
    };
    return f;
}

bool importarHidroWeb(QWidget* parent, const QString& arquivo) {
    auto progresso = TImportaDados::instance();
    auto mostrar = [progresso](int p) { progresso->progresso(p); };
    hw::ConteudoHidroWeb conteudo;
    try {
        CursorEspera espera;
        progresso->iniciar(QStringLiteral("Lendo arquivo do HidroWeb"));
        conteudo = hw::lerHidroWeb(ss(arquivo), mostrar);
    } catch (const Error& e) {
        // the reader names the fault; the user also learns nothing was written
        progresso->hide();
        throw Error(e.what() + std::string(kNadaAlterado), e.caption());
    } catch (...) {
        progresso->hide();
        throw;
    }
    progresso->hide();
    if (conteudo.codigo == 0)
        throw Error("Arquivo \"" + conteudo.arquivo +
                    "\": as tabelas não trazem nenhuma linha de dados." + kNadaAlterado);

    auto& dm = app().dm;
    const auto resumo = hw::resumoHidroWeb(conteudo);
    TImportacaoHidroWeb previa(parent, resumo, dm.estacaoPorCodigo(conteudo.codigo), dm.qu_rio1());
    if (!executarPreviaHidroWeb()(previa)) return false;

    hw::HooksHidroWeb hooks;
    hooks.progress = mostrar;
    hooks.confirmaPlano = [parent, &conteudo](const import::PlanoImportacao& p) {
        const auto& tabela = conteudo.medicoes ? conteudo.medicoes->arquivo : conteudo.arquivo;
        return confirmarPlano(parent, p, QStringLiteral("Arquivo %1").arg(qs(tabela)));
    };
    hw::ResultadoHidroWeb r;
    try {
        CursorEspera espera;
        progresso->iniciar(QStringLiteral("Importando dados do HidroWeb"));
        r = hw::importaHidroWeb(dm, conteudo, previa.opcoes(), hooks);
    } catch (...) {
        progresso->hide();
        throw;
    }
    progresso->hide();
    mostrarMensagem(parent, QString::number(r.codigo), qs(r.mensagem));
    return !r.cancelado;
}

void comandoHidroWeb(QWidget* parent, const std::function<void()>& depois) {
    const QString arquivo =
        QFileDialog::getOpenFileName(parent, kTituloHidroWeb, QStringLiteral("."), kFiltroHidroWeb);
    if (arquivo.isEmpty()) return;
    bool gravou = false;
    comando(parent, [&] { gravou = importarHidroWeb(parent, arquivo); });
    if (gravou && depois) comando(parent, depois);
}

void conectarHidroWeb(TInicial* w) {
    w->HidroWeb1->setEnabled(true);
    QObject::connect(w->HidroWeb1, &QAction::triggered, w,
                     [w] { comandoHidroWeb(w, [w] { w->recarregarEstacoes(); }); });
}

void conectarHidroWeb(TInicialLite* w) {
    // this window lists no station: nothing to refresh afterwards
    w->HidroWeb1->setEnabled(true);
    QObject::connect(w->HidroWeb1, &QAction::triggered, w, [w] { comandoHidroWeb(w, {}); });
}

} // namespace tarvo::ui

/*
 * Wires the main window's curve-file buttons and its recent-files menu to the writing and loading
 * of curve files. Saving asks for a name through the replaceable dialogs of passosArquivoCurvas,
 * writes with the user's decimal separator, records the absolute path among the recent files of
 * the configuration and confirms only when segments exist. Loading plans and checks the whole file
 * first, finds the station's row, offers to save unsaved work, restarts the analysis through
 * LimpaCurvas and then applies the plan, falling back to a fresh analysis when that fails. The
 * recent menu is rebuilt from the configuration file each time it opens.
 */
#include "ui/curves/ArquivoCurvas.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "common/error.h"
#include "curves/curvefile.h"
#include "db/config.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TCriterioExclusao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {

// Built from the UTF-16 form of the name, not from a local 8-bit encoding.
std::filesystem::path caminho(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

void lembrarArquivo(const QString& arquivo) {
    // Without a configuration file there is nowhere to keep the recent list, so the file is simply
    // not remembered.
    if (app().configFile.isEmpty()) return;
    comando(nullptr, [&] { db::addRecentCurveFile(caminho(app().configFile), ss(arquivo)); });
}

void salvarEm(QWidget* pai, fitting::Analise& a, const QString& arquivo) {
    curves::SalvarCurvas(a, caminho(arquivo), separadorArquivoCurvas());
    // The absolute path is stored, so one file reached through different relative names gives one
    // entry.
    lembrarArquivo(QFileInfo(arquivo).absoluteFilePath());
    // An empty curve set is still written, but without the confirmation message.
    if (a.NumTrechos() > 0) mostrarMensagem(pai, QString(), QString::fromUtf8(curves::msg::kGravado));
}

} // namespace

bool salvarAntesDe(QWidget* pai, TTelaMedicao& tela, const QString& antesDe) {
    auto& a = tela.analise();
    // No question when no analysis is open or nothing changed since the last save: the caller may
    // go on.
    if (!tela.analiseAberta() || !a.TemAlteracoesNaoSalvas()) return true;
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Curvas não salvas"),
                      QStringLiteral("Salvar as curvas da estação %1 antes de %2?")
                          .arg(a.EstacaoAtual().Codigo)
                          .arg(antesDe),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, pai);
    caixa.button(QMessageBox::Save)->setText(QStringLiteral("Salvar"));
    caixa.button(QMessageBox::Discard)->setText(QStringLiteral("Descartar"));
    caixa.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
    caixa.setDefaultButton(QMessageBox::Save);
    // Escape answers Cancelar, so closing the box stops the caller's action.
    caixa.setEscapeButton(QMessageBox::Cancel);
    const int r = caixa.exec();
    if (r == QMessageBox::Discard) return true;
    // Any answer other than Salvar or Descartar returns false.
    if (r != QMessageBox::Save) return false;
    const QString arquivo = passosArquivoCurvas().pedirArquivoSalvar(pai);
    if (arquivo.isEmpty()) return false;
    // a file that cannot be written keeps the analysis: the error is shown
    return comando(pai, [&] { salvarEm(pai, a, arquivo); });
}

PassosArquivoCurvas& passosArquivoCurvas() {
    // A function-local static: one instance, made on the first call, whose two dialogs tests can
    // replace before use.
    static PassosArquivoCurvas p{
        [](QWidget* pai) {
            QFileDialog dlg(pai, QStringLiteral("Salvar curvas"));
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setNameFilter(QStringLiteral("Arquivos para curva tarvo (*.txt)"));
            dlg.setDefaultSuffix(QStringLiteral("txt"));
            dlg.setFileMode(QFileDialog::AnyFile);
            // An empty name stands for a dismissed dialog or no file chosen, and callers treat it
            // as a cancel.
            if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
            return dlg.selectedFiles().front();
        },
        [](QWidget* pai) {
            QFileDialog dlg(pai, QStringLiteral("Carregar curvas"));
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setNameFilter(QStringLiteral("Arquivos de curva tarvo (*.txt)"));
            dlg.setDefaultSuffix(QStringLiteral("txt"));
            // ExistingFile accepts only a file that exists.
            dlg.setFileMode(QFileDialog::ExistingFile);
            if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
            return dlg.selectedFiles().front();
        },
    };
    return p;
}

char separadorArquivoCurvas() {
    const QString p = uiLocale().decimalPoint();
    // Only a one-character ASCII decimal point fits in a char: "," gives ','; a longer or
    // non-ASCII point gives '.'.
    if (p.size() == 1 && p.front().unicode() < 128) return static_cast<char>(p.front().unicode());
    return '.';
}

void BitBtn4Click(TInicial* w) {
    namespace m = curves::msg;
    auto lista = TSelecionarEstacao::instance();
    auto tela = TTelaMedicao::instance();
    // Both are needed: a station selected in the list and an analysis open on the screen.
    if (!lista->idSelecionado() || !tela->analiseAberta()) {
        mostrarMensagem(w, QString(), QString::fromUtf8(m::kSemEstacao));
        return;
    }
    const QString arquivo = passosArquivoCurvas().pedirArquivoSalvar(w);
    if (arquivo.isEmpty()) return;
    // Errors from writing reach the caller; the button's handler runs this inside comando.
    salvarEm(w, tela->analise(), arquivo);
}

void LimpaCurvas(TInicial* w) {
    auto lista = TSelecionarEstacao::instance();
    auto id = lista->idSelecionado();
    // With no station selected there is nothing to restart.
    if (!id) return;
    auto tela = TTelaMedicao::instance();
    // placing the screen hides and shows it: that is not a close
    tela->setProperty("recolocando", true);
    tela->EncerrarAnalise();  // also drops the exclusion criteria
    w->colocarTela(tela);
    tela->setProperty("recolocando", false);
    // The criteria are cleared only after the property is reset and the screen placed.
    tela->criterioExclusao()->limpar();
    tela->mesclarMenus();
    tela->abrirEstacao(*id);
}

void BitBtn5Click(TInicial* w) {
    const QString arquivo = passosArquivoCurvas().pedirArquivoAbrir(w);
    if (arquivo.isEmpty()) return;
    carregarArquivoCurvas(w, arquivo);
}

void carregarArquivoCurvas(TInicial* w, const QString& arquivo) {
    namespace m = curves::msg;
    // the whole file is read and checked before the analysis is touched
    const curves::PlanoCarga plano = curves::PlanejarCarga(app().dm, caminho(arquivo));

    // the row of the file's station in the list
    auto lista = TSelecionarEstacao::instance();
    QTreeWidgetItem* achado = nullptr;
    for (int i = 0; i < lista->lstEstacao->topLevelItemCount(); ++i) {
        auto it = lista->lstEstacao->topLevelItem(i);
        // The loop does not stop at a match, so with two rows of one code the last one wins.
        if (it->text(0) == qs(plano.Conteudo.Codigo)) achado = it;
    }
    // Raised before any question or change, so the analysis on screen stays as it was.
    if (!achado) throw Error(m::kEstacaoInexistente, m::kCaptionErro);

    auto tela = TTelaMedicao::instance();
    // The save question comes only after the file was accepted and its station found; a cancel
    // returns with nothing changed.
    if (!salvarAntesDe(w, *tela, QStringLiteral("carregar o arquivo de curvas"))) return;
    lista->lstEstacao->clearSelection();
    // The row is selected before LimpaCurvas, which restarts the analysis of the selected station.
    lista->lstEstacao->setCurrentItem(achado);
    achado->setSelected(true);

    LimpaCurvas(w);
    auto& a = tela->analise();
    try {
        curves::AplicarCarga(a, plano);
    } catch (...) {
        // a segment that could not be rebuilt: a clean analysis of the station
        // rather than half a curve set
        tela->IniciarAnalise();
        // The error is raised again so the caller shows it, over the clean analysis.
        throw;
    }
    tela->RedesenharCurvas();
    // Only a file loaded without error joins the recent ones.
    lembrarArquivo(QFileInfo(arquivo).absoluteFilePath());
}

namespace {

// "Arquivos de curvas recentes" under "&Arquivo", read from the configuration
// file each time it opens.
void montarRecentes(TInicial* w, QMenu* menu) {
    // Emptied first, so each opening does not add the entries again.
    menu->clear();
    std::vector<std::string> arquivos;
    // With no configuration file the list stays empty and only "(nenhum)" is shown.
    if (!app().configFile.isEmpty()) arquivos = db::readRecentCurveFiles(caminho(app().configFile));
    int n = 0;
    for (const auto& f : arquivos) {
        const QString arquivo = qs(f);
        // "&1", "&2", ... make the numbers the entries' accelerator keys.
        auto acao = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(arquivo));
        // The name is captured by value because the action outlives this loop.
        QObject::connect(acao, &QAction::triggered, w, [w, arquivo] {
            comando(w, [w, arquivo] {
                // Checked at click time: a file gone since the list was read is dropped from the
                // configuration and an Error raised inside comando.
                if (!QFileInfo::exists(arquivo)) {
                    db::removeRecentCurveFile(caminho(app().configFile), ss(arquivo));
                    throw Error("O arquivo \"" + ss(arquivo) + "\" não existe mais e saiu da lista.",
                                curves::msg::kCaptionErro);
                }
                carregarArquivoCurvas(w, arquivo);
            });
        });
    }
    // A disabled placeholder, so the submenu never opens empty.
    if (n == 0) menu->addAction(QStringLiteral("(nenhum)"))->setEnabled(false);
}

} // namespace

void conectarArquivoCurvas(TInicial* w) {
    w->BitBtn4->setEnabled(true);
    w->BitBtn5->setEnabled(true);
    w->BitBtn4->setToolTip(QStringLiteral("Salvar as curvas da análise num arquivo (Ctrl+S)"));
    w->BitBtn4->setShortcut(QKeySequence::Save);
    w->BitBtn5->setToolTip(QStringLiteral("Carregar curvas de um arquivo"));
    // Each click runs inside comando, so an Error raised by the handlers goes through it.
    QObject::connect(w->BitBtn4, &QPushButton::clicked, w, [w] { comando(w, [w] { BitBtn4Click(w); }); });
    QObject::connect(w->BitBtn5, &QPushButton::clicked, w, [w] { comando(w, [w] { BitBtn5Click(w); }); });

    // Parented to the "&Arquivo" menu, which owns it.
    auto recentes = new QMenu(QStringLiteral("Arquivos de curvas &recentes"), w->mnuArquivo);
    recentes->setObjectName("ArquivosRecentes1");
    w->mnuArquivo->insertMenu(w->Sobre2, recentes);
    w->mnuArquivo->insertSeparator(w->Sobre2);
    // Rebuilt on every opening so files recorded since then show; the call below fills it once at
    // start.
    QObject::connect(recentes, &QMenu::aboutToShow, w, [w, recentes] { montarRecentes(w, recentes); });
    montarRecentes(w, recentes);
}

} // namespace tarvo::ui

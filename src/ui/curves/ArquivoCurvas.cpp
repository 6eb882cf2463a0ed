#include "ui/curves/ArquivoCurvas.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "common/error.h"
#include "curves/curvefile.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TCriterioExclusao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {

std::filesystem::path caminho(const QString& s) { return std::filesystem::path(s.toStdU16String()); }

} // namespace

PassosArquivoCurvas& passosArquivoCurvas() {
    static PassosArquivoCurvas p{
        [](QWidget* pai) {
            QFileDialog dlg(pai, QStringLiteral("Salvar curvas"));
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setNameFilter(QStringLiteral("Arquivos para curva tarvo (*.txt)"));
            dlg.setDefaultSuffix(QStringLiteral("txt"));
            dlg.setFileMode(QFileDialog::AnyFile);
            if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
            return dlg.selectedFiles().front();
        },
        [](QWidget* pai) {
            QFileDialog dlg(pai, QStringLiteral("Carregar curvas"));
            dlg.setAcceptMode(QFileDialog::AcceptOpen);
            dlg.setNameFilter(QStringLiteral("Arquivos de curva tarvo (*.txt)"));
            dlg.setDefaultSuffix(QStringLiteral("txt"));
            dlg.setFileMode(QFileDialog::ExistingFile);
            if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
            return dlg.selectedFiles().front();
        },
    };
    return p;
}

char separadorArquivoCurvas() {
    const QString p = uiLocale().decimalPoint();
    if (p.size() == 1 && p.front().unicode() < 128) return static_cast<char>(p.front().unicode());
    return '.';
}

void BitBtn4Click(TInicial* w) {
    namespace m = curves::msg;
    auto lista = TSelecionarEstacao::instance();
    auto tela = TTelaMedicao::instance();
    if (!lista->idSelecionado() || !tela->analiseAberta()) {
        mostrarMensagem(w, QString(), QString::fromUtf8(m::kSemEstacao));
        return;
    }
    const QString arquivo = passosArquivoCurvas().pedirArquivoSalvar(w);
    if (arquivo.isEmpty()) return;
    const auto& a = tela->analise();
    curves::SalvarCurvas(a, caminho(arquivo), separadorArquivoCurvas());
    if (a.NumTrechos() > 0) mostrarMensagem(w, QString(), QString::fromUtf8(m::kGravado));
}

void LimpaCurvas(TInicial* w) {
    auto lista = TSelecionarEstacao::instance();
    auto id = lista->idSelecionado();
    if (!id) return;
    auto tela = TTelaMedicao::instance();
    // placing the screen hides and shows it: that is not a close
    tela->setProperty("recolocando", true);
    tela->EncerrarAnalise();  // also drops the exclusion criteria
    w->colocarTela(tela);
    tela->setProperty("recolocando", false);
    tela->criterioExclusao()->limpar();
    tela->mesclarMenus();
    tela->abrirEstacao(*id);
}

void BitBtn5Click(TInicial* w) {
    namespace m = curves::msg;
    const QString arquivo = passosArquivoCurvas().pedirArquivoAbrir(w);
    if (arquivo.isEmpty()) return;
    const char sep = separadorArquivoCurvas();
    // the whole file is read and checked before the analysis is touched
    const curves::ArquivoCurvas f = curves::LerArquivoCurvas(caminho(arquivo), sep);

    // every row whose code is the file's is selected in turn: the last one stays
    auto lista = TSelecionarEstacao::instance();
    QTreeWidgetItem* achado = nullptr;
    for (int i = 0; i < lista->lstEstacao->topLevelItemCount(); ++i) {
        auto it = lista->lstEstacao->topLevelItem(i);
        if (it->text(0) == qs(f.Codigo)) achado = it;
    }
    if (!achado) throw Error(m::kEstacaoInexistente, m::kCaptionErro);
    lista->lstEstacao->clearSelection();
    lista->lstEstacao->setCurrentItem(achado);
    achado->setSelected(true);

    LimpaCurvas(w);
    auto tela = TTelaMedicao::instance();
    auto& a = tela->analise();
    try {
        curves::CarregarCurvas(a, caminho(arquivo), sep);
    } catch (...) {
        // a segment that could not be rebuilt: a clean analysis of the station
        // rather than half a curve set
        tela->IniciarAnalise();
        throw;
    }
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const auto& t = a.Trecho(k);
        tela->TracarPontosTrecho(k);
        tela->TracarCurvaTrecho(k);
        if (tela->ganchos.MontaDadosCurva) {
            std::string validade;
            for (const auto& l : t.Criterios) validade += l;
            tela->ganchos.MontaDadosCurva(k, {validade});
        }
        if (t.NumPontos() >= 2) tela->GeraLegenda(k);
    }
    if (!a.Medidas.empty()) tela->irParaMedida(0);
    else tela->grafico->replot();
    tela->atualizarComandos();
    tela->AtualizaDesvios();
}

void conectarArquivoCurvas(TInicial* w) {
    w->BitBtn4->setEnabled(true);
    w->BitBtn5->setEnabled(true);
    w->BitBtn4->setToolTip(QStringLiteral("Salvar as curvas da análise num arquivo"));
    w->BitBtn5->setToolTip(QStringLiteral("Carregar curvas de um arquivo"));
    QObject::connect(w->BitBtn4, &QPushButton::clicked, w, [w] { comando(w, [w] { BitBtn4Click(w); }); });
    QObject::connect(w->BitBtn5, &QPushButton::clicked, w, [w] { comando(w, [w] { BitBtn5Click(w); }); });
}

} // namespace tarvo::ui

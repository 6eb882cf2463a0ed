#include "ui/entry/ConexoesEstacao.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>

#include "ui/entry/EntradaComum.h"
#include "ui/entry/TDigitarCodigoEstacao.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/entry/TDigitarRios.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"

namespace tarvo::ui {

namespace {
// After a station was created or deleted: the analysis screen closes, the list
// is read again, forgets its last pick and gets the main window's columns.
void refrescarLista(TInicial* w, bool fecharTela) {
    auto lista = TSelecionarEstacao::instance();
    if (fecharTela) w->fecharTela();
    comando(w, [lista] { lista->reabrir(); });
    lista->limparSelecao();
    lista->FormShow();
}
} // namespace

QPushButton* botaoEditarEstacao(TInicial* w) { return w->findChild<QPushButton*>("BitBtn3"); }

void BitBtn1Click(TInicial* w) {
    // a cancelled dialog changes nothing: the analysis on screen stays
    if (!TDigitarEstacao::instance()->inserirNova()) return;
    // the list is read again and the analysis screen closes, once its
    // unsaved curves were offered for saving (Cancelar keeps it open)
    refrescarLista(w, !w->salvarCurvasAntesDe ||
                          w->salvarCurvasAntesDe(QStringLiteral("fechar a análise")));
}

void BitBtn2Click(TInicial* w) {
    auto lista = TSelecionarEstacao::instance();
    if (auto linha = lista->linhaSelecionada()) {
        if (confirmar(w, QStringLiteral("Deleção"), QStringLiteral("Confirma deleção de estação ?"))) {
            if (app().dm.estacaoPorId(linha->IdEstacao)) {
                // points, measurements and the station go together or not at all
                app().dm.deleteEstacao(linha->IdEstacao);
                if (estacaoPosicionada() == linha->IdEstacao) esquecerEstacaoPosicionada();
                comando(w, [lista] { lista->reabrir(); });
                w->fecharTela();
            }
        }
    }
    lista->limparSelecao();
    lista->FormShow();
}

void BitBtn3Click(TInicial* w) {
    auto lista = TSelecionarEstacao::instance();
    auto linha = lista->linhaSelecionada();
    if (!linha || !posicionarEstacao(linha->IdEstacao)) return;
    // code, name and river may all change
    auto dlg = TDigitarEstacao::instance();
    if (!dlg->abrirGravada(linha->IdEstacao, true) || !dlg->gravado) return;
    w->dadosAlterados();
}

bool criarEstacaoComCodigo() {
    auto codigo = TDigitarCodigoEstacao::instance();
    if (!codigo->pedir()) return false;
    return TDigitarEstacao::instance()->inserirNova(codigo->codigo);
}

void Estao1Click(TInicial* w) {
    if (criarEstacaoComCodigo()) w->dadosAlterados();
}

void Mediesdeestao1Click(TInicial* w) {
    auto lista = TSelecionarEstacao::instance();
    auto linha = lista->linhaSelecionada();
    if (!linha || !posicionarEstacao(linha->IdEstacao)) return;
    TMedicoesEstacao::instance()->mostrar(linha->IdEstacao, QString::number(linha->Codigo));
    // typed, edited or deleted measurements reach the list and the open analysis
    w->dadosAlterados();
}

void Rios2Click(TInicial* w) {
    if (TDigitarRios::executar(w)) w->dadosAlterados();
}

void conectarComandosEstacao(TInicial* w) {
    // the edit command has no place on the toolbar: a hidden button carries it
    auto b3 = new QPushButton(w->Panel6);
    b3->setObjectName("BitBtn3");
    b3->setIcon(w->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    b3->setToolTip(QStringLiteral("Editar estação"));
    b3->hide();

    auto ligar = [w](auto* emissor, auto sinal, void (*f)(TInicial*)) {
        QObject::connect(emissor, sinal, w, [w, f] { comando(w, [w, f] { f(w); }); });
        emissor->setEnabled(true);
    };
    ligar(w->BitBtn1, &QPushButton::clicked, &BitBtn1Click);
    ligar(w->BitBtn2, &QPushButton::clicked, &BitBtn2Click);
    ligar(b3, &QPushButton::clicked, &BitBtn3Click);
    ligar(w->Estao1, &QAction::triggered, &Estao1Click);
    ligar(w->Mediesdeestao1, &QAction::triggered, &Mediesdeestao1Click);
    ligar(w->EditarEstacao1, &QAction::triggered, &BitBtn3Click);
    ligar(w->Rios2, &QAction::triggered, &Rios2Click);
    // a double click on a station of the list edits it
    QObject::connect(TSelecionarEstacao::instance(), &TSelecionarEstacao::estacaoDuploClique, w,
                     [w] { comando(w, [w] { BitBtn3Click(w); }); });
}

} // namespace tarvo::ui

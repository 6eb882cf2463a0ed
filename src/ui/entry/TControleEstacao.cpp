/*
 * Builds the "Banco de Estações" dialog as one shared instance: an embedded selection-only station
 * list, a column of command buttons and a menu bar whose items click those buttons. Each button
 * runs its handler through comando, and every handler that needs a station takes it through
 * estacaoSelecionada, which also positions the station table; most read the list again afterwards.
 * The three shortcut windows are std::function slots, and atualizarAtalhos ties the enabled state
 * of their buttons and menu items to whether each slot is set.
 */
#include "ui/entry/TControleEstacao.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/entry/EntradaComum.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/entry/TDigitarSecao.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

TControleEstacao* TControleEstacao::instance() {
    // The QPointer becomes null if the dialog is destroyed, so the next call builds a new one
    // instead of returning a dangling pointer.
    static QPointer<TControleEstacao> w;
    if (!w) w = new TControleEstacao;
    return w;
}

TControleEstacao::TControleEstacao(QWidget* parent) : QDialog(parent) {
    setObjectName("ControleEstacao");
    setWindowTitle(QStringLiteral("Banco de Estações"));
    auto raiz = new QVBoxLayout(this);
    menu = new QMenuBar(this);
    raiz->setMenuBar(menu);
    auto corpo = new QHBoxLayout;
    raiz->addLayout(corpo);
    lista = new TSelecionarEstacao(this);
    // Qt::Widget makes the list a child inside this dialog rather than a separate top-level
    // window.
    lista->setWindowFlags(Qt::Widget);
    lista->apenasSeleciona = true;
    corpo->addWidget(lista, 1);

    auto botoes = new QVBoxLayout;
    auto botao = [&](const char* nome, const char* texto) {
        auto b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        // No button becomes the dialog's default, so pressing Enter does not fire a station
        // command.
        b->setAutoDefault(false);
        b->setStyleSheet("text-align: left; padding: 4px 8px");
        botoes->addWidget(b);
        return b;
    };
    DBNavigationButton4 = botao("DBNavigationButton4", "&Inserir estação");
    DBNavigationButton3 = botao("DBNavigationButton3", "&Deletar estação");
    DBNavigationButton5 = botao("DBNavigationButton5", "&Editar estação");
    DBNavigationButton6 = botao("DBNavigationButton6", "A&nalisar dados");
    DBNavigationButton2 = botao("DBNavigationButton2", "&Ajustar curvas");
    DBNavigationButton1 = botao("DBNavigationButton1", "&Medições de vazão");
    DBNavigationButton = botao("DBNavigationButton", " &Seção transversal");
    botoes->addStretch();
    corpo->addLayout(botoes);

    auto ligar = [this](QPushButton* b, void (TControleEstacao::*f)()) {
        connect(b, &QPushButton::clicked, this, [this, f] { comando(this, [this, f] { (this->*f)(); }); });
    };
    ligar(DBNavigationButton4, &TControleEstacao::DBNavigationButton4Click);
    ligar(DBNavigationButton3, &TControleEstacao::DBNavigationButton3Click);
    ligar(DBNavigationButton5, &TControleEstacao::DBNavigationButton5Click);
    ligar(DBNavigationButton6, &TControleEstacao::DBNavigationButton6Click);
    ligar(DBNavigationButton2, &TControleEstacao::DBNavigationButton2Click);
    ligar(DBNavigationButton1, &TControleEstacao::DBNavigationButton1Click);
    ligar(DBNavigationButton, &TControleEstacao::DBNavigationButtonClick);

    // The window's menu repeats the buttons.
    auto est = menu->addMenu(QStringLiteral("&Estação"));
    // Each menu item just clicks its button, so both run the same handler; a disabled button
    // ignores click(), which is why atualizarAtalhos also mirrors the enabled state onto the menu
    // items.
    auto item = [this](QMenu* m, const char* texto, QPushButton* b) {
        auto a = m->addAction(QString::fromUtf8(texto));
        connect(a, &QAction::triggered, b, &QPushButton::click);
        return a;
    };
    item(est, "&Inserir estação", DBNavigationButton4);
    item(est, "&Deletar estação", DBNavigationButton3);
    item(est, "&Editar descrição", DBNavigationButton5);
    item(est, "&Medições de vazão", DBNavigationButton1);
    mnuSecao_ = item(est, "&Seção transversal", DBNavigationButton);
    mnuAnalisar_ = menu->addAction(QStringLiteral("&Analisar dados"));
    connect(mnuAnalisar_, &QAction::triggered, DBNavigationButton6, &QPushButton::click);
    mnuAjustar_ = menu->addAction(QStringLiteral("A&justar curva"));
    connect(mnuAjustar_, &QAction::triggered, DBNavigationButton2, &QPushButton::click);

    // A double click on a station opens its measurements, exactly as "&Medições de vazão" does.
    connect(lista->lstEstacao, &QTreeWidget::itemDoubleClicked, this,
            [this] { DBNavigationButton1->click(); });
    // Only the cross-section shortcut gets a default here, opening the section dialog modally for
    // the row's IdEstacao; analisarDados and ajustarCurvas stay unset, and so disabled, until
    // assigned.
    secaoTransversal = [](QWidget* p, const db::EstacaoLista& e) {
        TDigitarSecao::executarModal(p, e.IdEstacao);
    };
    atualizarAtalhos();
    resize(720, 480);
}

void TControleEstacao::atualizarAtalhos() {
    // A shortcut assigned after construction enables its button only at the next call, which
    // showEvent makes each time the dialog appears.
    DBNavigationButton6->setEnabled(static_cast<bool>(analisarDados));
    DBNavigationButton2->setEnabled(static_cast<bool>(ajustarCurvas));
    DBNavigationButton->setEnabled(static_cast<bool>(secaoTransversal));
    mnuAnalisar_->setEnabled(DBNavigationButton6->isEnabled());
    mnuAjustar_->setEnabled(DBNavigationButton2->isEnabled());
    mnuSecao_->setEnabled(DBNavigationButton->isEnabled());
}

QString TControleEstacao::tituloAnalisarDados(const db::EstacaoLista& e) {
    QString t = QStringLiteral("Analisar dados - estacao: ") + QString::number(e.Codigo) + " " +
                qs(e.Descricao);
    // The river suffix needs both a river id on the row and an open database in which that river
    // is found; otherwise the title ends with the description.
    if (e.Rio && app().dm.isOpen())
        if (auto r = app().dm.rioPorId(*e.Rio)) t += "  (" + qs(r->Nome) + ")";
    return t;
}

QString TControleEstacao::tituloMedicoes(const db::EstacaoLista& e) {
    return QString::number(e.Codigo) + "  " + qs(e.Descricao) + " (" + qs(e.nome) + ")";
}

void TControleEstacao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    atualizarAtalhos();
    // Every show reads the list again, so stations changed by other windows appear.
    comando(this, [this] { refrescar(); });
}

void TControleEstacao::done(int r) {
    QDialog::done(r);
    // Closing empties the tree, so the next show starts from a fresh read instead of stale rows.
    lista->lstEstacao->clear();
}

void TControleEstacao::refrescar() {
    lista->reabrir();
    lista->colunasBanco();
}

std::optional<db::EstacaoLista> TControleEstacao::estacaoSelecionada() {
    auto linha = lista->linhaSelecionada();
    // A row whose station no longer exists yields nullopt and also clears the position, so every
    // handler depending on it stops there.
    if (!linha || !posicionarEstacao(linha->IdEstacao)) return std::nullopt;
    return linha;
}

void TControleEstacao::DBNavigationButton4Click() {
    auto dlg = TDigitarEstacao::instance();
    // The list is read again whether or not the dialog posted; a posted station is then selected
    // by its id.
    dlg->inserirNova();
    refrescar();
    if (dlg->gravado) lista->selecionar(dlg->idGravado);
}

void TControleEstacao::DBNavigationButton3Click() {
    auto e = estacaoSelecionada();
    if (!e) return;
    if (!confirmar(this, QStringLiteral("Deleção"), QStringLiteral("Confirma deleção de estação ?")))
        return;
    // The position is dropped after deletion because the station it named is gone.
    app().dm.deleteEstacao(e->IdEstacao);
    esquecerEstacaoPosicionada();
    refrescar();
}

void TControleEstacao::DBNavigationButton5Click() {
    auto linha = estacaoSelecionada();
    if (!linha) return;
    // A cancelled or failed edit leaves the list unread and unchanged.
    if (!TDigitarEstacao::instance()->abrirGravada(linha->IdEstacao)) return;
    refrescar();
}

void TControleEstacao::DBNavigationButton6Click() {
    if (!analisarDados) return;
    if (auto e = estacaoSelecionada()) analisarDados(this, *e);
}

void TControleEstacao::DBNavigationButton2Click() {
    if (!ajustarCurvas) return;
    if (auto e = estacaoSelecionada()) ajustarCurvas(this, *e);
}

void TControleEstacao::DBNavigationButton1Click() {
    if (auto e = estacaoSelecionada()) {
        TMedicoesEstacao::instance()->mostrar(e->IdEstacao, tituloMedicoes(*e));
        refrescar(); // "#Med" follows what was typed
    }
}

void TControleEstacao::DBNavigationButtonClick() {
    if (!secaoTransversal) return;
    if (auto e = estacaoSelecionada()) {
        // The list is read again only after the modal window returns.
        secaoTransversal(this, *e);
        refrescar();
    }
}

} // namespace tarvo::ui

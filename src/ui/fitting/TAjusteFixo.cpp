/*
 * Implements three dialogs for manual fitting. TAjusteFixo lists the segments and lets h0 be
 * edited for each power-law segment by double-click; each value is checked by the engine before it
 * is shown, and valores hands the set to FixarH0. TAjusteFixoGeral keeps a table of trial curves
 * loaded from the analysis. For the selected row it either opens TDigitarParametrosCurva to type
 * k, m, h0 and a colour, or picks a new colour only. Each accepted trial is applied to the
 * analysis, stored in the table and drawn over the screen's chart. Engine refusals arrive as Error
 * exceptions and recusado shows them as messages.
 */
#include "ui/fitting/TAjusteFixo.h"

#include <QColorDialog>
#include <QDoubleValidator>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

#include "common/error.h"
#include "fitting/ajuste.h"
#include "ui/fitting/AjusteManual.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Cores.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {

// Colours are stored as 0x00BBGGRR. For example, 0x00FF0000 unpacks to QColor(0, 0, 255), and
// valor packs it back to the same integer.
QColor qcor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t valor(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// Both list dialogs share this setup, and both lists get the object name "lstParametros".
QTreeWidget* lista(QWidget* pai, const QStringList& colunas) {
    auto l = new QTreeWidget(pai);
    l->setObjectName("lstParametros");
    l->setColumnCount(colunas.size());
    l->setHeaderLabels(colunas);
    l->setRootIsDecorated(false);
    l->setIndentation(0);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setIconSize(QSize(16, 16));
    return l;
}

// Shows a refusal raised by the engine and says whether there was one.
bool recusado(QWidget* pai, const std::function<void()>& f) {
    // Only Error is caught and shown, and then the function returns true. Any other exception
    // propagates to the caller.
    try {
        f();
        return false;
    } catch (const Error& e) {
        mostrarMensagem(pai, qs(e.caption()), QString::fromUtf8(e.what()));
        return true;
    }
}

} // namespace

// A cancelled chooser returns an invalid QColor, which every caller treats as no change.
EscolhaCor escolhaCorPadrao() {
    return [](QWidget* pai, const QColor& inicial) {
        return QColorDialog::getColor(inicial, pai, QStringLiteral("Cor"));
    };
}

// ---------------------------------------------------------------- "Fixando h0"

TAjusteFixo::TAjusteFixo(fitting::Analise& a, QWidget* parent) : QDialog(parent), a_(a) {
    setObjectName("AjusteFixo");
    setWindowTitle(QStringLiteral("Fixando h0"));
    auto lay = new QVBoxLayout(this);
    lstParametros = lista(this, {QStringLiteral("Trecho"), QStringLiteral("Tipo de curva"),
                                 QStringLiteral("h0")});
    lstParametros->setColumnWidth(0, 60);
    lstParametros->setColumnWidth(1, 110);
    lay->addWidget(lstParametros);
    auto dica = new QLabel(QStringLiteral("Clique duas vezes numa curva potencial para mudar h0 (m)."),
                           this);
    lay->addWidget(dica);
    std::tie(bo_Ok, bo_Cancela) =
        botoesOkCancela(this, lay, QStringLiteral(" &Ok"), QStringLiteral("&Cancela"), false);
    resize(320, 260);

    // The h0 prompt can be replaced. A cancelled prompt gives an empty optional, and the
    // double-click handler then leaves the row as it was.
    pedirH0 = [](QWidget* pai, double v) {
        return TfrmDigitarNumero::pedir(pai, QStringLiteral("h0 (m)"), 2, v);
    };
    connect(lstParametros, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* it) { comando(this, [this, it] { lstParametrosDblClick(it); }); });
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    connect(bo_Cancela, &QPushButton::clicked, this, [this] {
        confirmado = false;
        reject();
    });
}

void TAjusteFixo::FormShow() {
    confirmado = false;
    lstParametros->clear();
    // Column 2 holds h0 with two decimals for a power-law segment and "n/a" otherwise. valores
    // later tells the two apart by column 1's text.
    for (int k = 1; k <= a_.NumTrechos(); ++k) {
        const auto& t = a_.Trecho(k);
        auto it = new QTreeWidgetItem(lstParametros);
        it->setIcon(0, amostraDeCor(qcor(t.Cor)));
        it->setText(0, QString::number(k));
        bool pot = t.Algoritmo == fitting::AlgPotencial;
        it->setText(1, pot ? QStringLiteral("Potencial") : QStringLiteral("Polinomial"));
        it->setText(2, pot ? fmtNumber(t.H0, 2) : QStringLiteral("n/a"));
    }
}

void TAjusteFixo::lstParametrosDblClick(QTreeWidgetItem* item) {
    if (!item) return;
    // The segment number is read from column 0's text, which FormShow wrote from 1 up.
    const int k = item->text(0).toInt();
    const auto& t = a_.Trecho(k);
    if (t.Algoritmo != fitting::AlgPotencial) {
        mostrarMensagem(this, QStringLiteral("Erro"), QString::fromUtf8(fitting::msg::kH0SoPotencial));
        return;
    }
    // The prompt starts from the value shown in the row, which may already have been edited. It
    // falls back to the stored H0 when that text does not parse.
    auto v = pedirH0(this, parseUiNumber(item->text(2)).value_or(t.H0));
    if (!v) return;
    // an h0 the refit could not use is refused now, not after the dialog
    if (recusado(this, [&] { fitting::VerificarH0Fixo(t, k, *v); })) return;
    item->setText(2, fmtNumber(*v, 2));
}

void TAjusteFixo::bo_OkClick() {
    // OK accepts without further checks, because each typed h0 was verified when it was entered.
    confirmado = true;
    accept();
}

std::vector<std::optional<double>> TAjusteFixo::valores() const {
    std::vector<std::optional<double>> out;
    for (int i = 0; i < lstParametros->topLevelItemCount(); ++i) {
        auto it = lstParametros->topLevelItem(i);
        // There is one entry per row in list order, starting with segment 1. Polynomial rows give
        // an empty optional. Power-law rows give the parsed column-2 text, which is empty when it
        // does not parse.
        out.push_back(it->text(1) == QStringLiteral("Potencial") ? parseUiNumber(it->text(2))
                                                                 : std::nullopt);
    }
    return out;
}

// ---------------------------------------------------------------- parameter input

TDigitarParametrosCurva::TDigitarParametrosCurva(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarParametrosCurva");
    setWindowTitle(QStringLiteral("Parâmetros de ajuste da curva"));
    auto lay = new QVBoxLayout(this);
    auto grade = new QGridLayout;
    // Adds a label in column 0 and a right-aligned edit in column 1 of the given grid row.
    auto campo = [this, grade](const char* rotulo, const char* nome, int linha) {
        grade->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, 0);
        auto e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setAlignment(Qt::AlignRight);
        grade->addWidget(e, linha, 1);
        return e;
    };
    edtK = campo("k", "edtK", 0);
    edtM = campo("m", "edtM", 1);
    edtH0 = campo("h0", "edtH0", 2);
    // Only h0 gets a validator (±10000, two decimals). The k and m fields take any text and are
    // checked when OK is pressed.
    auto vh0 = new QDoubleValidator(-10000, 10000, 2, edtH0);
    vh0->setLocale(uiLocale());
    edtH0->setValidator(vh0);
    edtCor = campo("Cor", "edtCor", 3);
    edtCor->setReadOnly(true);
    edtCor->setCursor(Qt::PointingHandCursor);
    edtCor->setToolTip(QStringLiteral("Clique para escolher a cor"));
    edtCor->installEventFilter(this);
    lay->addLayout(grade);
    std::tie(bo_Ok, bo_Cancela) =
        botoesOkCancela(this, lay, QStringLiteral("     &Ok"), QStringLiteral("     &Cancela"));
    escolherCor = escolhaCorPadrao();
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    connect(bo_Cancela, &QPushButton::clicked, this, [this] {
        confirmado = false;
        reject();
    });
}

bool TDigitarParametrosCurva::eventFilter(QObject* o, QEvent* e) {
    if (o == edtCor && e->type() == QEvent::MouseButtonRelease) {
        edtCorClick();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Must be called before the dialog runs. The fields come from the row's text, the colour becomes
// invalid (no choice yet) and the flags are cleared.
void TDigitarParametrosCurva::preparar(int tr, const QString& k, const QString& m, const QString& h0) {
    trecho = tr;
    edtK->setText(k);
    edtM->setText(m);
    edtH0->setText(h0);
    corEscolhida = false;
    // An invalid QColor stands for no colour chosen. In that state curva writes Cor as 0.
    cor = QColor();
    edtCor->setStyleSheet(QString());
    confirmado = false;
}

void TDigitarParametrosCurva::edtCorClick() {
    // The chooser opens on the colour already chosen, or on white before any choice.
    QColor c = escolherCor(this, cor.isValid() ? cor : QColor(Qt::white));
    if (!c.isValid()) return;
    cor = c;
    corEscolhida = true;
    edtCor->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

fitting::CurvaTentativa TDigitarParametrosCurva::curva() const {
    fitting::CurvaTentativa c;
    c.Trecho = trecho;
    c.Cor = cor.isValid() ? valor(cor) : 0;
    // NaN marks a field that does not parse, and bo_OkClick tests for it.
    c.A = parseUiNumber(edtK->text()).value_or(std::nan(""));
    c.N = parseUiNumber(edtM->text()).value_or(std::nan(""));
    c.H0 = parseUiNumber(edtH0->text()).value_or(std::nan(""));
    return c;
}

void TDigitarParametrosCurva::bo_OkClick() {
    // Checks run in order: the colour, then the three numbers, then the optional engine check. The
    // first failure shows a message and keeps the dialog open.
    if (!corEscolhida) {
        mostrarMensagem(this, QStringLiteral("Atenção"), QString::fromUtf8(fitting::msg::kSemCorNova));
        return;
    }
    const auto c = curva();
    if (std::isnan(c.A) || std::isnan(c.N) || std::isnan(c.H0)) {
        QString m = QStringLiteral("Digite números em k, m e h0.");
        for (QLineEdit* e : {edtK, edtM, edtH0})
            if (!parseUiNumber(e->text())) m = mensagemNumeroInvalido(e->text(), m);
        mostrarMensagem(this, QStringLiteral("Erro"), m);
        return;
    }
    // When verificar is not set, the engine check is skipped.
    if (verificar && recusado(this, [&] { verificar(c); })) return;
    confirmado = true;
    accept();
}

// ---------------------------------------------------------------- "Fixando os três parâmetros"

TAjusteFixoGeral::TAjusteFixoGeral(TTelaMedicao& tela, QWidget* parent)
    : QDialog(parent), tela_(tela) {
    setObjectName("AjusteFixoGeral");
    setWindowTitle(QStringLiteral("Fixando os três parâmetros"));
    auto lay = new QHBoxLayout(this);
    lstParametros = lista(this, {QStringLiteral("Tr"), QStringLiteral("k"), QStringLiteral("m"),
                                 QStringLiteral("h0")});
    lstParametros->setColumnWidth(0, 50);
    lstParametros->setColumnWidth(1, 90);
    lstParametros->setColumnWidth(2, 80);
    lay->addWidget(lstParametros, 1);
    auto col = new QVBoxLayout;
    auto botao = [this, col](const char* texto, const char* nome) {
        auto b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        b->setMinimumWidth(170);
        col->addWidget(b);
        return b;
    };
    bu_editar = botao("  Editar dados de curva", "bu_editar");
    bu_retracar = botao("   Retraçar curva", "bu_retracar");
    bu_retracarOriginais = botao(" Retraçar curvas originais", "bu_retracarOriginais");
    bu_limpar = botao("  Limpar curvas traçadas", "bu_limpar");
    col->addStretch();
    lay->addLayout(col);
    resize(520, 280);

    // The default modal run. Tests can replace it to answer the parameter dialog.
    executarParametros = [](TDigitarParametrosCurva& d) {
        d.exec();
        return d.confirmado;
    };
    escolherCor = escolhaCorPadrao();
    auto cmd = [this](QPushButton* b, void (TAjusteFixoGeral::*f)()) {
        // Each button is bound to its handler through a member-function pointer, and the call runs
        // inside comando.
        connect(b, &QPushButton::clicked, this, [this, f] { comando(this, [this, f] { (this->*f)(); }); });
    };
    cmd(bu_editar, &TAjusteFixoGeral::bu_editarClick);
    cmd(bu_retracar, &TAjusteFixoGeral::bu_retracarClick);
    cmd(bu_retracarOriginais, &TAjusteFixoGeral::bu_retracarOriginaisClick);
    cmd(bu_limpar, &TAjusteFixoGeral::bu_limparClick);
}

void TAjusteFixoGeral::FormShow() {
    // The table is loaded from the analysis, and the segment colours are recorded as they are at
    // opening. om_AjustaTodosClick reads them through coresAbertura to restore them on close.
    tabela_.Carregar(tela_.analise());
    coresAbertura_ = fitting::CoresTrechos(tela_.analise());
    mostrarLinhas();
}

void TAjusteFixoGeral::mostrarLinhas() {
    lstParametros->clear();
    // Rows are listed in table order, so a row's index in the list is its index in the table.
    // linhaSelecionada relies on this.
    for (const auto& c : tabela_.Linhas()) {
        auto it = new QTreeWidgetItem(lstParametros);
        it->setIcon(0, amostraDeCor(qcor(c.Cor)));
        it->setText(0, QString::number(c.Trecho));
        it->setText(1, fmtNumber(c.A, 5));
        it->setText(2, fmtNumber(c.N, 5));
        it->setText(3, fmtNumber(c.H0, 2));
    }
}

std::optional<size_t> TAjusteFixoGeral::linhaSelecionada() {
    auto it = lstParametros->currentItem();
    // A current item is not always selected, so both are required. Only that case shows a message;
    // an index outside the table returns empty silently.
    if (!it || !it->isSelected()) {
        mostrarMensagem(this, QStringLiteral("Atenção"), QStringLiteral("Selecione uma curva da lista."));
        return std::nullopt;
    }
    int i = lstParametros->indexOfTopLevelItem(it);
    if (i < 0 || static_cast<size_t>(i) >= tabela_.Tamanho()) return std::nullopt;
    return static_cast<size_t>(i);
}

void TAjusteFixoGeral::tracarSobre(int k) {
    auto& m = tela_.grafico->model();
    // The marker is taken off and the trial curve is drawn over the existing chart without
    // clearing it. The marker is then put back, and the chart is repainted once.
    m.removeMarker();
    tela_.TracarCurvaTrecho(k);
    m.restoreMarker();
    tela_.grafico->replot();
}

void TAjusteFixoGeral::bu_editarClick() {
    auto i = linhaSelecionada();
    if (!i) return;
    auto item = lstParametros->topLevelItem(static_cast<int>(*i));
    TDigitarParametrosCurva dlg(this);
    dlg.escolherCor = escolherCor;
    // The fields are prefilled from the row's displayed text: k and m with five decimals, h0 with
    // two. The starting numbers are therefore the rounded ones.
    dlg.preparar(tabela_.Linha(*i).Trecho, item->text(1), item->text(2), item->text(3));
    auto& a = tela_.analise();
    // The check captures the analysis by reference, and it lives only as long as dlg inside this
    // method.
    dlg.verificar = [&a](const fitting::CurvaTentativa& c) { fitting::VerificarTentativa(a, c); };
    if (!executarParametros(dlg) || !dlg.confirmado) return;
    const auto c = dlg.curva();
    // The trial is applied to the analysis first, then stored in the table. It is drawn after
    // that, and finally the list and the deviations are refreshed.
    fitting::AplicarTentativa(a, c);
    tabela_.Inserir(c);
    tracarSobre(c.Trecho);
    mostrarLinhas();
    tela_.AtualizaDesvios();
}

void TAjusteFixoGeral::bu_retracarClick() {
    auto i = linhaSelecionada();
    if (!i) return;
    fitting::CurvaTentativa c = tabela_.Linha(*i);
    // The chooser opens on the row's colour. Cancelling ends the command with nothing changed.
    QColor nova = escolherCor(this, qcor(c.Cor));
    if (!nova.isValid()) return;
    c.Cor = valor(nova);
    // The row's parameters are kept as they are, and only the colour in c is new.
    fitting::RetracarTentativa(tela_.analise(), c);
    tabela_.Inserir(c);
    tracarSobre(c.Trecho);
    mostrarLinhas();
    tela_.AtualizaDesvios();
}

void TAjusteFixoGeral::bu_retracarOriginaisClick() {
    // Only the table and the list are reloaded from the analysis. The chart is not redrawn here.
    tabela_.Carregar(tela_.analise());
    mostrarLinhas();
}

// The chart is cleared and redrawn from the analysis. This drops the curves that tracarSobre drew
// over it.
void TAjusteFixoGeral::bu_limparClick() { redesenharAnalise(tela_); }

} // namespace tarvo::ui

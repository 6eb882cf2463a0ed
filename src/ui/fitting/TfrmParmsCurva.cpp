/*
 * Builds and runs the criteria dialog for fitting the next segment of a station. FormShow fills a
 * ParamTreeView with link nodes for the period, level and discharge bounds, the mandatory points,
 * the colour, the algorithm and the line width, and records in itens_ what each settable node
 * carries. A click on a link goes to trvCurvaParamClick and an algorithm choice goes to
 * trvCurvaParamChanged; both ask through the replaceable pedir* functions, then rewrite the node's
 * HTML and its tDadosItem. bo_OkClick needs a colour and an algorithm before it sets Aceito, and
 * itensEmOrdem hands the items to the caller in tree order.
 */
#include "ui/fitting/TfrmParmsCurva.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDate>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

#include "common/numtext.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Cores.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"
#include "ui/shell/ParamTreeView.h"

namespace tarvo::ui {

// Colour values keep red in the low byte, so the six hex digits are reversed pair by pair:
// 0x0000FF gives "0000FF" and then "#FF0000". Bits above the low 24 are dropped.
QString corHtml(int cor) {
    QString bgr = QStringLiteral("%1").arg(cor & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
    return "#" + bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

// The colour goes into the FONT attribute unchanged, which is why callers here can pass names such
// as "clBlue".
QString linkHtml(const QString& href, const QString& cor, const QString& texto) {
    return "<U><A href=\"" + href + "\"><FONT color=\"" + cor + "\">" + texto + "</FONT></A></U>";
}

namespace {
const QString kNaoSelecionado = QStringLiteral("(não selecionado)");

// Every bound, colour and algorithm node shows this grey link until it is given a value.
QString naoSelecionado(const QString& href) { return linkHtml(href, "clGray", kNaoSelecionado); }

// The chosen colour as a swatch: blanks painted in it, underlined as a link.
QString corLink(int cor) {
    QString c = corHtml(cor);
    // The span uses the same colour for text and background, so the fourteen blanks show as a
    // solid bar.
    return "<U><A href=\"cor_curva\"><span style=\"color:" + c + "; background-color:" + c +
           "\">" + QString("&nbsp;").repeated(14) + "</span></A></U>";
}

// Numbers in SQL fragments always use a point.
QString numeroSql(double v) { return QString::fromStdString(shortest(v)); }
} // namespace

TfrmParmsCurva::TfrmParmsCurva(QWidget* parent) : QDialog(parent) {
    setObjectName("frmParmsCurva");
    setWindowTitle(QStringLiteral("Critérios para ajuste automático"));
    auto lay = new QVBoxLayout(this);
    auto menu = new QMenuBar(this);
    auto secao = menu->addAction(QStringLiteral("Mostrar seção"));
    // The menu item does nothing until a caller sets mostrarSecao.
    connect(secao, &QAction::triggered, this, [this] {
        if (mostrarSecao) comando(this, [this] { mostrarSecao(); });
    });
    lay->setMenuBar(menu);
    trvCurva = new ParamTreeView(this);
    trvCurva->setObjectName("trvCurva");
    trvCurva->setChoices("algoritmo", {QStringLiteral("Potencial (QELM)"), QStringLiteral("Polinomial")});
    lay->addWidget(trvCurva);
    chkRefinarH0 = new QCheckBox(QStringLiteral("Refinar h0 entre centímetros"), this);
    chkRefinarH0->setObjectName("chkRefinarH0");
    chkRefinarH0->setToolTip(QStringLiteral(
        "Depois da busca de centímetro em centímetro, procura o h0 de menor erro entre os "
        "centímetros vizinhos do escolhido (só curvas potenciais)"));
    lay->addWidget(chkRefinarH0);
    std::tie(bo_Ok, bo_Cancela) =
        botoesOkCancela(this, lay, QStringLiteral("&Ok"), QStringLiteral("&Cancela"));
    resize(460, 420);

    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
    connect(bo_Cancela, &QPushButton::clicked, this, &TfrmParmsCurva::bo_CancelaClick);
    connect(trvCurva, &ParamTreeView::paramClick, this, [this](QTreeWidgetItem* n, const QString& h) {
        comando(this, [&] { trvCurvaParamClick(n, h); });
    });
    connect(trvCurva, &ParamTreeView::paramChanged, this,
            [this](QTreeWidgetItem* n, const QString& h, const QString& v) {
                comando(this, [&] { trvCurvaParamChanged(n, h, v); });
            });

    // Each default returns nothing when the user cancels. Every handler then returns early and
    // leaves the tree and the outcome fields unchanged.
    pedirData = [this](const QString& c, const std::optional<Date>& d) {
        return TfrmDigitarData::pedir(this, c, d);
    };
    pedirNumero = [this](const QString& c, int dec, double v) {
        return TfrmDigitarNumero::pedir(this, c, dec, v);
    };
    pedirCor = [this](const QColor& c) -> std::optional<QColor> {
        // QColorDialog::getColor returns an invalid colour on cancel, and this lambda maps that to
        // nothing.
        QColor r = QColorDialog::getColor(c, this);
        if (!r.isValid()) return std::nullopt;
        return r;
    };
    pedirEspessura = [this](int w) { return TfrmSelecionarEspessura::pedir(this, w); };
    pedirPonto = [this](const PontoObrigatorio& p) -> std::optional<PontoObrigatorio> {
        TDigitarPontoObrigatorio dlg(this);
        dlg.preparar(p);
        dlg.exec();
        if (!dlg.confirmado) return std::nullopt;
        return dlg.ponto;
    };
}

tDadosItem* TfrmParmsCurva::item(QTreeWidgetItem* node) {
    // The pointer refers into itens_. std::map keeps it valid while other nodes are added, but the
    // clear in FormShow invalidates it. Nodes with no item, such as the root and the group titles,
    // give null.
    auto it = itens_.find(node);
    return it == itens_.end() ? nullptr : &it->second;
}

void TfrmParmsCurva::FormShow() {
    // The tree is rebuilt on every show, so bounds, points and remembered numbers from an earlier
    // run are discarded. Every outcome field except RefinarH0 is set again below.
    trvCurva->clear();
    itens_.clear();
    ultimoNumero_.clear();
    auto raiz = trvCurva->addNode(nullptr, QStringLiteral("Estação %1 %2").arg(codigo).arg(descricao));
    struct Grupo {
        const char* titulo;
        const char* inicio;
        const char* fim;
    } grupos[] = {{"Período", "periodo_inicio", "periodo_fim"},
                  {"Cotas", "cota_inicio", "cota_fim"},
                  {"Vazões", "vazao_inicio", "vazao_fim"}};
    // Each group gets a start node and an end node, both with an empty item. Their href ends in
    // "_inicio" or "_fim", and trvCurvaParamClick uses that ending to choose >= or <=.
    for (auto& g : grupos) {
        auto no = trvCurva->addNode(raiz, QString::fromUtf8(g.titulo));
        auto a = trvCurva->addNode(no, "de " + naoSelecionado(g.inicio));
        auto b = trvCurva->addNode(no, "a " + naoSelecionado(g.fim));
        itens_[a] = tDadosItem{};
        itens_[b] = tDadosItem{};
    }
    // The points header has no item, so a click on it adds a new point below it instead of editing
    // one.
    noPontos_ = trvCurva->addNode(raiz, linkHtml("ponto_obr", "clBlack", QStringLiteral("Ponto obrigatório")));

    std::optional<db::CurvaDefault> def;
    if (app().dm.isOpen()) def = app().dm.curvaDefault(trecho);
    // When a default row exists, colour and algorithm are preselected and Aceito is true from the
    // start. Escape or the close button still clear it through reject.
    if (def) {
        int cor = static_cast<int>(def->Cor);
        noCor_ = trvCurva->addNode(raiz, QStringLiteral("Cor da curva: ") + corLink(cor));
        tDadosItem ic;
        ic.tipo = 3;
        ic.cor = cor;
        ic.valor = QStringLiteral("%1").arg(cor & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
        itens_[noCor_] = ic;
        CorEscolhida = true;
        // Algorithm 1 is the power law, whose parameter is h0. Any other value is shown as a
        // polynomial, whose parameter is the degree.
        QString texto = def->Algoritmo == 1
                            ? "Potencial (QELM), h0=" + QString::fromStdString(shortest(def->Parm))
                            : "Polinomial, grau " + QString::fromStdString(shortest(def->Parm));
        noAlgoritmo_ = trvCurva->addNode(
            raiz, QStringLiteral("Algoritmo para cálculo da curva: ") + linkHtml("algoritmo", "clBlue", texto));
        AlgoritmoParm = static_cast<int>(def->Algoritmo);
        Parm = def->Parm;
        AlgoritmoEscolhido = true;
        Aceito = true;
    } else {
        noCor_ = trvCurva->addNode(raiz, QStringLiteral("Cor da curva: ") + naoSelecionado("cor_curva"));
        tDadosItem ic;
        ic.tipo = 3;
        itens_[noCor_] = ic;
        noAlgoritmo_ = trvCurva->addNode(
            raiz, QStringLiteral("Algoritmo para cálculo da curva: ") + naoSelecionado("algoritmo"));
        CorEscolhida = false;
        AlgoritmoEscolhido = false;
        Aceito = false;
        AlgoritmoParm = 0;
        Parm = 0;
    }
    // The algorithm node's item stays empty in both branches; the choice itself lives in
    // AlgoritmoParm and Parm.
    itens_[noAlgoritmo_] = tDadosItem{};
    auto esp = trvCurva->addNode(raiz, QStringLiteral("Espessura da linha: ") + linkHtml("esplinha", "clBlack", "2"));
    tDadosItem ie;
    ie.valor = "2";
    itens_[esp] = ie;
    EspessuraLinha = 2;
    // The box is disabled only for a polynomial. With no algorithm chosen yet (0), it stays
    // enabled.
    chkRefinarH0->setEnabled(AlgoritmoParm != 2);
    trvCurva->expandAll();
    trvCurva->setCurrentItem(raiz);
}

void TfrmParmsCurva::definirCor(int cor) {
    // operator[] creates the colour item if it is missing. valor keeps the stored byte order, not
    // the HTML one: 0x0000FF gives valor "0000FF", while the swatch is painted "#FF0000".
    auto& ic = itens_[noCor_];
    ic.tipo = 3;
    ic.cor = cor;
    ic.valor = QStringLiteral("%1").arg(cor & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
    ParamTreeView::setHtml(noCor_, QStringLiteral("Cor da curva: ") + corLink(cor));
    CorEscolhida = true;
}

void TfrmParmsCurva::trvCurvaParamClick(QTreeWidgetItem* node, const QString& href) {
    tDadosItem* it = item(node);
    const bool inicio = href.endsWith("_inicio");
    if (href == "periodo_inicio" || href == "periodo_fim") {
        std::optional<Date> atual;
        // A stored text that does not parse falls back to today's date, just as an empty one does.
        if (it && !it->valor.isEmpty()) atual = parseUiDate(it->valor);
        if (!atual) {
            QDate hoje = QDate::currentDate();
            atual = Date{hoje.year(), hoje.month(), hoje.day()};
        }
        auto d = pedirData(QStringLiteral("Data"), atual);
        if (!d) return;
        QString digitada = fmtDate(d);
        // The SQL literal swaps the two-character fields at positions 0 and 3 and keeps the four
        // characters from position 6, so a day-first displayed date becomes month-first. The
        // condition then reads data >= or <= that literal, and it always keeps mandatory points
        // out.
        QString mesPrimeiro = digitada.mid(3, 2) + "/" + digitada.mid(0, 2) + "/" + digitada.mid(6, 4);
        QString prefixo = inicio ? QStringLiteral("a partir de ") : QStringLiteral("até  ");
        tDadosItem& i = itens_[node];
        i.condicao = QStringLiteral("data %1 '%2' and ponto_obrigatorio = 0").arg(inicio ? ">=" : "<=", mesPrimeiro);
        i.descricao = prefixo + digitada;
        i.valor = digitada;
        ParamTreeView::setHtml(node, prefixo + linkHtml(href, "clBlue", digitada));
        return;
    }
    if (href.startsWith("cota_") || href.startsWith("vazao_")) {
        const bool cota = href.startsWith("cota_");
        double inicial = 0;
        // The last number typed for this node is offered again only while the node shows a value;
        // a fresh node starts at 0. ultimoNumero_ holds the exact double, so a re-edit does not
        // pass through the locale text.
        if (auto u = ultimoNumero_.find(node); u != ultimoNumero_.end() && it && !it->valor.isEmpty())
            inicial = u->second;
        auto v = pedirNumero(cota ? QStringLiteral("Cota (cm)") : QStringLiteral("Vazão (m³/s)"), 2, inicial);
        if (!v) return;
        ultimoNumero_[node] = *v;
        QString prefixo = cota ? (inicio ? QStringLiteral("iniciando na cota ") : QStringLiteral("até a cota "))
                               : (inicio ? QStringLiteral("iniciando na vazão ") : QStringLiteral("até a vazão "));
        // The shown text and valor use the UI locale with up to 15 significant digits. Only the
        // SQL fragment goes through numeroSql.
        QString mostrado = uiLocale().toString(*v, 'g', 15);
        tDadosItem& i = itens_[node];
        i.condicao = QStringLiteral("%1 %2 %3 and ponto_obrigatorio = 0")
                         .arg(cota ? "cota" : "vazao", inicio ? ">=" : "<=", numeroSql(*v));
        i.descricao = prefixo + mostrado;
        i.valor = mostrado;
        ParamTreeView::setHtml(node, prefixo + linkHtml(href, "clBlue", mostrado));
        return;
    }
    if (href.startsWith("ponto_obr")) {
        PontoObrigatorio inicial;
        // Only an existing point node (type 8) that has a value pre-fills the dialog. A click on
        // the header starts from a default point.
        if (it && it->tipo == 8 && !it->valor.isEmpty()) inicial = lerPontoObrigatorio(it->valor);
        auto p = pedirPonto(inicial);
        if (!p) return;
        QTreeWidgetItem* alvo = node;
        // The new child is added only after the dialog is confirmed, so a cancelled click on the
        // header leaves the tree unchanged.
        if (!it || it->tipo != 8) {
            alvo = trvCurva->addNode(noPontos_, linkHtml("ponto_obr", "clBlue", QStringLiteral("ponto obrigatório novo")));
            tDadosItem novo;
            novo.tipo = 8;
            itens_[alvo] = novo;
            noPontos_->setExpanded(true);
        }
        tDadosItem& i = itens_[alvo];
        i.valor = valorPontoObrigatorio(*p);
        QString texto = "cota " + fmtNumber(p->cota, 2) + ", " + "vazão " + fmtNumber(p->vazao, 2) + ", " +
                        "peso " + QString::number(p->peso);
        i.descricao = texto;
        ParamTreeView::setHtml(alvo, linkHtml("ponto_obr", "clBlue", texto));
        return;
    }
    if (href == "cor_curva") {
        // Until a colour is chosen, the picker opens on black.
        QColor inicial = it && !it->valor.isEmpty() ? corDeValor(it->cor) : QColor(Qt::black);
        auto c = pedirCor(inicial);
        if (!c) return;
        definirCor(static_cast<int>(valorDeCor(*c)));
        return;
    }
    if (href == "esplinha") {
        int atual = it && !it->valor.isEmpty() ? it->valor.toInt() : 2;
        auto w = pedirEspessura(atual);
        if (!w) return;
        tDadosItem& i = itens_[node];
        i.valor = QString::number(*w);
        EspessuraLinha = *w;
        ParamTreeView::setHtml(node, QStringLiteral("Espessura da linha: ") + linkHtml("esplinha", "clBlack", i.valor));
        return;
    }
}

void TfrmParmsCurva::trvCurvaParamChanged(QTreeWidgetItem* node, const QString& href, const QString& value) {
    // Only the algorithm choice reacts. The value is one of the two labels given to setChoices in
    // the constructor.
    if (href != "algoritmo") return;
    const QString prefixo = QStringLiteral("Algoritmo para cálculo da curva: ");
    if (value == QStringLiteral("Polinomial")) {
        // Both algorithms share Parm, so after a switch the prompt starts from the other
        // algorithm's parameter.
        auto v = pedirNumero(QStringLiteral("Grau do polinômio"), 0, Parm);
        if (!v) return;
        // The range check runs before truncation, so degrees 1 to 8 inclusive pass. Entering 3
        // sets Parm to 3 and AlgoritmoParm to 2.
        if (*v < 1 || *v > 8) {
            mostrarMensagem(this, QStringLiteral("Atenção"), QStringLiteral("Grau do polinômio deve estar entre 1 e 8"));
            return; // the choice reverts: the node keeps its text
        }
        int g = static_cast<int>(std::trunc(*v));
        ParamTreeView::setHtml(node, prefixo + linkHtml("algoritmo", "clBlue", "polinomial, grau " + QString::number(g)));
        Parm = g;
        AlgoritmoParm = 2;
        AlgoritmoEscolhido = true;
        chkRefinarH0->setEnabled(false);
    } else if (value == QStringLiteral("Potencial (QELM)")) {
        auto v = pedirNumero(QStringLiteral("H0 inicial (cm)"), 0, Parm);
        if (!v) return;
        // h0 must lie strictly below the station's lowest level. With CotaMinEstacao at 50, the
        // value 49 is accepted and 50 is refused; an accepted value is then truncated toward zero.
        if (*v >= CotaMinEstacao) {
            mostrarErro(this, QStringLiteral("Erro"),
                        QStringLiteral("Valor de h0 deve ser inferior à menor cota da estação!"));
            return;
        }
        long long h = static_cast<long long>(std::trunc(*v));
        ParamTreeView::setHtml(node, prefixo + linkHtml("algoritmo", "clBlue",
                                                        "potencial (QELM), h0=" + QString::number(h) + " cm"));
        Parm = static_cast<double>(h);
        AlgoritmoParm = 1;
        AlgoritmoEscolhido = true;
        chkRefinarH0->setEnabled(true);
    }
}

void TfrmParmsCurva::bo_OkClick() {
    // The colour is checked before the algorithm, so with neither chosen only the colour message
    // appears.
    if (!CorEscolhida) {
        mostrarMensagem(this, QStringLiteral("Atenção!"), QStringLiteral("Selecione a cor da curva"));
        return;
    }
    if (!AlgoritmoEscolhido) {
        mostrarMensagem(this, QStringLiteral("Atenção!"), QStringLiteral("Selecione o algoritmo para traçado da curva"));
        return;
    }
    // The box keeps its tick after it is disabled by a polynomial choice, so refinement is granted
    // only when the algorithm is the power law.
    RefinarH0 = AlgoritmoParm == 1 && chkRefinarH0->isChecked();
    Aceito = true;
    accept();
}

void TfrmParmsCurva::bo_CancelaClick() { reject(); }

// Escape and the window's close button cancel too, even when the segment's
// defaults had the criteria accepted from the start.
void TfrmParmsCurva::reject() {
    // The Cancel button also ends up here, because bo_CancelaClick calls reject.
    Aceito = false;
    QDialog::reject();
}

std::vector<tDadosItem> TfrmParmsCurva::itensEmOrdem() const {
    std::vector<tDadosItem> out;
    // The walk is pre-order: a parent comes before its children and siblings keep tree order. The
    // result therefore runs through the period, level and discharge bounds (start before end), the
    // mandatory points, colour, algorithm and width. Nodes without an item are skipped.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (auto it = itens_.find(n); it != itens_.end()) out.push_back(it->second);
        for (int i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    for (int i = 0; i < trvCurva->topLevelItemCount(); ++i) walk(trvCurva->topLevelItem(i));
    return out;
}

} // namespace tarvo::ui

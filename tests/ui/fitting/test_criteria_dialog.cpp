// The criteria dialog of a new segment: its tree, links, checks and items.
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"

using namespace tarvo;
using namespace tarvo::ui;

// Every test shares one temporary data folder, opened once before the first test; the defaults
// saved in defaultsAreAcceptedAtOnce stay in it for any test that runs later.
class TestCriteriaDialog : public QObject {
    Q_OBJECT
    test::TempDir dir;
private slots:
    // The dialogs read per-segment curve defaults from the data module, so it must be open before
    // any TfrmParmsCurva is shown.
    void initTestCase() { app().dm.open(dir.path()); }
    void withoutDefaultsOkAsksColourThenAlgorithm();
    void defaultsAreAcceptedAtOnce();
    void boundsBecomeConditionFragments();
    void mandatoryPointNodeAndValueText();
    void colourTextSwapsToRgb();
    void anchorsAreFoundWhereTheyAreDrawn();
};

// Segment 1 has no stored default, so FormShow leaves the dialog unaccepted. OK then checks the
// colour first and the algorithm second, and it accepts only when both are set.
void TestCriteriaDialog::withoutDefaultsOkAsksColourThenAlgorithm() {
    TfrmParmsCurva d;
    d.codigo = 123;
    d.descricao = "RIO X";
    d.trecho = 1;
    d.CotaMinEstacao = 50;
    d.FormShow();
    QVERIFY(!d.Aceito);
    QCOMPARE(ParamTreeView::html(d.trvCurva->topLevelItem(0)), QString("Estação 123 RIO X"));
    auto cor = test::noComHref(d.trvCurva, "cor_curva");
    QCOMPARE(ParamTreeView::html(cor),
             QString("Cor da curva: <U><A href=\"cor_curva\"><FONT color=\"clGray\">(não selecionado)</FONT></A></U>"));

    // choosing only a line width does not satisfy the colour requirement
    d.pedirEspessura = [](int) { return std::optional<int>(4); };
    // The width is stored (EspessuraLinha becomes 4), but CorEscolhida stays false, so the next OK
    // still stops at the colour check.
    d.trvCurvaParamClick(test::noComHref(d.trvCurva, "esplinha"), "esplinha");
    QCOMPARE(d.EspessuraLinha, 4);
    // Mensagem records the text and caption of the next message box, and responderMensagem closes
    // that box with the given button.
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    d.bo_OkClick();
    QCOMPARE(m.text, QString("Selecione a cor da curva"));
    QCOMPARE(m.caption, QString("Atenção!"));

    // Once a colour is chosen, the link turns into a swatch whose text and background are both
    // #123456.
    d.pedirCor = [](const QColor&) { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
    d.trvCurvaParamClick(cor, "cor_curva");
    QVERIFY(d.CorEscolhida);
    QVERIFY(ParamTreeView::html(cor).contains("color:#123456; background-color:#123456"));
    test::Mensagem m2;
    test::responderMensagem(&m2, QMessageBox::Ok);
    d.bo_OkClick();
    QCOMPARE(m2.text, QString("Selecione o algoritmo para traçado da curva"));

    auto alg = test::noComHref(d.trvCurva, "algoritmo");
    QString before = ParamTreeView::html(alg);
    // The callback answers 9 to the degree prompt and 60 to any other prompt, which is the h0
    // prompt of the power law.
    d.pedirNumero = [](const QString& c, int, double) {
        return std::optional<double>(c == "Grau do polinômio" ? 9 : 60);
    };
    test::Mensagem m3;
    test::responderMensagem(&m3, QMessageBox::Ok);
    // 9 is outside 1..8, so the change is refused and the node's HTML is left exactly as it was.
    d.trvCurvaParamChanged(alg, "algoritmo", "Polinomial");
    QCOMPARE(m3.text, QString("Grau do polinômio deve estar entre 1 e 8"));
    QCOMPARE(m3.caption, QString("Atenção"));
    QCOMPARE(ParamTreeView::html(alg), before);
    test::Mensagem m4;
    test::responderMensagem(&m4, QMessageBox::Ok);
    // h0 must be strictly below CotaMinEstacao (50), so 60 is rejected with an "Erro" box and no
    // algorithm counts as chosen.
    d.trvCurvaParamChanged(alg, "algoritmo", "Potencial (QELM)"); // 60 >= 50
    QCOMPARE(m4.text, QString("Valor de h0 deve ser inferior à menor cota da estação!"));
    QCOMPARE(m4.caption, QString("Erro"));
    QVERIFY(!d.AlgoritmoEscolhido);

    // 3.7 is shown and stored as degree 3, so Parm is 3.0, while the polynomial is stored as
    // AlgoritmoParm 2.
    d.pedirNumero = [](const QString&, int, double) { return std::optional<double>(3.7); };
    d.trvCurvaParamChanged(alg, "algoritmo", "Polinomial");
    QCOMPARE(ParamTreeView::html(alg),
             QString("Algoritmo para cálculo da curva: <U><A href=\"algoritmo\"><FONT color=\"clBlue\">polinomial, grau 3</FONT></A></U>"));
    QCOMPARE(d.AlgoritmoParm, 2);
    QCOMPARE(d.Parm, 3.0);
    d.bo_OkClick();
    QVERIFY(d.Aceito);
}

// Segment 2 gets a saved default of colour 255, algorithm 1 (power law) and parameter -30.
// FormShow fills colour and algorithm from it and accepts with no clicks. The h0 check against
// CotaMinEstacao is not applied to a default.
void TestCriteriaDialog::defaultsAreAcceptedAtOnce() {
    app().dm.salvarCurvaDefault(db::CurvaDefault{2, 255, 1, -30});
    TfrmParmsCurva d;
    d.trecho = 2;
    d.CotaMinEstacao = -100; // a default h0 is offered even above the lowest stage
    d.FormShow();
    QVERIFY(d.Aceito);
    QVERIFY(d.CorEscolhida);
    QCOMPARE(d.AlgoritmoParm, 1);
    QCOMPARE(d.Parm, -30.0);
    auto alg = test::noComHref(d.trvCurva, "algoritmo");
    QCOMPARE(ParamTreeView::html(alg),
             QString("Algoritmo para cálculo da curva: <U><A href=\"algoritmo\"><FONT color=\"clBlue\">Potencial (QELM), h0=-30</FONT></A></U>"));
    // itensEmOrdem holds the chosen criteria; the item of tipo 3 carries the colour as its integer
    // value.
    auto items = d.itensEmOrdem();
    auto corItem = std::find_if(items.begin(), items.end(), [](auto& i) { return i.tipo == 3; });
    QVERIFY(corItem != items.end());
    QCOMPARE(corItem->cor, 255);
}

// Segment 5 has no default, so each bound starts unset.
void TestCriteriaDialog::boundsBecomeConditionFragments() {
    TfrmParmsCurva d;
    d.trecho = 5;
    d.FormShow();
    d.pedirNumero = [](const QString&, int, double) { return std::optional<double>(100); };
    d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cota_inicio"), "cota_inicio");
    // The end-stage prompt is offered 0 when nothing has been entered yet, and the callback
    // answers 300.5 in that case.
    d.pedirNumero = [](const QString&, int, double v) {
        return std::optional<double>(v == 0 ? 300.5 : v);
    };
    d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cota_fim"), "cota_fim");
    d.pedirData = [](const QString&, const std::optional<Date>&) {
        return std::optional<Date>(Date{1999, 12, 25});
    };
    d.trvCurvaParamClick(test::noComHref(d.trvCurva, "periodo_inicio"), "periodo_inicio");
    QStringList conds, descs;
    for (auto& i : d.itensEmOrdem())
        if (!i.condicao.isEmpty()) {
            conds << i.condicao;
            descs << i.descricao;
        }
    // The fragments come out as date first, then start stage, then end stage, whatever the click
    // order. Each one is joined with "and ponto_obrigatorio = 0". The condition writes the date as
    // month/day/year, while the description writes it as day/month/year.
    QCOMPARE(conds, QStringList({"data >= '12/25/1999' and ponto_obrigatorio = 0",
                                 "cota >= 100 and ponto_obrigatorio = 0",
                                 "cota <= 300.5 and ponto_obrigatorio = 0"}));
    QCOMPARE(descs[0], QString("a partir de 25/12/1999"));
    QVERIFY(descs[1].startsWith("iniciando na cota 100"));
    QVERIFY(descs[2].startsWith("até a cota 300"));
    // the stage input keeps the number last entered in a node
    double seen = -1;
    // Returning an empty optional cancels the prompt; seen captures the value the prompt was
    // opened with.
    d.pedirNumero = [&](const QString&, int, double v) {
        seen = v;
        return std::optional<double>();
    };
    d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cota_inicio"), "cota_inicio");
    QCOMPARE(seen, 100.0);
}

// Clicking the mandatory-point header adds one child node, and its item has tipo 8.
void TestCriteriaDialog::mandatoryPointNodeAndValueText() {
    TfrmParmsCurva d;
    d.FormShow();
    d.pedirPonto = [](const PontoObrigatorio&) {
        return std::optional<PontoObrigatorio>(PontoObrigatorio{150, 20.5, 3});
    };
    auto header = test::noComHref(d.trvCurva, "ponto_obr");
    d.trvCurvaParamClick(header, "ponto_obr");
    QCOMPARE(header->childCount(), 1);
    auto node = header->child(0);
    auto it = d.item(node);
    QVERIFY(it);
    QCOMPARE(it->tipo, 8);
    // valor is fixed width: the stage in 10 characters with 2 decimals, then the flow in 10
    // characters with 2 decimals, then the weight in 3 digits, all zero-padded. For example, 150,
    // 20.5 and 3 give 0000150.00, 0000020.50 and 003.
    QCOMPARE(it->valor, QString("0000150.000000020.50003"));
    // The node text uses the UI locale's decimal point, so the expected string is built with it.
    QString dec = uiLocale().decimalPoint();
    QCOMPARE(ParamTreeView::html(node),
             "<U><A href=\"ponto_obr\"><FONT color=\"clBlue\">cota 150" + dec + "00, vazão 20" + dec +
                 "50, peso 3</FONT></A></U>");
    // clicking the point again edits it in place
    PontoObrigatorio seen;
    // A click on the child opens the prompt with that child's current point and overwrites it in
    // place. No second child is added.
    d.pedirPonto = [&](const PontoObrigatorio& p) {
        seen = p;
        return std::optional<PontoObrigatorio>(PontoObrigatorio{-12.25, 7, 2});
    };
    d.trvCurvaParamClick(node, "ponto_obr");
    QCOMPARE(seen.peso, 3);
    QCOMPARE(seen.vazao, 20.5);
    QCOMPARE(header->childCount(), 1);
    // A negative stage takes the place of the first padding zero: -12.25 becomes -000012.25, which
    // lerPontoObrigatorio reads back exactly.
    QCOMPARE(d.item(node)->valor, QString("-000012.250000007.00002"));
    auto back = lerPontoObrigatorio(d.item(node)->valor);
    QCOMPARE(back.cota, -12.25);
    QCOMPARE(back.peso, 2);
}

// corHtml reads the integer with red in the low byte: 255 gives #FF0000, 8388608 (0x800000) gives
// #000080, and 0x563412 gives #123456.
void TestCriteriaDialog::colourTextSwapsToRgb() {
    QCOMPARE(corHtml(255), QString("#FF0000"));
    QCOMPARE(corHtml(8388608), QString("#000080"));
    QCOMPARE(corHtml(0x563412), QString("#123456"));
}

// The node starts with plain text "de " and then a link. The scan steps 2 pixels at a time along
// the row's centre line until anchorAt reports the link name.
void TestCriteriaDialog::anchorsAreFoundWhereTheyAreDrawn() {
    ParamTreeView t;
    t.resize(400, 200);
    auto n = t.addNode(nullptr, "de " + linkHtml("cota_inicio", "clGray", "(não selecionado)"));
    t.show();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QRect r = t.visualItemRect(n);
    QString found;
    for (int x = r.left(); x < r.right() && found.isEmpty(); x += 2)
        found = t.anchorAt(QPoint(x, r.center().y()));
    QCOMPARE(found, QString("cota_inicio"));
    QVERIFY(t.anchorAt(QPoint(r.left() + 2, r.center().y())).isEmpty()); // over "de "
    // renderable turns named colours such as clGray into hex, and a size attribute into a
    // font-size style in points.
    QVERIFY(ParamTreeView::renderable("<FONT color=\"clGray\">x</FONT>").contains("#808080"));
    QCOMPARE(ParamTreeView::renderable("<font face=\"Arial\" size = \"8\"><b>1 X</b></font>"),
             QString("<font face=\"Arial\" style=\"font-size:8pt\"><b>1 X</b></font>"));
}

QTEST_MAIN(TestCriteriaDialog)
#include "test_criteria_dialog.moc"

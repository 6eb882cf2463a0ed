// Page "Tabela" of the station data summary: the grid of the demo station's
// two segments in the user's decimal form, a refused choice answered by a
// message, "Salvar tabela" through its dialog, and the picture of the page.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>

#include "curves/tabela.h"
#include "db/demo.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/ExportarPlanilhas.h"
#include "ui/curves/TPaginaTabela.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/TInicial.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

// The private slots run in their declared order and share state. dir holds the opened data, saida
// receives the picture, and tela and pag are set once by initTestCase and used by every later
// slot.
class TestRatingTable : public QObject {
    Q_OBJECT
    test::TempDir dir;
    test::TempDir saida;
    TTelaMedicao* tela = nullptr;
    TPaginaTabela* pag = nullptr;
private slots:
    void initTestCase();
    void gridOfTwoSegments();
    void refusedChoiceIsAMessage();
    void saveTableButton();
    void pictureOfThePage();
    void measurementListToCsv();
};

void TestRatingTable::initTestCase() {
    test::abrirDados(dir);
    db::createDemoStation(app().dm);
    app().dm.insertCurvaDefault({1, 255, 1, 0});
    app().dm.insertCurvaDefault({2, 0xC00000, 1, 0});
    test::guardaModais(120000);
    auto w = test::janelaDasFiguras();
    w->resize(1366, 800);
    test::clicarItemEstacao(test::itemEstacao(db::DemoLaw::codigo));
    tela = TTelaMedicao::instance();
    QVERIFY(tela->analiseAberta());
    pag = TfrmDadosEstacao::instance()->tabTabela;
    QVERIFY(pag);
    QCOMPARE(TfrmDadosEstacao::instance()->pagDados->tabText(2), QString("Tabela"));

    // two segments split at 200 cm: one below, one above
    auto ajustar = [&](const char* href) {
        // The fitting dialog is driven through the screen's hook. Every number prompt answers 200,
        // the tree node named by href is clicked, OK is pressed, and the hook returns whether the
        // dialog accepted.
        tela->executarCriterios = [href](TfrmParmsCurva& d) {
            d.pedirNumero = [](const QString&, int, double) { return std::optional<double>(200); };
            d.trvCurvaParamClick(test::noComHref(d.trvCurva, href), href);
            d.bo_OkClick();
            return d.Aceito;
        };
        tela->Seleodeparmetros1Click();
    };
    // Two runs, one limited by cota_fim and one by cota_inicio, both at 200 cm, should leave
    // exactly two segments.
    ajustar("cota_fim");
    ajustar("cota_inicio");
    QCOMPARE(tela->analise().NumTrechos(), 2);
}

void TestRatingTable::gridOfTwoSegments() {
    pag->Atualizar();
    const auto& a = tela->analise();
    QVERIFY(pag->tabela());
    const auto& t = *pag->tabela();
    QCOMPARE(t.Faixas.size(), size_t(2));
    // The table starts at the lowest stage of the first segment, rounded down.
    QCOMPARE(t.De, std::floor(a.Trechos[0].CotaMin));
    QVERIFY2(pag->lblEscolhas->text().startsWith("Trechos 1 ("), qPrintable(pag->lblEscolhas->text()));
    QVERIFY(pag->lblEscolhas->text().contains(" cm), 2 ("));

    const QString sep = uiLocale().decimalPoint();
    const char c = sep.isEmpty() ? '.' : sep.at(0).toLatin1();
    // base is the stage written in the label cell of the first grid row; each further row adds 10
    // cm.
    const int base = static_cast<int>(pag->grdTabela->item(0, 0)->text().toDouble());
    for (int cota : {153, 240, 455}) {
        // Row and column come from the stage. For 153 with a base of 100, the row is (150 - 100) /
        // 10 = 5 and the column is 3 + 1 = 4, because column 0 holds the row's stage.
        const int r = (cota / 10 * 10 - base) / 10;
        QCOMPARE(pag->grdTabela->item(r, 0)->text(), QString::number(cota / 10 * 10));
        // Stages at or below the end of the first band are computed with segment 1; higher ones
        // use segment 2.
        const auto& trecho = a.Trechos[cota <= t.Faixas[0].Fim ? 0 : 1];
        const QString esperado =
            QString::fromStdString(curves::TextoVazaoGrade(fitting::VazaoCalculada(trecho, cota), c));
        QCOMPARE(pag->grdTabela->item(r, cota % 10 + 1)->text(), esperado);
        // The expected text must contain the user's decimal separator, which shows the grid writes
        // values in the user's decimal form.
        QVERIFY(esperado.contains(sep));
    }
    // Before the lowest stage the cells stay empty.
    const int primeiro = static_cast<int>(t.De) % 10;
    if (primeiro > 0) QCOMPARE(pag->grdTabela->item(0, primeiro)->text(), QString());
    QVERIFY(!pag->grdTabela->item(0, primeiro + 1)->text().isEmpty());
}

void TestRatingTable::refusedChoiceIsAMessage() {
    test::Mensagem m;
    // A limit of 5000 cm falls outside both segments, so refreshing must open a message instead of
    // building a table. The answer is armed before the click that opens the box.
    pag->edtLimites->setText("5000");
    test::responderMensagem(&m, QMessageBox::Ok);
    pag->btnAtualizar->click();
    QVERIFY(test::esperar([&] { return m.vista; }));
    QVERIFY2(m.text.contains("Limite 1 (5000 cm) fora dos trechos 1 e 2"), qPrintable(m.text));
    // Clearing the limits and refreshing again brings the table back for the slots that follow.
    pag->edtLimites->clear();
    pag->btnAtualizar->click();
    QVERIFY(pag->tabela());
}

void TestRatingTable::saveTableButton() {
    // The window is shown first so the dialog opened by the button has a visible window to belong
    // to.
    tela->show();
    const auto arquivo = dir / "tabela.csv";
    test::Mensagem m;
    test::quandoModal([&](QWidget* w) {
        auto d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Salvar tabela"));
        // The success box is armed inside the dialog handler, before the name is filled in,
        // because that box only opens after the dialog closes.
        test::responderMensagem(&m, QMessageBox::Ok);
        test::preencherArquivo(d, QString::fromStdString(arquivo.string()));
    });
    pag->btnSalvar->click();
    QVERIFY(test::esperar([&] { return m.vista; }));
    QCOMPARE(m.text, QString("Arquivo gravado com sucesso!"));
    const std::string csv = test::readFile(arquivo);
    // The CSV uses semicolons and CRLF line ends, and its header lists the ten unit offsets. A row
    // labelled 150 must also be present.
    QVERIFY(csv.rfind("Cota (cm);+0;+1;+2;+3;+4;+5;+6;+7;+8;+9\r\n", 0) == 0);
    QVERIFY(csv.find("\r\n150;") != std::string::npos);

    // Writing to a name ending in .xls must produce a different format, which is checked by the
    // file's first four bytes.
    pag->GravarTabela(QString::fromStdString((dir / "tabela.xls").string()));
    QVERIFY(test::readFile(dir / "tabela.xls").rfind("\xD0\xCF\x11\xE0", 0) == 0);
}

void TestRatingTable::pictureOfThePage() {
    auto w = TInicial::instance();
    w->resize(1366, 800);
    w->show();
    tela->pagTelaMedicao->setCurrentWidget(tela->tabDadosGerais);
    auto frm = TfrmDadosEstacao::instance();
    frm->pagDados->setCurrentWidget(frm->tabTabela);
    QTest::qWait(100);
    // Row 10 is scrolled to the top so the picture shows the middle of the table.
    pag->grdTabela->scrollToItem(pag->grdTabela->item(10, 0), QAbstractItemView::PositionAtTop);
    QTest::qWait(100);
    // The status line is given a fixed text so the temporary folder path never appears in the
    // picture.
    w->stsDiretorio->setText("~/curva-tarvo/demo");  // not the temporary folder
    QImage img = w->grab().toImage();
    QVERIFY(img.save(test::pastaFiguras(saida) + "/tabela-cotas-vazoes.png"));
}

void TestRatingTable::measurementListToCsv() {
    const auto arquivo = dir / "medicoes.csv";
    // Only file dialogs are answered, each with the CSV path; any other modal window is left
    // alone.
    test::quandoModal([&](QWidget* w) {
        if (auto d = qobject_cast<QFileDialog*>(w)) test::preencherArquivo(d, QString::fromStdString(arquivo.string()));
    });
    exportarMedicoesEstacao(TInicial::instance(), tela->analise().IdEstacao());
    const std::string csv = test::readFile(arquivo);
    QVERIFY2(csv.rfind("Número;Data;Cota (cm);Vazão (m³/s);Área (m²);Velocidade (m/s)\r\n", 0) == 0, csv.c_str());
    // The file must have one newline-ended line per measurement plus one for the header.
    QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), 1 + static_cast<long>(tela->analise().Medidas.size()));
}

QTEST_MAIN(TestRatingTable)
#include "test_rating_table.moc"

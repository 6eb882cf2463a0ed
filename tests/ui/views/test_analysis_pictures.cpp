// Pictures of the analysis screen: the demo station with two fitted segments,
// on linear and on logarithmic axes, and with the uncertainty bands. The pictures go to the folder named by
// TARVO_SCREENSHOT_DIR (the documentation's docs/ folder) when it is set,
// otherwise to a temporary folder; the test checks what they show.
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidget>
#include <QtTest>
#include <algorithm>

#include "db/demo.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// Fits two segments split at the middle stage: one below, one above.
void ajustarMetades(TTelaMedicao* tela) {
    std::vector<double> cotas;
    for (const auto& m : tela->analise().Medidas) cotas.push_back(m.Cota);
    std::sort(cotas.begin(), cotas.end());
    double meio = cotas[cotas.size() / 2];
    auto ajustar = [&](const char* href) {
        tela->executarCriterios = [&, href](TfrmParmsCurva& d) {
            d.pedirNumero = [meio](const QString&, int, double) { return std::optional<double>(meio); };
            d.trvCurvaParamClick(test::noComHref(d.trvCurva, href), href);
            d.bo_OkClick();
            return d.Aceito;
        };
        tela->Seleodeparmetros1Click();
    };
    ajustar("cota_fim");
    ajustar("cota_inicio");
}

} // namespace

class TestAnalysisPictures : public QObject {
    Q_OBJECT
    test::TempDir dir;
    test::TempDir dirFaixas;
    test::TempDir saida;
private slots:
    void demoStationWithTwoSegments();
    void demoStationWithBands();
};

void TestAnalysisPictures::demoStationWithTwoSegments() {
    test::abrirDados(dir);
    int64_t id = db::createDemoStation(app().dm);
    // red power law for segment 1, blue for segment 2
    app().dm.insertCurvaDefault({1, 255, 1, 0});
    app().dm.insertCurvaDefault({2, 0xC00000, 1, 0});
    test::guardaModais(60000);

    auto w = test::janelaDasFiguras();
    QTreeWidgetItem* item = test::itemEstacao(db::DemoLaw::codigo);
    QVERIFY(item);
    test::clicarItemEstacao(item);
    auto tela = TTelaMedicao::instance();
    QVERIFY(tela->analiseAberta());
    QCOMPARE(tela->analise().IdEstacao(), id);

    ajustarMetades(tela);
    QCOMPARE(tela->analise().NumTrechos(), 2);
    tela->irParaMedida(tela->analise().Medidas.size() / 2);
    QTest::qWait(100);

    QString pasta = test::pastaFiguras(saida);
    w->stsDiretorio->setText("~/curva-tarvo/demo");  // not the temporary folder
    QImage linear = w->grab().toImage();
    QVERIFY(linear.save(pasta + "/analise-linear.png"));
    tela->comandos->om_logXClick();
    tela->comandos->om_logYClick();
    QTest::qWait(100);
    QImage log = w->grab().toImage();
    QVERIFY(log.save(pasta + "/analise-logaritmica.png"));

    // both curves show in both pictures
    for (const QImage* img : {&linear, &log}) {
        QVERIFY(test::contarPixels(*img, QColor(255, 0, 0)) > 200);
        QVERIFY(test::contarPixels(*img, QColor(0, 0, 0xC0)) > 200);
    }
    w->hide();
}

void TestAnalysisPictures::demoStationWithBands() {
    // a data folder of its own, so that this picture can be made alone
    test::abrirDados(dirFaixas);
    db::createDemoStation(app().dm);
    app().dm.insertCurvaDefault({1, 255, 1, 0});
    app().dm.insertCurvaDefault({2, 0xC00000, 1, 0});
    TSelecionarEstacao::instance()->reabrir();
    test::guardaModais(60000);

    auto w = test::janelaDasFiguras();
    w->resize(1366, 800);
    QTest::qWait(200);
    QTreeWidgetItem* item = test::itemEstacao(db::DemoLaw::codigo);
    QVERIFY(item);
    test::clicarItemEstacao(item);
    auto tela = TTelaMedicao::instance();
    QVERIFY(tela->analiseAberta());
    ajustarMetades(tela);
    QCOMPARE(tela->analise().NumTrechos(), 2);
    tela->irParaMedida(tela->analise().Medidas.size() / 2);
    w->stsDiretorio->setText("~/curva-tarvo/demo");
    QTest::qWait(100);
    const QImage sem = tela->grafico->image();

    tela->om_FaixasIncerteza->trigger();
    QTest::qWait(100);
    QCOMPARE(tela->grafico->model().fillCount(), size_t(4));
    const QImage com = tela->grafico->image();
    QVERIFY(com != sem);
    // the curves still show over their bands
    QVERIFY(test::contarPixels(com, QColor(255, 0, 0)) > 200);
    QVERIFY(test::contarPixels(com, QColor(0, 0, 0xC0)) > 200);

    QImage tudo = w->grab().toImage();
    QCOMPARE(tudo.size(), QSize(1366, 800));
    QVERIFY(tudo.save(test::pastaFiguras(saida) + "/analise-faixas.png"));
    tela->om_FaixasIncerteza->trigger();
    w->hide();
}

QTEST_MAIN(TestAnalysisPictures)
#include "test_analysis_pictures.moc"

// Picture of the analysis chart with the logarithmic, Stevens and Manning
// extrapolations of the demo station. It goes to the folder named by
// TARVO_SCREENSHOT_DIR (the documentation's docs/ folder) when it is set,
// otherwise to a temporary folder; the test checks that the three lines show.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

#include "db/demo.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/extrapolation/ComandosExtrapolacao.h"
#include "ui/extrapolation/TDadosCotaExtrapolacao.h"
#include "ui/extrapolation/TDigitarKManning.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/TInicial.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

class TestExtrapolationPictures : public QObject {
    Q_OBJECT
    test::TempDir dir;
    test::TempDir saida;
private slots:
    void demoStationWithThreeExtrapolations();
};

void TestExtrapolationPictures::demoStationWithThreeExtrapolations() {
    test::abrirDados(dir);
    db::createDemoStation(app().dm);
    app().dm.insertCurvaDefault({1, 255, 1, 0}); // red power law
    test::guardaModais(60000);

    auto w = test::janelaDasFiguras();
    QTreeWidgetItem* item = TSelecionarEstacao::instance()->lstEstacao->topLevelItem(0);
    QVERIFY(item);
    test::clicarItemEstacao(item);
    auto tela = TTelaMedicao::instance();
    QVERIFY(tela->analiseAberta());

    tela->executarCriterios = [](TfrmParmsCurva& d) {
        d.bo_OkClick();
        return d.Aceito;
    };
    tela->Seleodeparmetros1Click();
    QCOMPARE(tela->analise().NumTrechos(), 1);

    // each method to 800 cm in its own colour; Manning with K = 0.64
    auto responder = [](QColor cor) {
        passosExtrapolacao().executarDadosCota = [cor](TDadosCotaExtrapolacao& d) {
            d.lstCurvas->topLevelItem(0)->setSelected(true);
            d.escolherCor = [cor](QWidget*, const QColor&) { return cor; };
            d.edtCorClick();
            d.CotaExtrapolada->setText("800");
            d.bu_okClick();
            return d.confirmado;
        };
    };
    passosExtrapolacao().executarKManning = [](TDigitarKManning& d) {
        d.k->setText(fmtNumber(0.64, 2));
        d.bu_confirmaClick();
    };
    responder(QColor(0, 0, 255));
    tela->om_ExtrapLog->trigger();
    responder(QColor(0, 160, 0));
    tela->om_ExtrapStevens->trigger();
    responder(QColor(160, 0, 160));
    tela->om_ExtrapManning->trigger();
    QCOMPARE(tela->analise().NumExtrapolacoes(), 3);
    QTest::qWait(100);

    QString pasta = test::pastaFiguras(saida);
    w->stsDiretorio->setText("~/curva-tarvo/demo");
    QImage img = w->grab().toImage();
    QVERIFY(img.save(pasta + "/analise-extrapolacoes.png"));
    QVERIFY(test::contarPixels(img, QColor(0, 0, 255)) > 100);
    QVERIFY(test::contarPixels(img, QColor(0, 160, 0)) > 100);
    QVERIFY(test::contarPixels(img, QColor(160, 0, 160)) > 100);
    w->hide();
}

QTEST_MAIN(TestExtrapolationPictures)
#include "test_extrapolation_pictures.moc"

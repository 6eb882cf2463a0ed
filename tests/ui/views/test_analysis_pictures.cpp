// Pictures of the analysis screen: the demo station with two fitted segments,
// on linear and on logarithmic axes. The pictures go to the folder named by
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
QTreeWidgetItem* noComHref(ParamTreeView* t, const QString& href) {
    QTreeWidgetItem* achado = nullptr;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        if (!achado && ParamTreeView::html(n).contains("href=\"" + href + "\"")) achado = n;
        for (int i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i) walk(t->topLevelItem(i));
    return achado;
}

// Pixels of a colour (within a small tolerance) in an image.
int contar(const QImage& img, QColor c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 30 && std::abs(p.green() - c.green()) < 30 &&
                std::abs(p.blue() - c.blue()) < 30)
                ++n;
        }
    return n;
}
} // namespace

class TestAnalysisPictures : public QObject {
    Q_OBJECT
    test::TempDir dir;
    test::TempDir saida;
private slots:
    void demoStationWithTwoSegments();
};

void TestAnalysisPictures::demoStationWithTwoSegments() {
    app().dm.open(dir.path());
    app().dataOverride = QString::fromStdString(dir.path().string());
    int64_t id = db::createDemoStation(app().dm);
    // red power law for segment 1, blue for segment 2
    app().dm.insertCurvaDefault({1, 255, 1, 0});
    app().dm.insertCurvaDefault({2, 0xC00000, 1, 0});
    test::guardaModais(60000);

    auto w = TInicial::instance();
    w->resize(1400, 900);
    w->show();
    QTest::qWait(300);
    auto lista = TSelecionarEstacao::instance();
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < lista->lstEstacao->topLevelItemCount(); ++i)
        if (lista->lstEstacao->topLevelItem(i)->text(0) == QString::number(db::DemoLaw::codigo))
            item = lista->lstEstacao->topLevelItem(i);
    QVERIFY(item);
    lista->lstEstacao->setCurrentItem(item);
    item->setSelected(true);
    emit lista->lstEstacao->itemClicked(item, 0);
    auto tela = TTelaMedicao::instance();
    QVERIFY(tela->analiseAberta());
    QCOMPARE(tela->analise().IdEstacao(), id);

    // split the stages at their middle: one segment below, one above
    std::vector<double> cotas;
    for (const auto& m : tela->analise().Medidas) cotas.push_back(m.Cota);
    std::sort(cotas.begin(), cotas.end());
    double meio = cotas[cotas.size() / 2];
    auto ajustar = [&](const char* href) {
        tela->executarCriterios = [&, href](TfrmParmsCurva& d) {
            d.pedirNumero = [meio](const QString&, int, double) { return std::optional<double>(meio); };
            d.trvCurvaParamClick(noComHref(d.trvCurva, href), href);
            d.bo_OkClick();
            return d.Aceito;
        };
        tela->Seleodeparmetros1Click();
    };
    ajustar("cota_fim");
    ajustar("cota_inicio");
    QCOMPARE(tela->analise().NumTrechos(), 2);
    tela->irParaMedida(tela->analise().Medidas.size() / 2);
    QTest::qWait(100);

    QString pasta = qEnvironmentVariableIsSet("TARVO_SCREENSHOT_DIR")
                        ? qEnvironmentVariable("TARVO_SCREENSHOT_DIR")
                        : QString::fromStdString(saida.path().string());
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
        QVERIFY(contar(*img, QColor(255, 0, 0)) > 200);
        QVERIFY(contar(*img, QColor(0, 0, 0xC0)) > 200);
    }
    w->hide();
}

QTEST_MAIN(TestAnalysisPictures)
#include "test_analysis_pictures.moc"

// The agency's official curves on the analysis screen: the "Curvas oficiais"
// switch draws grey dashed reference lines for the chosen period and takes
// them off again, the panel shows the current measurement's deviation from
// the curve valid on its date, and the station summary lists the curves.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

#include "curves/oficial.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"
#include "views/curvasoficiais.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

constexpr int64_t kCodigo = 56100001;
constexpr int64_t kSemCurvas = 56100002;

curves::CurvaOficial potencia(const char* inicio, const char* fim, double a, double h0, double n,
                              const char* numero) {
    curves::CurvaOficial c;
    c.inicio = *Date::fromIso(inicio);
    c.fim = *Date::fromIso(fim);
    c.cotaMin = 0;
    c.cotaMax = 600;
    c.numero = numero;
    c.tipoEquacao = 1;
    c.a = a;
    c.h0 = h0;
    c.n = n;
    return c;
}

struct Oficiais {
    int pecas = 0;         // lines (pen moves) on the official layer
    int tracos = 0;        // their line pieces
    bool aparencia = true; // every one grey, dashed, one pixel
};

Oficiais oficiais(const views::ChartModel& m) {
    Oficiais o;
    for (const auto& it : m.items()) {
        if (it.layer != views::kCamadaCurvasOficiais) continue;
        o.pecas += it.kind == views::ItemKind::MoveTo;
        o.tracos += it.kind == views::ItemKind::DrawTo;
        o.aparencia = o.aparencia && it.color == views::kCorCurvaOficial &&
                      it.penStyle == views::PenStyle::Dash && it.lineWidth == 1;
    }
    return o;
}

} // namespace

class TestOfficialCurves : public QObject {
    Q_OBJECT
    test::TempDir dir;
    TTelaMedicao* tela = nullptr;

    views::ChartModel& modelo() { return tela->grafico->model(); }
    void abrir(int64_t codigo) {
        QTreeWidgetItem* it = test::itemEstacao(codigo);
        if (!it) QFAIL("station not in the list");
        test::clicarItemEstacao(it);
        QVERIFY(tela->analiseAberta());
    }
    size_t posicaoDaCota(double cota) {
        const auto& m = tela->analise().Medidas;
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i].Cota == cota) return i;
        return m.size();
    }

private slots:
    void initTestCase() {
        test::abrirDados(dir);
        const int64_t id = test::novaEstacao(kCodigo, "PASSO FUNDO");
        // measurements of 2001, January to September, on Q = 20 (h - 0,3)^1,6 with a wobble
        for (const auto& m : test::medidasPotencia(id)) app().dm.insertMedida(m);
        // the first half of 2001 has the measurements' own law; 1990 another one
        curves::substituiCurvasOficiais(
            app().dm.db(), id, 2,
            {potencia("2001-01-01", "2001-06-30", 20, 0.3, 1.6, "01/"),
             potencia("1990-01-01", "1990-12-31", 30, 0.2, 1.5, "02/")});
        const int64_t semCurvas = test::novaEstacao(kSemCurvas, "SEM CURVAS");
        for (const auto& m : test::medidasPotencia(semCurvas)) app().dm.insertMedida(m);
        app().dm.insertCurvaDefault({1, 255, 1, 0});
        TInicial::instance();
        tela = TTelaMedicao::instance();
        TSelecionarEstacao::instance()->reabrir();
        test::guardaModais(60000);
    }
    void switchDrawsThePeriodsLinesAndTakesThemOff();
    void panelShowsTheDeviationFromTheCurveOfTheDate();
    void linesSurviveAFitAndTheSummaryListsTheCurves();
    void stationWithoutCurves();
};

void TestOfficialCurves::switchDrawsThePeriodsLinesAndTakesThemOff() {
    abrir(kCodigo);
    QVERIFY(tela->chkCurvasOficiais->isEnabled());
    QVERIFY(!tela->chkCurvasOficiais->isChecked());
    QCOMPARE(oficiais(modelo()).pecas, 0);
    const auto antes = modelo().items();
    const int legenda = tela->trvLegenda->topLevelItemCount();
    // the periods offered: the measurements' (default), the current
    // measurement's, then each period
    QCOMPARE(tela->cboPeriodoOficial->count(), 4);
    QCOMPARE(tela->cboPeriodoOficial->itemText(1), QString("Período da medição atual"));
    QCOMPARE(tela->cboPeriodoOficial->itemText(2), QString("01/01/1990 a 31/12/1990 (consistido)"));

    tela->chkCurvasOficiais->setChecked(true);
    QVERIFY(tela->CurvasOficiais1->isChecked()); // the menu item follows
    auto o = oficiais(modelo());
    QCOMPARE(o.pecas, 1); // only 2001 overlaps the measurements
    QVERIFY(o.tracos > 50);
    QVERIFY(o.aparencia);
    QVERIFY(modelo().hasMarker());
    QCOMPARE(tela->trvLegenda->topLevelItemCount(), legenda); // not in the segment legend
    // the line is the 2001 law: Q = 20 (H - 0,3)^1,6
    for (const auto& it : modelo().items())
        if (it.layer == views::kCamadaCurvasOficiais)
            QVERIFY(std::fabs(it.x - 20 * std::pow(it.y / 100 - 0.3, 1.6)) < 1e-9);

    // the chart draws them: grey pixels that go with the switch
    {
        test::janelaDasFiguras();
        QVERIFY(tela->isVisible());
        const QColor cinza(128, 128, 128);
        QImage com = tela->grafico->grab().toImage();
        QVERIFY(tela->grab().toImage().save(test::pastaFiguras(dir) + "/analise-curvas-oficiais.png"));
        tela->chkCurvasOficiais->setChecked(false);
        QImage sem = tela->grafico->grab().toImage();
        QVERIFY2(test::contarPixels(com, cinza) > test::contarPixels(sem, cinza) + 100,
                 qPrintable(QString("%1 / %2").arg(test::contarPixels(com, cinza))
                                .arg(test::contarPixels(sem, cinza))));
        tela->chkCurvasOficiais->setChecked(true);
    }

    // the current measurement's period follows the navigation: January has
    // the 2001 curve, July none
    tela->cboPeriodoOficial->setCurrentIndex(1);
    tela->irParaMedida(posicaoDaCota(80));
    QCOMPARE(oficiais(modelo()).pecas, 1);
    tela->irParaMedida(posicaoDaCota(260));
    QCOMPARE(oficiais(modelo()).pecas, 0);
    QCOMPARE(modelo().markerPosition()->at(1), 260.0);
    tela->irParaMedida(posicaoDaCota(350));
    QCOMPARE(oficiais(modelo()).pecas, 1);
    QVERIFY(modelo().hasMarker());

    // another period chosen: its own law
    tela->cboPeriodoOficial->setCurrentIndex(2);
    QCOMPARE(oficiais(modelo()).pecas, 1);
    for (const auto& it : modelo().items())
        if (it.layer == views::kCamadaCurvasOficiais)
            QVERIFY(std::fabs(it.x - 30 * std::pow(it.y / 100 - 0.2, 1.5)) < 1e-9);
    tela->cboPeriodoOficial->setCurrentIndex(0);
    tela->irParaMedida(posicaoDaCota(80)); // where the test began

    // off from the menu: the drawing is as before, the marker where it was
    tela->CurvasOficiais1->trigger();
    QVERIFY(!tela->chkCurvasOficiais->isChecked());
    QCOMPARE(oficiais(modelo()).pecas, 0);
    QCOMPARE(modelo().size(), antes.size());
    QCOMPARE(modelo().items().back().x, antes.back().x);
    QVERIFY(modelo().hasMarker());
}

void TestOfficialCurves::panelShowsTheDeviationFromTheCurveOfTheDate() {
    abrir(kCodigo);
    const QLocale local = QLocale::system(); // the user's separator
    struct Caso {
        double cota;    // picks the measurement (dates: 15th of month 1 + i % 9)
        bool comCurva;
    } casos[] = {{80, true}, {140, true}, {350, true}, {260, false}, {320, false}};
    for (auto& c : casos) {
        const size_t pos = posicaoDaCota(c.cota);
        QVERIFY(pos < tela->analise().Medidas.size());
        tela->irParaMedida(pos);
        const auto& m = tela->analise().Medidas[pos];
        QString esperado = QStringLiteral("sem curva oficial");
        if (c.comCurva) {
            const double q = 20 * std::pow(c.cota / 100 - 0.3, 1.6);
            const double desvio = (q - m.Vazao) / m.Vazao * 100;
            QVERIFY(std::fabs(desvio) > 0.5); // the wobble shows
            esperado = "Oficial: " + local.toString(desvio, 'f', 2) + "%";
        }
        QCOMPARE(tela->lbOficial->text(), esperado);
    }
}

void TestOfficialCurves::linesSurviveAFitAndTheSummaryListsTheCurves() {
    abrir(kCodigo);
    tela->chkCurvasOficiais->setChecked(true);
    const int pecas = oficiais(modelo()).pecas;
    QCOMPARE(pecas, 1);
    test::ajustarTrecho(tela, 0, 1000);
    QCOMPARE(tela->analise().NumTrechos(), 1);
    QCOMPARE(oficiais(modelo()).pecas, pecas);
    QVERIFY(modelo().hasMarker());
    // the fitted segment is drawn solid, in its own colour, after the reference lines
    const auto& t = tela->analise().Trecho(1);
    QVERIFY(test::linhasNaCor(modelo(), t.Cor) > 0);
    for (const auto& it : modelo().items())
        if (it.layer == 0 && it.kind == views::ItemKind::DrawTo && it.color == t.Cor)
            QCOMPARE(it.penStyle, views::PenStyle::Solid);
    // the analysis opened again (another station, back) draws them again; the
    // fitted segment is not kept ("Descartar" to the question before leaving)
    test::Mensagem pergunta;
    test::responderMensagem(&pergunta, QMessageBox::Discard);
    abrir(kSemCurvas);
    QVERIFY(pergunta.vista);
    abrir(kCodigo);
    QCOMPARE(oficiais(modelo()).pecas, 1);

    auto g = TfrmDadosEstacao::instance()->grdCurvasOficiais;
    QCOMPARE(g->rowCount(), 2);
    const QString ponto = QLocale::system().decimalPoint();
    QCOMPARE(g->item(0, 1)->text(), QString("01/01/1990"));
    QCOMPARE(g->item(0, 4)->text(), QString("600"));
    QCOMPARE(g->item(1, 5)->text(), QString("01/"));
    QCOMPARE(g->item(1, 6)->text(), "Q = 20 (H - 0" + ponto + "3)^1" + ponto + "6");
    tela->chkCurvasOficiais->setChecked(false);
}

void TestOfficialCurves::stationWithoutCurves() {
    abrir(kSemCurvas);
    QVERIFY(!tela->chkCurvasOficiais->isEnabled());
    QVERIFY(!tela->CurvasOficiais1->isEnabled());
    QCOMPARE(tela->lbOficial->text(), QString("sem curva oficial"));
    QCOMPARE(oficiais(modelo()).pecas, 0);
    QCOMPARE(TfrmDadosEstacao::instance()->grdCurvasOficiais->rowCount(), 0);
}

QTEST_MAIN(TestOfficialCurves)
#include "test_official_curves.moc"

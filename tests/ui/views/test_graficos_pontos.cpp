// Groups painted on the data charts handed over to fit one segment each:
// the point-set dialog's rows, choosing algorithm and parameter when a row is
// ticked, the refusals, and the segments drawn on the analysis screen.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include "common/error.h"
#include "fitting/analise.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/views/Grafico.h"
#include "ui/views/TColorirPontos.h"
#include "ui/views/TGraficos.h"
#include "ui/views/TTelaMedicao.h"
#include "ui/views/TfrmPontosCurvaTarvo.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// Q = 20 (h/100 - 0.3)^1.6, stages 80 .. 470 cm every 30 cm, numbers 1..14,
// one a year from 1980.
std::vector<db::Medida> medidasFixture(int64_t est) {
    // Builds the 14 fixture measurements: number i+1, stage 80 + 30i cm (80 for i = 0 up to 470
    // for i = 13), area 10 + 3i, one a year from 1980, always on the first of July.
    std::vector<db::Medida> v;
    for (int i = 0; i < 14; ++i) {
        db::Medida m;
        m.Estacao = static_cast<double>(est);
        m.Numero = i + 1;
        m.Cota = 80 + 30 * i;
        // The discharge is rounded to two decimals by scaling by 100, rounding and dividing back.
        m.Vazao = std::round(20 * std::pow(m.Cota / 100 - 0.3, 1.6) * 100) / 100;
        m.Area = 10 + 3 * i;
        // Area is dereferenced here because it was assigned on the line above, so it holds a
        // value.
        m.Velocidade = m.Vazao / *m.Area;
        m.Data = Date{1980 + i, 7, 1};
        v.push_back(m);
    }
    return v;
}

} // namespace

class TestGraficosPontos : public QObject {
    Q_OBJECT
    test::TempDir dir;
    // Set once in initTestCase and reused by every test to reopen the same station.
    int64_t idEstacao = 0;
    TTelaMedicao* tela = nullptr;
    TGraficos* graficos = nullptr;
    // The menu bar the measurement screen installs its menus on; as a member it lives as long as
    // the test object and so outlasts the screen's use of it.
    QMenuBar barra;

private slots:
    void initTestCase();
    void init();
    void rowsFollowTheLegend();
    void tickingAsksForAlgorithmAndParameter();
    void fittingTheTickedSets();
    void nothingTicked();
    void cleanupTestCase();
};

void TestGraficosPontos::initTestCase() {
    // The database must be open in the temporary directory before the station and its measurements
    // are inserted.
    app().dm.open(dir.path());
    idEstacao = test::novaEstacao(62000001, "PONTE NOVA");
    for (const auto& m : medidasFixture(idEstacao)) app().dm.insertMedida(m);
    tela = TTelaMedicao::instance();
    tela->definirBarraMenus(&barra);
    // The chart panel is looked up as a child of the analysis tab; the test stops here if there is
    // none.
    graficos = tela->tabAnalisarDados->findChild<TGraficos*>();
    QVERIFY(graficos);
    tela->resize(1000, 760);
    tela->show();
    test::guardaModais(120000);
}

void TestGraficosPontos::init() {
    // Reopening the station at the start of each test gives every test the same starting data
    // before the groups are painted.
    tela->abrirEstacao(idEstacao);
    tela->pagTelaMedicao->setCurrentIndex(3);
    QVERIFY(QTest::qWaitForWindowExposed(tela));
    // groups: numbers 1 to 6 in blue, stages 260 to 470 in red
    for (int i = 0; i < 5; ++i) graficos->DBNavigationButton->click();
    views::CriterioCor c;
    c.Tipo = views::TipoGrupo::Cota;
    c.V1 = 260;
    c.V2 = 470;
    // Stages 260 to 470 hold i = 6 to 13, so 8 measurements are painted. The colour integer keeps
    // red in its low byte: 0x0000FF shows as red in the dialog's icon.
    QCOMPARE(graficos->colorir(c, 0x0000FF), size_t(8));
    c.Tipo = views::TipoGrupo::Data;
    c.Data1 = Date{1981, 1, 1};
    c.Data2 = Date{1983, 7, 1};
    // The dates 1981-01-01 to 1983-07-01 take the measurements of 1981, 1982 and 1983, so 3 are
    // painted, in green.
    QCOMPARE(graficos->colorir(c, 0x008000), size_t(3));
}

void TestGraficosPontos::rowsFollowTheLegend() {
    bool visto = false;
    test::quandoModal([&visto](QWidget* w) {
        auto d = qobject_cast<TfrmPontosCurvaTarvo*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Conjuntos de pontos definidos"));
        auto l = d->lstPontos;
        // One row per painted group, in the order they were made: numbers, then stages, then
        // dates.
        QCOMPARE(l->topLevelItemCount(), 3);
        QStringList linha;
        for (int c = 0; c < 6; ++c) linha << l->topLevelItem(1)->text(c);
        QCOMPARE(linha, QStringList({"2", "Cota", "260.00", "470.00", "não definido", "não definido"}));
        QCOMPARE(l->topLevelItem(0)->text(3), QString("6"));
        QCOMPARE(l->topLevelItem(2)->text(2), QString("01/01/1981"));
        QImage icone = l->topLevelItem(1)->icon(0).pixmap(16, 16).toImage();
        QCOMPARE(QColor(icone.pixel(6, 6)), QColor(255, 0, 0));
        QCOMPARE(l->topLevelItem(0)->checkState(0), Qt::Unchecked);
        visto = true;
        d->reject();
    });
    graficos->btCurvaTarvo->click();
    QVERIFY(visto);
    // Closing the dialog with reject fits no segment.
    QCOMPARE(tela->analise().NumTrechos(), 0);
}

void TestGraficosPontos::tickingAsksForAlgorithmAndParameter() {
    // The 80 passed is the station's lowest measured stage, which is the bound for an initial H0.
    TfrmPontosCurvaTarvo d(tela, graficos->dados().grupos(), 80, tela);
    d.FormShow();
    d.show();
    QStringList pedidos;
    std::optional<int> algoritmo = 1;
    std::optional<double> numero = 50;
    // The two callbacks stand in for the algorithm and number dialogs; pedidos records which
    // questions were asked and in what order.
    d.escolherAlgoritmo = [&](QWidget*) {
        pedidos << "algoritmo";
        return algoritmo;
    };
    d.digitarNumero = [&](QWidget*, const QString& caption) {
        pedidos << caption;
        return numero;
    };
    auto linha = [&d](int r) { return d.lstPontos->topLevelItem(r); };

    linha(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(pedidos, QStringList({"algoritmo", "H0 inicial (cm)"}));
    QCOMPARE(linha(0)->text(4), QString("Potencial (QELM)"));
    QCOMPARE(linha(0)->text(5), QString("50"));

    // cancelling either question unticks the row
    pedidos.clear();
    // With the algorithm question cancelled, the number is never asked and the row is unticked
    // again.
    algoritmo.reset();
    linha(1)->setCheckState(0, Qt::Checked);
    QCOMPARE(linha(1)->checkState(0), Qt::Unchecked);
    QCOMPARE(pedidos, QStringList({"algoritmo"}));
    algoritmo = 2;
    numero.reset();
    linha(1)->setCheckState(0, Qt::Checked);
    QCOMPARE(linha(1)->checkState(0), Qt::Unchecked);
    QCOMPARE(linha(1)->text(4), QString("não definido"));

    // polynomial: the degree
    numero = 2;
    pedidos.clear();
    linha(1)->setCheckState(0, Qt::Checked);
    QCOMPARE(pedidos, QStringList({"algoritmo", "Grau"}));
    QCOMPARE(linha(1)->text(4), QString("Polinomial, grau 2"));
    QCOMPARE(linha(1)->text(5), QString("2"));

    // an initial h0 equal to the lowest stage is accepted, one above refused
    algoritmo = 1;
    numero = 80;
    linha(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(linha(2)->checkState(0), Qt::Checked);
    linha(2)->setCheckState(0, Qt::Unchecked);
    numero = 81;
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    linha(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(m.caption, QString("Erro"));
    QCOMPARE(m.text, QString("H0 indicado inválido - é maior que a menor cota medida da estação!"));
    QCOMPARE(linha(2)->checkState(0), Qt::Unchecked);
    QCOMPARE(linha(2)->text(5), QString());

    // a degree the fit does not know
    algoritmo = 2;
    numero = 9;
    test::responderMensagem(&m, QMessageBox::Ok);
    linha(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(m.caption, QString("Erro"));
    QCOMPARE(linha(2)->checkState(0), Qt::Unchecked);

    // the algorithm dialog insists on a choice
    TfrmEscolherAlgoritmo a;
    QCOMPARE(a.windowTitle(), QString("Algoritmo"));
    QCOMPARE(a.cbAlgoritmo->currentIndex(), -1);
    test::responderMensagem(&m, QMessageBox::Ok);
    a.show();
    a.bo_OkClick();
    QCOMPARE(m.caption, QString("Atenção"));
    QCOMPARE(m.text, QString("Deve ser selecionado um algoritmo para traçar a curva"));
    QVERIFY(!a.confirmado && a.isVisible());
    a.cbAlgoritmo->setCurrentIndex(1);
    a.bo_OkClick();
    QVERIFY(a.confirmado);
    QCOMPARE(a.algoritmo(), 2);
}

void TestGraficosPontos::fittingTheTickedSets() {
    auto& an = tela->analise();
    TfrmPontosCurvaTarvo d(tela, graficos->dados().grupos(), 80, tela);
    d.FormShow();
    d.show();
    // One answer pair per ticked row: power fit with H0 0 for row 0, polynomial of degree 1 for
    // row 1. r advances only when the number is asked, so both questions for a row read the same
    // pair.
    std::vector<std::pair<int, double>> respostas = {{1, 0}, {2, 1}};
    size_t r = 0;
    int pendente = 0;
    d.escolherAlgoritmo = [&](QWidget*) { return std::optional<int>(respostas[r].first); };
    d.digitarNumero = [&](QWidget*, const QString&) {
        ++pendente;
        return std::optional<double>(respostas[r++].second);
    };
    d.lstPontos->topLevelItem(0)->setCheckState(0, Qt::Checked);
    d.lstPontos->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QCOMPARE(pendente, 2);
    // Returns how many segments were fitted, here 2, and hides the dialog.
    QCOMPARE(d.Button1Click(), 2);
    QVERIFY(!d.isVisible());

    QCOMPARE(an.NumTrechos(), 2);
    const auto& t1 = an.Trecho(1);
    QCOMPARE(t1.Pontos.size(), size_t(6));
    // 0xFF0000 has blue in its high byte, following the same byte order as the colouring.
    QCOMPARE(t1.Cor, uint32_t(0xFF0000));  // the walked group's blue
    QCOMPARE(t1.Espessura, 2);
    QCOMPARE(t1.Algoritmo, 1);
    // The fitted exponent comes out near the 1.6 used to build the fixture discharges.
    QVERIFY(std::fabs(t1.N - 1.6) < 0.1);
    const auto& t2 = an.Trecho(2);
    QCOMPARE(t2.Pontos.size(), size_t(8));
    QCOMPARE(t2.Cor, uint32_t(0x0000FF));
    QCOMPARE(t2.Grau, 1);
    QCOMPARE(t2.Criterios, std::vector<std::string>({"(cota >= 260.00 and cota <= 470.00)",
                                                      "and ponto_obrigatorio = 0"}));
    QVERIFY(an.AjusteFeito);
    // The fitted stage range runs from the lowest stage of the number group (80) to the highest of
    // the stage group (470).
    QCOMPARE(an.CotaMinAjuste, 80.0);
    QCOMPARE(an.CotaMaxAjuste, 470.0);

    // drawn on the analysis chart under the marker and listed in the legend
    const auto& itens = tela->grafico->model().items();
    QVERIFY(itens.back().marker);
    int linhasVermelhas = 0;
    for (const auto& it : itens)
        linhasVermelhas += it.kind == views::ItemKind::DrawTo && it.color == 0x0000FF && it.lineWidth == 2;
    // Only the stage group's red, width-2 segment matches, drawn as 101 line steps.
    QCOMPARE(linhasVermelhas, 101);
    QCOMPARE(tela->trvLegenda->topLevelItemCount(), 3);  // header and two equations

    // a set whose fit fails leaves the curve set as it was before it
    views::GrupoPontos um{views::TipoGrupo::Medicao, "3", "3", 0x008000};
    TfrmPontosCurvaTarvo d2(tela, {um}, 80, tela);
    d2.FormShow();
    d2.show();
    d2.escolherAlgoritmo = [](QWidget*) { return std::optional<int>(2); };
    d2.digitarNumero = [](QWidget*, const QString&) { return std::optional<double>(1); };
    d2.lstPontos->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QVERIFY_THROWS_EXCEPTION(Error, d2.Button1Click());
    QVERIFY(!d2.isVisible());
    QCOMPARE(an.NumTrechos(), 2);
    QVERIFY(tela->grafico->model().items().back().marker);
}

void TestGraficosPontos::nothingTicked() {
    TfrmPontosCurvaTarvo d(tela, graficos->dados().grupos(), 80, tela);
    d.FormShow();
    d.show();
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    // With no row ticked it returns 0, shows an error and still hides the dialog without fitting.
    QCOMPARE(d.Button1Click(), 0);
    QCOMPARE(m.caption, QString("Erro"));
    QCOMPARE(m.text, QString("Deve selecionar ao menos um trecho para traçar curva"));
    QVERIFY(!d.isVisible());
    QCOMPARE(tela->analise().NumTrechos(), 0);
}

void TestGraficosPontos::cleanupTestCase() {
    // Ends the analysis left open by the tests before the shared screen is hidden.
    tela->EncerrarAnalise();
    tela->hide();
}

QTEST_MAIN(TestGraficosPontos)
#include "test_graficos_pontos.moc"

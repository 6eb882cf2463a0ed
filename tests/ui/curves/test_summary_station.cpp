// The station data summary on its page of the analysis screen: station data,
// curve entries made by the fitting run, extrapolation entries with their
// points, the refusal of an extrapolation of a segment without entry, the
// restart that empties everything, and the three spreadsheet buttons (read
// back with xlrd when it is installed).
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <QElapsedTimer>
#include <memory>
#include <cmath>
#include <filesystem>

#include "extrapolation/extrapolacoes.h"
#include "fitting/analise.h"
#include "fitting/formato.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// This code is used for the fixture station; the summary is expected to show it as the text
// 57000001.
constexpr int64_t kCodigo = 57000001;

// Q = 20 (h/100 - 0.3)^1.6 with a small wobble, stages 80 .. 470 cm; the
// fourth measurement has no date.
std::vector<db::Medida> medidasFixture(int64_t est) {
    auto v = test::medidasPotencia(est);
    // Index 3 is the fourth measurement. Its missing date gives the empty cell checked in the grid
    // and the empty text at row 5 of the exported sheet.
    v[3].Data.reset();
    return v;
}

// Answers the next message box with OK and records it; other modal windows
// are left alone.
void responderCaixa(test::Mensagem* m) {
    // The timer lives on the heap and deletes itself later. The clock is held in a shared pointer
    // so every copy of the lambda measures from the same start.
    auto timer = new QTimer;
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, relogio, m] {
        auto b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The check runs every 20 ms. While no message box is the active modal window, it keeps
        // waiting, giving up after 10 seconds.
        if (!b && relogio->elapsed() < 10000) return;
        timer->stop();
        timer->deleteLater();
        // After the time runs out the timer stops without recording anything, so m->vista stays
        // false and the caller's wait fails.
        if (!b) return;
        m->caption = b->windowTitle();
        m->text = b->text();
        m->vista = true;
        b->button(QMessageBox::Ok)->click();
    });
    timer->start();
}

// Answers the next save dialog with `arquivo` (or cancels it when empty),
// then the message box that may follow.
void responderArquivo(const QString& arquivo, QString* titulo, test::Mensagem* depois) {
    test::quandoModal([=](QWidget* w) {
        auto d = qobject_cast<QFileDialog*>(w);
        if (!d) {
            // Any other dialog is rejected so it cannot block the test, and nothing is recorded
            // for it.
            if (auto x = qobject_cast<QDialog*>(w)) x->reject();
            return;
        }
        // The title is recorded before a possible cancel, so a cancelled run still reports which
        // dialog opened.
        if (titulo) *titulo = d->windowTitle();
        if (arquivo.isEmpty()) {
            d->reject();
            return;
        }
        test::preencherArquivo(d, arquivo);
        // The message box is armed only after the name is filled in, since that box opens once the
        // save dialog has closed.
        if (depois) responderCaixa(depois);
    });
}

// Cells read back with xlrd: "sheet!row,col=value" lines; empty without xlrd.
QString lerPlanilha(const std::filesystem::path& f) {
    std::string out;
    // The script prints the BIFF version, each sheet name, and each non-empty cell with zero-based
    // row and column. xlrd gives numbers as floats, which is why checks look for values such as
    // 14.0.
    const std::string py =
        "import sys,xlrd\n"
        "b=xlrd.open_workbook(sys.argv[1])\n"
        "print('biff', b.biff_version)\n"
        "for s in b.sheets():\n"
        "  print('sheet', s.name)\n"
        "  for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "      x=s.cell(r,c)\n"
        "      if x.ctype!=0: print('%s!%d,%d=%s' % (s.name,r,c,x.value))\n";
    // The script is written beside the workbook, named after it with .py added.
    test::writeFile(f.string() + ".py", py);
    std::string python;
    // python3 on the PATH is tried first, then /usr/bin/python3, keeping the first that can import
    // xlrd. With neither, the empty result tells callers to skip their cell checks.
    for (const char* py : {"python3", "/usr/bin/python3"})
        if (python.empty() && test::runCommand(std::string(py) + " -c 'import xlrd' 2>/dev/null") == 0)
            python = py;
    if (python.empty()) return QString();
    // A reader that exits nonzero returns "unreadable". Callers then do not skip their checks, and
    // those checks fail.
    if (test::runCommand(python + " '" + f.string() + ".py' '" + f.string() + "'", &out) != 0)
        return QStringLiteral("unreadable");
    return QString::fromStdString(out);
}

// A colour swatch is read as the Window colour of its frame's palette. Empty swatches are expected
// to be gray.
QColor corDe(QFrame* f) { return f->palette().color(QPalette::Window); }

} // namespace

// The slots run in their declared order on one shared analysis. The fitting and polynomial slots
// add two curves, which the extrapolation, picture and spreadsheet slots then use. The restart
// slot empties everything, and the last slot closes the analysis.
class TestSummaryStation : public QObject {
    Q_OBJECT
    test::TempDir dir;
    int64_t idEstacao = 0;
    TTelaMedicao* tela = nullptr;
    TfrmDadosEstacao* frm = nullptr;

    fitting::Analise& analise() { return tela->analise(); }

private slots:
    void initTestCase();
    void freshAnalysisShowsStationAndEmptyPages();
    void fittingRunEntersCurveWithIconValidityAndDeviations();
    void polynomialSegmentShowsItsOwnPage();
    void extrapolationEntriesAndTheirPoints();
    void pictureOfTheCurvesPage();
    void spreadsheetButtonsWriteTheirFiles();
    void measurementListExportsSkippingForcedPoints();
    void restartEmptiesTheSummary();
    void extrapolationOfSegmentWithoutEntryClosesTheAnalysis();
};

void TestSummaryStation::initTestCase() {
    test::abrirDados(dir);
    // The station is created with its name and river, which the first slot expects to see in the
    // station fields.
    idEstacao = test::novaEstacao(kCodigo, "PASSO FUNDO", db::Rio{78, "RIO CLARO"});
    for (const auto& m : medidasFixture(idEstacao)) app().dm.insertMedida(m);
    app().dm.insertCurvaDefault({1, 255, 1, 0});  // red power law with h0 = 0

    tela = TTelaMedicao::instance();
    frm = TfrmDadosEstacao::instance();
    QVERIFY(frm);
    // The summary form must be embedded in the general-data tab of the analysis screen.
    QCOMPARE(frm->parentWidget(), tela->tabDadosGerais);
    tela->abrirEstacao(idEstacao);
    test::guardaModais(120000);
}

void TestSummaryStation::freshAnalysisShowsStationAndEmptyPages() {
    QCOMPARE(frm->windowTitle(), QString("Dados de pontos, curvas e extrapolações da estação"));
    QCOMPARE(frm->edtCodigo->text(), QString("57000001"));
    QCOMPARE(frm->edtNome->text(), QString("PASSO FUNDO"));
    QCOMPARE(frm->edtRio->text(), QString("RIO CLARO"));
    // The fixture holds 14 measurements with stages from 80 to 470 cm, shown with two decimals,
    // and dates shown as day/month/year.
    QCOMPARE(frm->edtTotalMedidas->text(), QString("14"));
    QCOMPARE(frm->edtCotaMin->text(), QString("80.00"));
    QCOMPARE(frm->edtCotaMax->text(), QString("470.00"));
    QCOMPARE(frm->edtDataMin->text(), QString("15/01/2001"));
    QCOMPARE(frm->grdMedidas->rowCount(), 14);
    QCOMPARE(frm->grdMedidas->item(3, 1)->text(), QString());  // no date
    QCOMPARE(frm->grdMedidas->item(0, 2)->text(), QString("80.00"));

    QCOMPARE(frm->lstCurvas->count(), 0);
    QCOMPARE(frm->lstExtrapolacoes->count(), 0);
    for (QLineEdit* e : {frm->edtK, frm->edtH0, frm->edtCurvaPol, frm->edtCotaMinima})
        QVERIFY(e->text().isEmpty());
    for (QFrame* f : {frm->shpCorPotencial, frm->shpCorPolinomio, frm->shpCorTrecho,
                      frm->shpCorExtrapolacao})
        QCOMPARE(corDe(f), QColor(Qt::gray));
    // With no extrapolation selected, the export button stays disabled.
    QVERIFY(!frm->boExportarmedida->isEnabled());
    QCOMPARE(frm->pagDados->tabText(0), QString("Dados da estacao"));
    QCOMPARE(frm->pagDados->tabText(1), QString("Curvas"));
}

void TestSummaryStation::fittingRunEntersCurveWithIconValidityAndDeviations() {
    // the screen's own fitting run, dialog answered with the defaults of segment 1
    tela->executarCriterios = [](TfrmParmsCurva& d) {
        d.bo_OkClick();
        return d.Aceito;
    };
    tela->Seleodeparmetros1Click();
    QCOMPARE(analise().NumTrechos(), 1);
    QCOMPARE(frm->lstCurvas->count(), 1);
    QCOMPARE(frm->lstCurvas->item(0)->text(), QString("Potencial"));
    QCOMPARE(frm->lstCurvas->currentRow(), -1);  // nothing selected after the rebuild

    // icon: white square, a red rectangle from (2,2) to (13,13)
    QImage ic = frm->lstCurvas->item(0)->icon().pixmap(16, 16).toImage();
    QCOMPARE(QColor(ic.pixel(0, 0)), QColor(Qt::white));
    QCOMPARE(QColor(ic.pixel(2, 2)), QColor(Qt::red));
    QCOMPARE(QColor(ic.pixel(12, 12)), QColor(Qt::red));
    QCOMPARE(QColor(ic.pixel(13, 13)), QColor(Qt::white));

    // Selecting row 0 fills the detail fields from segment 1, since Trecho takes a one-based
    // number.
    frm->lstCurvas->setCurrentRow(0);
    const auto& t = analise().Trecho(1);
    QCOMPARE(frm->lstValidade->count(), 1);
    QCOMPARE(frm->lstValidade->item(0)->text(), QString("Todas as medições da estação"));
    // Expected texts go through fmtNumber with the decimals the form uses, so the test follows the
    // formatter rather than fixed digits.
    QCOMPARE(frm->edtCotaMinima->text(), fmtNumber(t.CotaMin, 2));
    QCOMPARE(frm->edtVazaoMaxima->text(), fmtNumber(t.VazaoMax, 2));
    QCOMPARE(frm->edtCurvaPot->text(), QString("1"));
    QCOMPARE(frm->edtAlgoritmoPot->text(), QString("Potencial"));
    QCOMPARE(frm->edtK->text(), fmtNumber(t.A, 5));
    QCOMPARE(frm->edtH0->text(), fmtNumber(t.H0, 2));
    QCOMPARE(corDe(frm->shpCorPotencial), QColor(Qt::red));
    // Only the power-law parameter tab is visible for this curve.
    QVERIFY(frm->pagCurva->isTabVisible(frm->pagCurva->indexOf(frm->tabParmPotencial)));
    QVERIFY(!frm->pagCurva->isTabVisible(frm->pagCurva->indexOf(frm->tabParmPolinomio)));

    // deviations: the stage divided by 100 before h0 (in metres) is taken off
    QCOMPARE(frm->grdDesvios->rowCount(), t.NumPontos());
    const auto& p = t.Pontos[5];
    // The computed flow is A (h/100 - H0)^N. With A = 20, H0 = 0.3, N = 1.6 and a stage of 130 cm,
    // the base is 1.3 - 0.3 = 1, which gives 20.
    double vc = t.A * std::pow(p.Cota / 100 - t.H0, t.N);
    // Row 5 shows point 6, because the first column counts from 1.
    QCOMPARE(frm->grdDesvios->item(5, 0)->text(), QString("6"));
    QCOMPARE(frm->grdDesvios->item(5, 4)->text(), fmtNumber(vc, 2));
    // The deviation is (computed - measured) / measured × 100 with a percent sign. A computed 21
    // against a measured 20 gives 5.00%.
    QCOMPARE(frm->grdDesvios->item(5, 5)->text(), fmtNumber((vc - p.Vazao) / p.Vazao * 100, 2) + "%");
    QCOMPARE(frm->grdDesvios->currentRow(), 0);

    // the hidden parameters tree holds the curve under "Curvas"
    QCOMPARE(frm->trvParametros->topLevelItemCount(), 1);
    QCOMPARE(frm->trvParametros->topLevelItem(0)->childCount(), 1);
    QVERIFY(!frm->trvParametros->isVisible());
}

void TestSummaryStation::polynomialSegmentShowsItsOwnPage() {
    // A second segment is added directly, without the dialog. It is valid for stages of 200 cm and
    // up, is a degree 2 polynomial, and has one mandatory point at 500 cm with flow 61.5 and
    // weight 2.
    fitting::PedidoTrecho pedido;
    pedido.Limites.push_back({fitting::FragmentoCotaInicio(200), "Cota >= 200"});
    pedido.Cor = 0xFF0000;  // blue
    pedido.Algoritmo = fitting::AlgPolinomial;
    pedido.Parm = 2;
    pedido.PontosObrigatorios.push_back({500, 61.5, 2});
    auto r = analise().AdicionarTrecho(pedido);
    QVERIFY(r.Adicionado);
    // The screen's hook is called with the new segment and its validity, and only after that does
    // the list show a second entry.
    tela->ganchos.MontaDadosCurva(r.Trecho, r.Validade);
    QCOMPARE(frm->lstCurvas->count(), 2);
    QCOMPARE(frm->lstCurvas->item(1)->text(), QString("Polinomial, grau 2"));

    // The power-law page is made current first, so the check below proves that selecting the
    // polynomial curve switches pages.
    frm->pagCurva->setCurrentWidget(frm->tabParmPotencial);
    frm->lstCurvas->setCurrentRow(1);
    const auto& t = analise().Trecho(2);
    QCOMPARE(frm->lstValidade->item(0)->text(), QString("Cota >= 200"));
    QCOMPARE(frm->edtAlgoritmoPol->text(), QString("Polinomial, grau 2"));
    // Degree 2 gives three coefficients. Each line shows the index, two spaces, and the value to
    // six significant figures in the screen's number form.
    QCOMPARE(frm->lstCoeficientes->count(), 3);
    QCOMPARE(frm->lstCoeficientes->item(1)->text(),
             "1  " + numeroTela(fitting::FormatarSignificativos(t.ParmPoli[1], 6)));
    QCOMPARE(corDe(frm->shpCorPolinomio), QColor(Qt::blue));
    // the polynomial page replaces the power-law one, and is shown
    QCOMPARE(frm->pagCurva->currentWidget(), frm->tabParmPolinomio);
    QVERIFY(!frm->pagCurva->isTabVisible(frm->pagCurva->indexOf(frm->tabParmPotencial)));

    // deviations with the stage in centimetres; the mandatory rows are listed too
    QCOMPARE(frm->grdDesvios->rowCount(), t.NumPontos());
    const auto& p = t.Pontos[0];
    // The polynomial takes the stage in centimetres directly: c0 + c1 h + c2 h².
    double vc = t.ParmPoli[0] + t.ParmPoli[1] * p.Cota + t.ParmPoli[2] * p.Cota * p.Cota;
    QCOMPARE(frm->grdDesvios->item(0, 4)->text(), fmtNumber(vc, 2));
    // The last deviations row is the mandatory point at 500 cm.
    QCOMPARE(frm->grdDesvios->item(t.NumPontos() - 1, 2)->text(), QString("500.00"));

    // its mandatory point with its weight in the hidden tree
    auto curva = frm->trvParametros->topLevelItem(0)->child(1);
    // The second curve in the hidden tree has four children, and the fourth holds the mandatory
    // point.
    QCOMPARE(curva->childCount(), 4);
    QVERIFY(ParamTreeView::html(curva->child(3)->child(0)).contains("cota 500, vazão 61.50, peso 2"));
}

void TestSummaryStation::extrapolationEntriesAndTheirPoints() {
    // Segment 1 is extrapolated logarithmically up to 700 cm in green. The returned one-based
    // index q addresses Extrapolacoes[q - 1].
    const int q = extrapolation::ExtrapolarLogaritmica(analise(), 1, 700, 0x00FF00);
    // Adding the entry succeeds because segment 1 has a curve entry in the summary.
    QVERIFY(frm->MontaDadosExtrapolacao(1, q));
    QCOMPARE(frm->lstExtrapolacoes->count(), 1);
    QCOMPARE(frm->lstExtrapolacoes->item(0)->text(), QString("Logarítmo"));
    QImage ic = frm->lstExtrapolacoes->item(0)->icon().pixmap(16, 16).toImage();
    // The icon has a black border, a white ring inside it, and the extrapolation's colour within.
    QCOMPARE(QColor(ic.pixel(0, 0)), QColor(Qt::black));
    QCOMPARE(QColor(ic.pixel(1, 1)), QColor(Qt::white));
    QCOMPARE(QColor(ic.pixel(5, 5)), QColor(Qt::green));
    // nothing selected yet: nothing to export
    QVERIFY(!frm->boExportarmedida->isEnabled());

    // a Manning record made elsewhere, from segment 2
    fitting::tExtrapolacao m = analise().Extrapolacoes[static_cast<size_t>(q - 1)];
    m.Metodo = fitting::ExtrapManning;
    m.KManning = 31.257;
    m.Cor = 0x0000FF;
    for (int i = 0; i < fitting::kPontosExtrapolacao; ++i) {
        m.AreaMolhada[static_cast<size_t>(i)] = 100 + i;
        m.FatorConducao[static_cast<size_t>(i)] = 50.25 + i;
    }
    analise().Extrapolacoes.push_back(m);
    // The third argument, 705, is the stage this entry shows as extrapolated, which is checked
    // below.
    QVERIFY(frm->MontaDadosExtrapolacao(2, 2, 705));
    QCOMPARE(frm->lstExtrapolacoes->count(), 2);
    QCOMPARE(frm->lstExtrapolacoes->item(1)->text(), QString("Manning"));

    frm->lstExtrapolacoes->setCurrentRow(0);
    const auto& x = analise().Extrapolacoes[0];
    QCOMPARE(frm->edtTrecho->text(), QString("1"));
    QCOMPARE(frm->edtAlgoritmo->text(), QString("Logarítmico"));
    // For the logarithmic entry, the extrapolated stage shown is the stage of the last of its 30
    // points.
    QCOMPARE(frm->edtTrechoExtrapolado->text(), fmtNumber(x.PontosExtrapolados[29].Cota, 2));
    // The Manning coefficient and its label are hidden for the logarithmic method.
    QVERIFY(frm->lblKManning->isHidden() && frm->edtKManning->isHidden());
    // The segment swatch takes segment 1's red, and the extrapolation swatch takes the entry's
    // green.
    QCOMPARE(corDe(frm->shpCorTrecho), QColor(Qt::red));
    QCOMPARE(corDe(frm->shpCorExtrapolacao), QColor(Qt::green));
    QCOMPARE(frm->grdExtrapolacao->rowCount(), 30);
    for (int i : {0, 17, 29}) {
        QCOMPARE(frm->grdExtrapolacao->item(i, 0)->text(),
                 fmtNumber(x.PontosExtrapolados[static_cast<size_t>(i)].Cota, 2));
        QCOMPARE(frm->grdExtrapolacao->item(i, 1)->text(),
                 fmtNumber(x.PontosExtrapolados[static_cast<size_t>(i)].Vazao, 2));
    }
    // Selecting an entry enables the export of its points.
    QVERIFY(frm->boExportarmedida->isEnabled());

    frm->lstExtrapolacoes->setCurrentRow(1);
    QCOMPARE(frm->edtTrecho->text(), QString("2"));
    QCOMPARE(frm->edtTrechoExtrapolado->text(), QString("705.00"));
    QCOMPARE(frm->edtAlgoritmo->text(), QString("Manning"));
    QVERIFY(!frm->lblKManning->isHidden() && !frm->edtKManning->isHidden());
    QCOMPARE(frm->edtKManning->text(), fmtNumber(31.257, 2));
    // Column 2 holds the wetted areas and column 3 the conduction factors; these two columns are
    // checked only for the Manning entry.
    QCOMPARE(frm->grdExtrapolacao->item(2, 2)->text(), fmtNumber(102, 2));
    QCOMPARE(frm->grdExtrapolacao->item(0, 3)->text(), fmtNumber(50.25, 2));
    // The selection is reported as the one-based extrapolation number.
    QCOMPARE(*frm->extrapolacaoSelecionada(), 2);
}

// The page with two curves and one extrapolation selected, saved in the
// folder named by TARVO_SCREENSHOT_DIR when it is set.
void TestSummaryStation::pictureOfTheCurvesPage() {
    // This local folder is used only when TARVO_SCREENSHOT_DIR is unset.
    test::TempDir saida;
    tela->resize(1100, 720);
    tela->show();
    tela->pagTelaMedicao->setCurrentWidget(tela->tabDadosGerais);
    frm->pagDados->setCurrentWidget(frm->tabCurvas);
    frm->lstCurvas->setCurrentRow(0);
    frm->pagCurva->setCurrentWidget(frm->tabDesvios);
    frm->lstExtrapolacoes->setCurrentRow(0);
    frm->pagExtrapolacao->setCurrentIndex(1);
    QTest::qWait(100);
    // the two halves share the page
    QVERIFY(std::abs(frm->grpCurvas->width() - frm->grpExtrapolacoes->width()) < 12);
    QString pasta = qEnvironmentVariableIsSet("TARVO_SCREENSHOT_DIR")
                        ? qEnvironmentVariable("TARVO_SCREENSHOT_DIR")
                        : QString::fromStdString(saida.path().string());
    QImage img = tela->grab().toImage();
    QVERIFY(img.save(pasta + "/resumo-estacao.png"));
    tela->setProperty("recolocando", true);  // hiding it here is not a close
    tela->hide();
    tela->setProperty("recolocando", false);
    // Hiding the screen this way leaves the analysis open for the following slots.
    QVERIFY(tela->analiseAberta());
    // The first tab is made current again before the next slot runs.
    tela->pagTelaMedicao->setCurrentIndex(0);
}

void TestSummaryStation::spreadsheetButtonsWriteTheirFiles() {
    // the dialogs belong to a window on the screen
    tela->show();
    tela->pagTelaMedicao->setCurrentWidget(tela->tabDadosGerais);
    // cancelled: nothing written, no message
    const auto pasta = dir.path();
    test::Mensagem msg;
    QString titulo;
    // When the dialog is cancelled, no file and no message may follow.
    responderArquivo(QString(), &titulo, nullptr);
    frm->SpeedButton1->click();
    const auto livro = pasta / "dados.xls";
    QVERIFY(!std::filesystem::exists(livro));

    // "   Salvar dados": three sheets, both curves
    responderArquivo(QString::fromStdString(livro.string()), &titulo, &msg);
    frm->SpeedButton1->click();
    QVERIFY(test::esperar([&] { return msg.vista; }));
    QCOMPARE(msg.text, QString("Arquivo gravado com sucesso!"));
    // The success box must have an empty caption.
    QCOMPARE(msg.caption, QString());
    QVERIFY(std::filesystem::exists(livro));
    QString c = lerPlanilha(livro);
    if (!c.isEmpty()) {
        // The workbook must be BIFF version 80 as xlrd reports it, with the three sheets named
        // below.
        QVERIFY2(c.contains("biff 80"), qPrintable(c));
        QVERIFY(c.contains("sheet Dados gerais\n") && c.contains("sheet Medidas\n") &&
                c.contains("sheet Curvas\n"));
        QVERIFY(c.contains("Dados gerais!2,1=PASSO FUNDO"));
        QVERIFY(c.contains("Curvas!1,0=Trecho"));
        // Row 3 of the Curvas sheet describes the second curve, the polynomial one.
        QVERIFY(c.contains("Curvas!3,6=Polinomial grau 2"));
        QVERIFY(c.contains("Curvas!10,5=Cota"));  // second deviation block at column 5
    }

    // the same through the .xlsx filter, the name typed without extension
    QStringList filtros;
    msg = {};
    const QString semExtensao = QString::fromStdString((pasta / "dados_novos").string());
    test::quandoModal([&](QWidget* w) {
        auto d = qobject_cast<QFileDialog*>(w);
        if (!d) {
            if (auto x = qobject_cast<QDialog*>(w)) x->reject();
            return;
        }
        filtros = d->nameFilters();
        // The signal is emitted by hand, as a user's choice would emit it, so the form reacts to
        // the second filter before the name is filled in.
        d->selectNameFilter(filtros.value(1));
        emit d->filterSelected(filtros.value(1));
        test::preencherArquivo(d, semExtensao);
        responderCaixa(&msg);
    });
    frm->SpeedButton1->click();
    QVERIFY(test::esperar([&] { return msg.vista; }));
    QCOMPARE(filtros, QStringList({"Excel (*.xls)", "Pasta de trabalho Excel (*.xlsx)"}));
    QCOMPARE(msg.text, QString("Arquivo gravado com sucesso!"));
    {
        // The name was typed without an extension, so the file must appear with .xlsx added, which
        // shows the chosen filter decides the format.
        QFile xlsx(semExtensao + ".xlsx");
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        QCOMPARE(xlsx.read(2), QByteArray("PK"));  // a zip package, not the binary format
    }

    // the extrapolation last selected (Manning) to its own sheet
    frm->lstExtrapolacoes->setCurrentRow(1);
    const auto pontos = pasta / "extrapolacao.xls";
    msg = {};
    responderArquivo(QString::fromStdString(pontos.string()), &titulo, &msg);
    frm->boExportarmedida->click();
    QVERIFY(test::esperar([&] { return msg.vista; }));
    // The points export opens its own dialog with its own title.
    QCOMPARE(titulo, QString("Salvar planilha Excel"));
    QCOMPARE(msg.text, QString("Arquivo gravado com sucesso!"));
    c = lerPlanilha(pontos);
    if (!c.isEmpty()) {
        QVERIFY2(c.contains("biff 80"), qPrintable(c));
        QVERIFY(c.contains("!0,1=Código: 57000001"));
        QVERIFY(c.contains("!2,1=Algoritmo usado: Manning"));
        // The coefficient is written with two decimals, so 31.257 becomes 31.26.
        QVERIFY(c.contains("!2,3=k=31.26"));
        // Row 32 holds point 30: its area is 100 + 29.
        QVERIFY(c.contains("!32,3=129.0"));  // area of point 30
    }
    // The screen is hidden without closing it.
    tela->setProperty("recolocando", true);
    tela->hide();
    tela->setProperty("recolocando", false);
}

void TestSummaryStation::measurementListExportsSkippingForcedPoints() {
    // the forced point rows of segment 2 are in the table now
    auto lista = TMedicoesEstacao::instance();
    const auto arquivo = dir.path() / "medicoes.xls";
    bool habilitado = false;
    test::quandoModal([&](QWidget* w) {
        // The list opens as a modal window. The handler records whether its export button is
        // enabled, arms the save dialog, clicks export, and then rejects the list on the next
        // event-loop pass so mostrar can return.
        auto l = qobject_cast<TMedicoesEstacao*>(w);
        if (!l) return;
        habilitado = l->boExportarmedida->isEnabled();
        responderArquivo(QString::fromStdString(arquivo.string()), nullptr, nullptr);
        l->boExportarmedida->click();
        QTimer::singleShot(0, l, [l] { l->reject(); });
    });
    lista->mostrar(idEstacao, QStringLiteral("57000001"));
    QVERIFY(habilitado);
    QVERIFY(std::filesystem::exists(arquivo));
    QString c = lerPlanilha(arquivo);
    if (!c.isEmpty()) {
        // This sheet reports BIFF version 50, unlike the summary's workbooks, so it comes from a
        // different writer.
        QVERIFY2(c.contains("biff 50"), qPrintable(c));
        QVERIFY(c.contains("Sheet1!1,1=Número"));
        QVERIFY(c.contains("Sheet1!15,1=14.0"));  // the last measurement, row 15
        QVERIFY(!c.contains("Sheet1!16,"));       // forced points left out
        QVERIFY(c.contains("Sheet1!5,6=\n"));    // measurement 4 has no date: an empty text
    }
}

void TestSummaryStation::restartEmptiesTheSummary() {
    // With RefazerConsulta set, IniciarAnalise must empty the lists, the summary entries, the
    // hidden tree, the extrapolation grid and its swatch.
    analise().RefazerConsulta = true;
    tela->IniciarAnalise();
    QCOMPARE(frm->lstCurvas->count(), 0);
    QCOMPARE(frm->lstExtrapolacoes->count(), 0);
    QVERIFY(frm->resumo().Entradas().empty());
    QCOMPARE(frm->trvParametros->topLevelItemCount(), 0);
    QVERIFY(!frm->boExportarmedida->isEnabled());
    QCOMPARE(frm->grdExtrapolacao->rowCount(), 0);
    QCOMPARE(corDe(frm->shpCorExtrapolacao), QColor(Qt::gray));

    // a new fit lists only itself, not the curves of the former analysis
    tela->Seleodeparmetros1Click();
    QCOMPARE(frm->lstCurvas->count(), 1);
    // Curve numbering starts again at 1 after the restart.
    QCOMPARE(frm->resumo().Curvas().front()->Numero, 1);
}

void TestSummaryStation::extrapolationOfSegmentWithoutEntryClosesTheAnalysis() {
    // A fresh extrapolation of segment 1 supplies an index; the failure below comes from the
    // segment number passed with it.
    const int q = extrapolation::ExtrapolarLogaritmica(analise(), 1, 650, 0x00FFFF);
    test::Mensagem msg;
    // The answer is armed before the call, because the error box opens during it.
    test::responderMensagem(&msg, QMessageBox::Ok);
    // Segment 3 has no curve entry, so the call fails: it shows an error box, leaves no
    // extrapolation entry, and closes the analysis.
    QVERIFY(!frm->MontaDadosExtrapolacao(3, q));
    QVERIFY(msg.vista);
    QCOMPARE(msg.caption, QString("Erro"));
    QCOMPARE(msg.text, QString("Problema ao gerar dados de extrapolação"));
    QCOMPARE(frm->lstExtrapolacoes->count(), 0);
    QVERIFY(!tela->analiseAberta());
}

QTEST_MAIN(TestSummaryStation)
#include "test_summary_station.moc"

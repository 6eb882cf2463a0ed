// Readable screens under a comma locale: typed numbers take the comma only,
// numbers shown use it, the legend's exponents read at the legend's size,
// columns hold whole codes and dates; Escape, the colour swatch, the keys of
// the measurement navigation, F1, the data folder chooser and where the
// configuration file is looked for.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QMessageBox>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeWidget>
#include <QtTest>

#include "db/demo.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TDigitarMedicao.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/Ajuda.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Aplicacao.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/EscolherDiretorio.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// The point size a text fragment is drawn at: a superscript at two thirds.
double tamanhoDesenhado(const QTextFragment& f) {
    const auto fmt = f.charFormat();
    double pt = fmt.font().pointSizeF();
    // A superscript counts at two thirds of its point size, so a 12 pt exponent counts as 8 pt. An
    // exponent therefore only matches 12 pt text if its own point size is about 18.
    if (fmt.verticalAlignment() == QTextCharFormat::AlignSuperScript) pt = pt * 2 / 3;
    return pt;
}

// The smallest and largest drawn sizes of a legend line.
std::pair<double, double> tamanhosLegenda(const QString& html, bool expoente) {
    QTextDocument doc;
    // The html is passed through ParamTreeView::renderable before parsing, so the sizes measured
    // are those of the form the tree draws, not of the raw html.
    doc.setHtml(ParamTreeView::renderable(html));
    // menor starts at 1e9 and maior at 0, so the first matching fragment sets both. If nothing
    // matches, the result stays {1e9, 0}, which is why the caller checks that maiorExp is above
    // zero.
    double menor = 1e9, maior = 0;
    for (auto b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const auto f = it.fragment();
            // Whitespace-only fragments are skipped so the spacing between terms cannot pull the
            // smallest size down.
            if (f.text().trimmed().isEmpty()) continue;
            const bool sup = f.charFormat().verticalAlignment() == QTextCharFormat::AlignSuperScript;
            // Only fragments of the requested kind are counted: expoente true keeps superscripts,
            // false keeps everything else.
            if (sup != expoente) continue;
            menor = std::min(menor, tamanhoDesenhado(f));
            maior = std::max(maior, tamanhoDesenhado(f));
        }
    return {menor, maior};
}

// Pixel width of texto in w's current font, used as the least width a column must reach.
int largura(const QWidget* w, const QString& texto) { return w->fontMetrics().horizontalAdvance(texto); }

} // namespace

// Qt Test runs the private slots in declaration order on one shared state. initTestCase opens the
// demo station's analysis once, and later slots see what earlier ones left, such as the two
// segments fitted in numbersOnScreenUseTheComma.
class TestReadableScreens : public QObject {
    Q_OBJECT
    test::TempDir dir;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;
    int64_t idDemo = 0;

    // The window is activated and waited on before setFocus, since focus requests on an inactive
    // window may not take. The final check also accepts focus landing on a child of alvo.
    void focar(QWidget* alvo) {
        alvo->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(alvo->window()));
        alvo->setFocus();
        QTRY_VERIFY(alvo->hasFocus() || alvo->isAncestorOf(QApplication::focusWidget()));
    }

private slots:
    void initTestCase() {
        // The Portuguese (Brazil) default locale makes the comma the decimal separator for
        // everything the screens format or parse here.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        idDemo = test::demoComDoisTrechos(dir);
        test::guardaModais(120000);
        w = test::janelaDasFiguras();
        // The demo station is found by its code and clicked to open its analysis; tela is then the
        // TTelaMedicao instance every later slot works on.
        auto item = test::itemEstacao(db::DemoLaw::codigo);
        QVERIFY(item);
        test::clicarItemEstacao(item);
        tela = TTelaMedicao::instance();
        QVERIFY(tela->analiseAberta());
    }

    void typedNumbersTakeTheCommaOnly() {
        struct Caso {
            const char* texto;
            std::optional<double> valor;
        } casos[] = {{"1,5", 1.5}, {"1.500", {}}, {"1.5", {}}, {" 1500 ", 1500.0}, {"1.500,0", {}}};
        for (const auto& c : casos) QCOMPARE(parseUiNumber(c.texto), c.valor);

        // the number box says why "1.500" is refused and keeps the dialog open
        TfrmDigitarNumero d;
        d.preparar("Vazão", 2, 0);
        d.edtNumero->setText("1.500");
        test::Mensagem m;
        // The reply is armed before the click so the modal message box is answered and its text
        // captured in m.
        test::responderMensagem(&m, QMessageBox::Ok);
        d.findChild<QPushButton*>("bo_Ok")->click();
        QVERIFY(m.vista);
        QCOMPARE(m.text, QString("Use vírgula como separador decimal."));
        QVERIFY(!d.confirmado);
        // After the refusal the same dialog is still usable and accepts "1,5" as 1.5.
        d.edtNumero->setText("1,5");
        d.findChild<QPushButton*>("bo_Ok")->click();
        QVERIFY(d.confirmado);
        QCOMPARE(d.valor, 1.5);
    }

    // "1.500" typed as a discharge was stored as 1.5: now it is refused and
    // nothing is stored
    void measurementDialogRefusesAPointUnderAComma() {
        const size_t antes = app().dm.qu_medida1(idDemo).size();
        test::Mensagem m;
        test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
            test::quandoDialogo<TDigitarMedicao>([&](TDigitarMedicao* d) {
                const std::pair<QLineEdit*, const char*> campos[] = {
                    {d->EditNumero, "900"}, {d->EditData, "01/02/2003"}, {d->EditCota, "480"},
                    {d->EditVazao, "1.500"}, {d->EditArea, "300,5"}, {d->EditVelocidade, "2,1"}};
                for (auto [e, t] : campos) {
                    // Each field is first set to a space, so every field goes through a change of
                    // text even if it already held that value.
                    e->setText(" ");
                    e->setText(t);
                }
                test::responderMensagem(&m, QMessageBox::Ok);
                d->bo_Ok->click();
                // reject closes the entry dialog whether or not OK closed it, letting the handler
                // return; the list dialog is closed the same way.
                d->reject();
            });
            l->bo_InserirMedida->click();
            l->reject();
        });
        // Both handlers are registered before mostrar opens the list. The inner one runs when
        // bo_InserirMedida opens the entry dialog.
        TMedicoesEstacao::instance()->mostrar(idDemo, "x");
        QVERIFY(m.vista);
        QCOMPARE(m.text, QString("Use vírgula como separador decimal (campo \"Vazão\", digitado \"1.500\")."));
        // The count from qu_medida1 must equal the one read at the start, so the refused discharge
        // added no row.
        QCOMPARE(app().dm.qu_medida1(idDemo).size(), antes);
    }

    void escapeCancelsTheCriteriaEvenWithDefaults() {
        const int antes = tela->analise().NumTrechos();
        bool aceitoAoAbrir = false;
        int vermelhos = 0;
        // The hook records d.Aceito before exec, then grabs the tree and presses Escape once the
        // dialog is modal.
        tela->executarCriterios = [&](TfrmParmsCurva& d) {
            aceitoAoAbrir = d.Aceito;  // segment defaults: colour and algorithm chosen
            test::quandoModal([&](QWidget* m) {
                // the colour link is a swatch of the default colour (red)
                vermelhos = test::contarPixels(d.trvCurva->grab().toImage(), QColor(255, 0, 0));
                QTest::keyClick(m, Qt::Key_Escape);
            });
            d.exec();
            // Returning d.Aceito after Escape hands the cancellation to the screen. The segment
            // count must stay at antes even though the dialog opened already accepted.
            return d.Aceito;
        };
        tela->Seleodeparmetros1Click();
        QVERIFY(aceitoAoAbrir);
        QCOMPARE(tela->analise().NumTrechos(), antes);
        // More than 150 pure red pixels in the grabbed tree count as a drawn swatch; the count is
        // printed on failure.
        QVERIFY2(vermelhos > 150, qPrintable(QString::number(vermelhos)));
    }

    void numbersOnScreenUseTheComma() {
        auto& a = tela->analise();
        std::vector<double> cotas;
        for (const auto& m : a.Medidas) cotas.push_back(m.Cota);
        std::sort(cotas.begin(), cotas.end());
        // Both fits span the lowest to the highest measured stage, taken from the sorted cotas.
        test::ajustarTrecho(tela, cotas.front(), cotas.back());  // power law, segment 1
        test::ajustarTrecho(tela, cotas.front(), cotas.back());  // polynomial, segment 2
        QCOMPARE(a.NumTrechos(), 2);
        // Moving to the middle measurement, the deviation list must show one row for each of the
        // two segments.
        tela->irParaMedida(a.Medidas.size() / 2);
        QCOMPARE(tela->lstDesvios->topLevelItemCount(), 2);
        for (int r = 0; r < 2; ++r)
            for (int c = 1; c < 4; ++c) {
                const QString t = tela->lstDesvios->topLevelItem(r)->text(c);
                QVERIFY2(t.contains(',') && !t.contains('.'), qPrintable(t));
            }
        QVERIFY2(tela->lbPercentual->text().contains(','), qPrintable(tela->lbPercentual->text()));
        QVERIFY(tela->lbPercentual->text().endsWith('%'));

        // the polynomial's legend: no coefficient written as zero, comma decimals
        const QString poli = ParamTreeView::html(tela->trvLegenda->topLevelItem(2));
        // "0,00000" would be a coefficient rounded away to zero; any point would be a decimal left
        // unlocalised.
        QVERIFY2(!poli.contains("0,00000") && !poli.contains('.'), qPrintable(poli));
        // the exponents read at the legend's size on both lines
        for (int i : {1, 2}) {
            const QString html = ParamTreeView::html(tela->trvLegenda->topLevelItem(i));
            auto [menorTexto, maiorTexto] = tamanhosLegenda(html, false);
            auto [menorExp, maiorExp] = tamanhosLegenda(html, true);
            QVERIFY2(maiorExp > 0, qPrintable(html));
            // The smallest exponent, at its drawn size, must reach 95% of the largest text. With 9
            // pt text an exponent must draw at 8.55 pt or more, so its point size must be at least
            // 12.825.
            QVERIFY2(menorExp >= 0.95 * maiorTexto, qPrintable(QString("%1 < %2").arg(menorExp).arg(maiorTexto)));
        }
    }

    void columnsHoldWholeCodesAndDates() {
        // the summary's deviation grid: a full date
        auto resumo = TfrmDadosEstacao::instance();
        QVERIFY(resumo);
        // The summary tab is shown so its grid has real widths before measuring; index 0 is
        // restored afterwards so later slots start on the first page.
        tela->pagTelaMedicao->setCurrentWidget(tela->tabDadosGerais);
        resumo->lstCurvas->setCurrentRow(0);
        resumo->pagCurva->setCurrentWidget(resumo->tabDesvios);
        QVERIFY(resumo->grdDesvios->rowCount() > 0);
        // Column 1 must fit a full dd/mm/yyyy date in the grid's own font.
        QVERIFY(resumo->grdDesvios->columnWidth(1) >= largura(resumo->grdDesvios, "08/09/1998"));
        tela->pagTelaMedicao->setCurrentIndex(0);

        // the station picker: an 8-digit code with its icon
        auto lista = TSelecionarEstacao::instance();
        lista->reabrir();
        auto l = lista->lstEstacao;
        QVERIFY(l->topLevelItemCount() > 0);
        // Column 0 must fit an eight-digit code plus the icon width plus 8 pixels.
        QVERIFY2(l->columnWidth(0) >= largura(l, "58110002") + l->iconSize().width() + 8,
                 qPrintable(QString::number(l->columnWidth(0))));
    }

    void keysStepThroughTheMeasurements() {
        const size_t n = tela->analise().Medidas.size();
        QVERIFY(n > 3);
        tela->irParaMedida(0);
        focar(tela->lstDesvios);
        // Keys go to whichever widget holds focus, so they reach the child that actually has it.
        auto tecla = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        struct Passo {
            Qt::Key tecla;
            size_t pos;
        } passos[] = {{Qt::Key_PageUp, 0},   {Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 2},
                      {Qt::Key_End, n - 1},  {Qt::Key_PageDown, n - 1}, {Qt::Key_PageUp, n - 2},
                      {Qt::Key_Home, 0}};
        for (const auto& p : passos) {
            tecla(p.tecla);
            QCOMPARE(tela->posicao(), std::optional<size_t>(p.pos));
        }
        // the summary page keeps the keys for its grids
        tela->pagTelaMedicao->setCurrentWidget(tela->tabDadosGerais);
        auto grade = TfrmDadosEstacao::instance()->grdMedidas;
        focar(grade);
        tecla(Qt::Key_End);
        tecla(Qt::Key_PageUp);
        // End and PageUp land on the grid, not the navigation, so the position stays at 0, where
        // Home left it.
        QCOMPARE(tela->posicao(), std::optional<size_t>(0));
        tela->pagTelaMedicao->setCurrentIndex(0);
        // on the chart the arrows step too
        focar(tela->grafico);
        // Starting from 0, two Right presses reach 2 and one Left returns to 1.
        tecla(Qt::Key_Right);
        tecla(Qt::Key_Right);
        QCOMPARE(tela->posicao(), std::optional<size_t>(2));
        tecla(Qt::Key_Left);
        QCOMPARE(tela->posicao(), std::optional<size_t>(1));
    }

    void f1OpensTheHelpWithTheWorkflow() {
        // Focus goes to the central widget, or to the window itself if there is none, so F1 is
        // delivered inside the main window.
        focar(w->centralWidget() ? w->centralWidget() : w);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        TAjuda* ajuda = nullptr;
        // QTRY_VERIFY retries until a TAjuda child exists and is visible.
        QTRY_VERIFY((ajuda = w->findChild<TAjuda*>()) && ajuda->isVisible());
        const QString t = ajuda->txtAjuda->toPlainText();
        // the workflow in order: data in, fit, extrapolate, table, outputs
        int antes = -1;
        for (const char* passo : {"Dados de entrada", "Ajuste da curva", "Extrapolação", "Tabela", "Saídas"}) {
            const int i = t.indexOf(QString::fromUtf8(passo));
            // antes starts at -1 and each heading must come after the previous one. A missing
            // heading gives -1, which is not greater, so it fails too.
            QVERIFY2(i > antes, passo);
            antes = i;
        }
        QVERIFY(t.contains("Use vírgula como separador decimal"));
        ajuda->close();
    }

    void dataFolderChooserAcceptsAnyFolderWhenTheStoredOneIsGone() {
        test::TempDir outra;
        // The chooser's answer is prepared as outra's path before escolherDiretorio is given a
        // folder that does not exist.
        test::escolherArquivo(outra.path());
        auto escolhida = escolherDiretorio(nullptr, "/nao/existe/mais/dados");
        QVERIFY(escolhida);
        // Canonical paths are compared, so symlinks or trailing separators in the temporary path
        // do not matter.
        QCOMPARE(QDir(*escolhida).canonicalPath(),
                 QDir(QString::fromStdString(outra.path().string())).canonicalPath());
    }

    void configurationFileIsLookedForBesideTheProgram() {
        const QString antes = app().configFile;
        test::TempDir pasta;
        const QString cwd = QDir::currentPath();
        // The working directory is moved to an empty temporary folder, so a lookup relative to it
        // would land there.
        QDir::setCurrent(QString::fromStdString(pasta.path().string()));
        // a program started through PATH has a bare name in argv[0]
        QVERIFY(configurarInicio({"analyst"}, false));
        QDir::setCurrent(cwd);
        const QFileInfo ini(app().configFile);
        // configFile is restored before the assertions, so a failing check cannot leave it changed
        // for the rest of the run.
        app().configFile = antes;
        QVERIFY2(ini.absolutePath() != QDir(QString::fromStdString(pasta.path().string())).absolutePath(),
                 qPrintable(ini.absoluteFilePath()));
        // The configuration file's base name must match the running executable's.
        QCOMPARE(ini.completeBaseName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestReadableScreens)
#include "test_readable_screens.moc"

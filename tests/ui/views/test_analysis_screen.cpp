// The measurement analysis screen end to end on a small database: a station
// picked in the list, segments fitted through the criteria dialog, legend,
// deviation list, exclusion and restart commands, view commands and the
// screen of a station without measurements.
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QLabel>
#include <QTableWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QDate>
#include <QPrinter>
#include <QProcess>
#include <QtTest>
#include <cmath>

#include "fitting/analise.h"
#include "fitting/criterios.h"
#include "fitting/formato.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TCriterioExclusao.h"
#include "ui/fitting/TfrmDefaultCurvas.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// These are the codes of the two stations initTestCase stores: one with 14 measurements and one
// with none.
constexpr int64_t kCodigo = 56000001;
constexpr int64_t kCodigoVazio = 56000002;

// Only visible top-level menus count, in order. Hidden merged menus drop out, which is how the
// slots see a page's menus come and go.
QStringList textosMenu(QMenuBar* b) {
    QStringList out;
    for (QAction* a : b->actions())
        if (a->isVisible()) out << a->text();
    return out;
}

// Menu item by its path of captions inside the main window's menu bar.
QAction* acao(QMenuBar* b, const QStringList& caminho) {
    QList<QAction*> nivel = b->actions();
    QAction* achado = nullptr;
    for (const QString& c : caminho) {
        achado = nullptr;
        for (QAction* a : nivel)
            if (a->text() == c && (a->isVisible() || a->menu())) {
                achado = a;
                break;
            }
        // A caption missing at its level makes the whole path null, which the slots use to check
        // that an entry is absent.
        if (!achado) return nullptr;
        // A leaf action leaves nivel unchanged, so any further caption is looked up at the same
        // level.
        if (achado->menu()) nivel = achado->menu()->actions();
    }
    return achado;
}

// Reads cell (r, c) of a top-level row; row r must exist.
QString linha(QTreeWidget* l, int r, int c) { return l->topLevelItem(r)->text(c); }

} // namespace

// Qt Test runs the private slots in declaration order on one shared database and screen. Each slot
// starts from the state the previous one left: fitted segments, exclusion criteria and the saved
// flag carry over.
class TestAnalysisScreen : public QObject {
    Q_OBJECT
    test::TempDir dir;
    int64_t idEstacao = 0;
    int64_t idVazia = 0;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;

    void clicarEstacao(int64_t codigo) {
        QTreeWidgetItem* it = test::itemEstacao(codigo);
        if (!it) QFAIL("station not in the list");
        test::clicarItemEstacao(it);
    }

    // Runs "Seleção de critérios" answering the dialog with `preencher`.
    void ajustar(const std::function<void(TfrmParmsCurva&)>& preencher) {
        // Installed before the menu command so the screen's criteria dialog is answered here. OK
        // is pressed after preencher has run, and the callback returns d.Aceito.
        tela->executarCriterios = [preencher](TfrmParmsCurva& d) {
            preencher(d);
            d.bo_OkClick();
            return d.Aceito;
        };
        acao(w->menuBar(), {"&Curva Tarvo", "&Ajuste automático", "Seleção de critérios"})->trigger();
    }

    // Exact comparison works because the stages are whole numbers 80 + 30·i. It gives the first
    // position, or nothing when the stage is not, or is no longer, among the measurements.
    std::optional<size_t> posicaoDaCota(double cota) {
        const auto& m = tela->analise().Medidas;
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i].Cota == cota) return i;
        return std::nullopt;
    }

private slots:
    void initTestCase();
    void pickingAStationOpensItsAnalysis();
    void fittingRunWithStageBoundAndMandatoryPoint();
    void secondSegmentAndPolynomialLegend();
    void printedPageCarriesTheTitleBlock();
    void segmentWithOnePointIsDroppedAlone();
    void excludingPointsAsksAndRestarts();
    void viewCommandsZoomStackAndAuxiliaryAxes();
    void clickOnTheChartPicksAMeasurement();
    void defaultsWindowOpensFromTheMenu();
    void exclusionGridKeepsEachTypeWithItsRow();
    void stationWithoutMeasurementsClosesTheScreen();
};

void TestAnalysisScreen::initTestCase() {
    test::abrirDados(dir);
    // River 77 is stored with the station, so the title and the printed page below carry both
    // names.
    idEstacao = test::novaEstacao(kCodigo, "PONTE VELHA", db::Rio{77, "RIO DAS PEDRAS"});
    // a power law with a small wobble, stages 80 .. 470 cm
    for (const auto& m : test::medidasPotencia(idEstacao)) app().dm.insertMedida(m);
    // This station has no measurements; the last slot uses it to check that the screen closes.
    idVazia = test::novaEstacao(kCodigoVazio, "SEM DADOS");
    // defaults of segment 1: red power law with h0 = 0
    app().dm.insertCurvaDefault({1, 255, 1, 0});

    w = TInicial::instance();
    tela = TTelaMedicao::instance();
    // The station list is reopened after the stations were stored, so that itemEstacao can find
    // their rows.
    TSelecionarEstacao::instance()->reabrir();
    // One guard covers the whole run: a modal still open 60 s from here is closed, so the run
    // fails instead of hanging.
    test::guardaModais(60000);
}

void TestAnalysisScreen::pickingAStationOpensItsAnalysis() {
    clicarEstacao(kCodigo);
    // The station click puts the analysis screen into the main window's panel.
    QCOMPARE(w->Panel1->tela(), static_cast<QWidget*>(tela));
    QVERIFY(tela->analiseAberta());
    // menus merged after "&Arquivo"
    QCOMPARE(textosMenu(w->menuBar()),
             QStringList({"&Arquivo", "&Curva Tarvo", "&Extrapolação", "&Opções"}));
    // The title is the padded code, description and river, with a colon after "Estação".
    QCOMPARE(tela->windowTitle(), QString("Estação 56000001        PONTE VELHA  (RIO DAS PEDRAS)")
                                      .replace("Estação ", "Estação: "));
    // There are five pages; index 2 is the station data page, which merges no menus.
    QCOMPARE(tela->pagTelaMedicao->count(), 5);
    QStringList paginas;
    for (int i = 0; i < 5; ++i) paginas << tela->pagTelaMedicao->tabText(i);
    QCOMPARE(paginas, QStringList({"Medicoes da estacao", "Secao transversal",
                                   "Dados gerais da estacao", "Analisar dados", "Resíduos"}));
    // each page merges its own menus: none for the station data page
    tela->pagTelaMedicao->setCurrentIndex(2);
    QCOMPARE(textosMenu(w->menuBar()), QStringList({"&Arquivo"}));
    tela->pagTelaMedicao->setCurrentIndex(0);
    QCOMPARE(textosMenu(w->menuBar()),
             QStringList({"&Arquivo", "&Curva Tarvo", "&Extrapolação", "&Opções"}));

    // the measurements and the axes through the origin; the marker last, on the first one
    const auto& itens = tela->grafico->model().items();
    int marcas = 0;
    for (const auto& it : itens)
        if (it.kind == views::ItemKind::Mark && !it.marker) ++marcas;
    QCOMPARE(marcas, 14);
    // The marker is the last item, so it is drawn on top, on measurement 0 at the lowest stage, 80
    // cm.
    QVERIFY(itens.back().marker);
    QCOMPARE(itens.back().x, tela->analise().Medidas[0].Vazao);
    // One auxiliary axis pair exists from the start, the "X = 0, Y = 0" entry checked at the end
    // of this slot.
    QCOMPARE(tela->grafico->model().auxiliaryAxisCount(), 1);
    QCOMPARE(tela->lbCota->text(), QString("80.00"));
    QCOMPARE(tela->lbNumero->text(), QString("1"));
    // At the first measurement, "first" is off and "last" is on.
    QVERIFY(!tela->btPrimeiraMedicao->isEnabled());
    QVERIFY(tela->btUltimaMedicao->isEnabled());

    // With no segment yet, the deviation list holds one placeholder row.
    QCOMPARE(tela->lstDesvios->topLevelItemCount(), 1);
    QCOMPARE(linha(tela->lstDesvios, 0, 0), QString("Sem curvas tracadas"));
    QCOMPARE(ParamTreeView::html(tela->trvLegenda->topLevelItem(0)),
             QString("<font face=\"Arial\" size = \"8\"><b>56000001 PONTE VELHA</b></font>"));

    // commands of later work are present and disabled
    auto mb = w->menuBar();
    // These entries exist but stay disabled while no segment is fitted.
    for (QStringList p : {QStringList{"&Curva Tarvo", "Ajuste &manual", "Fixando h0"},
                          QStringList{"&Curva Tarvo", "Ajuste &manual", "Fixando os três parâmetros"},
                          QStringList{"&Extrapolação", "&Logarítmica"},
                          QStringList{"&Extrapolação", "&Stevens"},
                          QStringList{"&Extrapolação", "&Manning"}}) {
        auto a = acao(mb, p);
        QVERIFY2(a, qPrintable(p.join(" > ")));
        QVERIFY2(!a->isEnabled(), qPrintable(p.join(" > ")));
    }
    for (QStringList p : {QStringList{"&Curva Tarvo", "&Excluir pontos (somente dos cálculos)"},
                          QStringList{"&Curva Tarvo", "&Inicializar ajuste"},
                          QStringList{"&Curva Tarvo", "Copiar figura"},
                          QStringList{"&Opções", "&Grades", "Linhas &sólidas"},
                          QStringList{"&Opções", "&Grades", "Linhas &tracejadas"},
                          QStringList{"&Opções", "&Grades", "&Pontos"},
                          QStringList{"&Opções", "&Grades", "&Sem linhas"},
                          QStringList{"&Opções", "&Zoom", "Zoom &In"},
                          QStringList{"&Opções", "&Eixos", "Cota", "&Decimal"},
                          QStringList{"&Opções", "&Eixos", "Vazão", "&Logarítmico"},
                          QStringList{"&Opções", "&Eixos", "Traçar auxiliares", "Criar novo eixo"},
                          QStringList{"&Opções", "Gráfico", "Pan"},
                          QStringList{"&Opções", "Gráfico", "Cor de fundo"},
                          QStringList{"&Opções", "Padrões", "Default de cores e algoritmos para curvas"}}) {
        auto a = acao(mb, p);
        QVERIFY2(a && a->isEnabled(), qPrintable(p.join(" > ")));
    }
    // Zoom Out needs a level on the zoom stack, and the stack is empty at the start.
    QVERIFY(!acao(mb, {"&Opções", "&Zoom", "Zoom &Out"})->isEnabled());
    QCOMPARE(acao(mb, {"&Opções", "&Eixos", "Traçar auxiliares", "X = 0, Y = 0"}) != nullptr, true);
}

void TestAnalysisScreen::fittingRunWithStageBoundAndMandatoryPoint() {
    // The mandatory point is at stage 500 with flow 61.5 and weight 3; the weight is how many
    // copies enter the segment.
    const fitting::PontoObrigatorio obr{500, 61.5, 3};
    ajustar([&](TfrmParmsCurva& d) {
        // Aceito is already true on opening because segment 1 has stored defaults; segment 2 below
        // starts without them.
        QVERIFY(d.Aceito);  // the defaults of segment 1 are in
        d.pedirNumero = [](const QString& c, int, double) {
            // The stage prompt gets 150; any other number prompt gets 0.
            return std::optional<double>(c == "Cota (cm)" ? 150 : 0);
        };
        d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cota_inicio"), "cota_inicio");
        d.pedirPonto = [&](const PontoObrigatorio&) {
            return std::optional<PontoObrigatorio>(PontoObrigatorio{obr.Cota, obr.Vazao, obr.Peso});
        };
        d.trvCurvaParamClick(test::noComHref(d.trvCurva, "ponto_obr"), "ponto_obr");
    });
    auto& a = tela->analise();
    QCOMPARE(a.NumTrechos(), 1);
    const auto& t = a.Trecho(1);
    // stages 170 .. 470 (11 measurements) and the point three times
    QCOMPARE(t.NumPontos(), 11 + 3);
    int obrigatorios = 0;
    for (const auto& p : t.Pontos)
        if (p.Ponto_obrigatorio == 1) {
            ++obrigatorios;
            QCOMPARE(p.Cota, obr.Cota);
            QCOMPARE(p.Vazao, obr.Vazao);
        }
    QCOMPARE(obrigatorios, 3);
    // Colour 255 comes from the defaults; the legend writes it as FF0000.
    QCOMPARE(t.Cor, 255u);
    QVERIFY(a.AjusteFeito);

    // legend: the exact markup of the power law
    QString c = "FF0000";
    // The power-law markup shows A to 4 decimals. H0 ≥ 0 is written as "- |H0|" to 2 decimals,
    // otherwise as "+ |H0|". N is a superscript in the size-12 font.
    QString esperado = "<font face=\"Arial\" size = \"8\" color=\"#" + c + "\">  Q = " +
                       QString::number(t.A, 'f', 4) + " * ( h " + (t.H0 >= 0 ? "- " : "+ ") +
                       QString::number(std::fabs(t.H0), 'f', 2) +
                       ")</font><font face=\"Arial\" size = \"12\" color=\"#" + c + "\"><sup>" +
                       QString::number(t.N, 'f', 4) + "</sup></font>";
    // Row 0 is the station heading and row 1 is the segment.
    QCOMPARE(tela->trvLegenda->topLevelItemCount(), 2);
    QCOMPARE(ParamTreeView::html(tela->trvLegenda->topLevelItem(1)), esperado);

    // chart: the three copies as diamonds, the 102-point curve, marker on the first measurement
    const auto& itens = tela->grafico->model().items();
    int diamantes = 0, linhas = 0;
    for (const auto& it : itens) {
        if (it.kind == views::ItemKind::Mark && it.mark == views::MarkDiamond && it.color == 255) ++diamantes;
        if (it.kind == views::ItemKind::DrawTo && it.color == 255) ++linhas;
    }
    QCOMPARE(diamantes, 3);
    // 101 line pieces join the curve's 102 points, and the 3 diamonds are the copies of the
    // mandatory point.
    QCOMPARE(linhas, 101);
    QVERIFY(itens.back().marker);
    QCOMPARE(tela->posicao(), std::optional<size_t>(0));

    // deviation list: outside the segment, then inside it
    QCOMPARE(linha(tela->lstDesvios, 0, 0), QString("Ponto nao selecionado em trechos"));
    // Stage 260 = 80 + 30·6 lies inside 170 … 470.
    auto pos = posicaoDaCota(260);
    QVERIFY(pos);
    tela->irParaMedida(*pos);
    QCOMPARE(tela->lstDesvios->topLevelItemCount(), 1);
    const auto& m = a.Medidas[*pos];
    // Desvio takes the 1-based segment number and the measured stage and flow.
    double d = a.Desvio(1, m.Cota, m.Vazao);
    QCOMPARE(linha(tela->lstDesvios, 0, 0), QString("1"));
    QCOMPARE(linha(tela->lstDesvios, 0, 1), QString::number(m.Vazao, 'f', 2));
    QCOMPARE(linha(tela->lstDesvios, 0, 2), QString::number(fitting::VazaoCalculada(t, m.Cota), 'f', 2));
    QCOMPARE(linha(tela->lstDesvios, 0, 3), QString::fromStdString(fitting::Analise::TextoDesvio(d)));
    QCOMPARE(tela->lbPercentual->text(), QString::fromStdString(a.DesviosTexto[*pos]));

    // a fitted segment enables the extrapolation commands that are connected
    auto mb = w->menuBar();
    // The hooks are saved here and restored at the end so later slots see the screen's own hooks.
    // Empty lambdas are set only where no hook is connected, so these commands count as connected.
    auto ganchosAntes = tela->ganchos;
    if (!tela->ganchos.ExtrapLog) tela->ganchos.ExtrapLog = [] {};
    if (!tela->ganchos.ExtrapStevens) tela->ganchos.ExtrapStevens = [] {};
    tela->atualizarComandos();
    QVERIFY(acao(mb, {"&Extrapolação", "&Logarítmica"})->isEnabled());
    QVERIFY(!acao(mb, {"&Extrapolação", "&Stevens"})->isEnabled());  // no cross-section
    // This opens the extrapolation popup, whose entries follow the same rules; it is hidden again
    // before the hooks are restored.
    tela->sbtExtrapolacaoClick();
    QVERIFY(tela->mnuLog->isEnabled());
    QVERIFY(!tela->mnuStevens->isEnabled());
    QVERIFY(!tela->mnuManning->isEnabled());
    tela->popExtrapolacao->hide();
    tela->ganchos = ganchosAntes;
    tela->atualizarComandos();

    // the same request straight to the engine gives the same parameters
    fitting::Analise ref(app().dm);
    ref.IniciarAnalise(idEstacao);
    fitting::PedidoTrecho p;
    // The bound comes with its text, which goes into Criterios and is compared too.
    p.Limites.push_back({fitting::FragmentoCotaInicio(150), "iniciando na cota 150"});
    p.PontosObrigatorios.push_back(obr);
    p.Cor = 255;
    p.Algoritmo = 1;
    p.Parm = 0;
    auto r = ref.AdicionarTrecho(p);
    QVERIFY(r.Adicionado);
    QCOMPARE(ref.Trecho(1).A, t.A);
    QCOMPARE(ref.Trecho(1).N, t.N);
    QCOMPARE(ref.Trecho(1).H0, t.H0);
    QCOMPARE(ref.Trecho(1).R, t.R);
    QCOMPARE(ref.Trecho(1).Criterios, t.Criterios);
    // Clears the reference analysis's mandatory points of segment 1; a later slot expects no
    // medida row with ponto_obrigatorio = 3.
    ref.RemoverPontosObrigatorios(1);
}

void TestAnalysisScreen::secondSegmentAndPolynomialLegend() {
    // no defaults for segment 2: colour and a polynomial of degree 2 are chosen
    ajustar([](TfrmParmsCurva& d) {
        // Segment 2 has no stored defaults, so the dialog opens not accepted until a colour and an
        // algorithm are set.
        QVERIFY(!d.Aceito);
        d.pedirCor = [](const QColor&) { return std::optional<QColor>(QColor(0, 0x80, 0)); };
        d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cor_curva"), "cor_curva");
        d.pedirNumero = [](const QString&, int, double) { return std::optional<double>(2); };
        // Choosing Polinomial asks for the degree, and pedirNumero answers 2.
        d.trvCurvaParamChanged(test::noComHref(d.trvCurva, "algoritmo"), "algoritmo", "Polinomial");
    });
    auto& a = tela->analise();
    QCOMPARE(a.NumTrechos(), 2);
    const auto& t = a.Trecho(2);
    QCOMPARE(t.Algoritmo, 2);
    QCOMPARE(t.Grau, 2);
    // With no stage bounds, all 14 measurements enter the segment.
    QCOMPARE(t.NumPontos(), 14);

    // 008000 is the green picked above, written in hex.
    QString c = "008000", f8 = "<font face=\"Arial\" size = \"8\" color=\"#" + c;
    QString esperado = f8 + "\">  Q =";
    for (int i = 0; i <= 2; ++i) {
        double ci = t.ParmPoli[static_cast<size_t>(i)];
        // Negative coefficients get "- ", positive ones after the first term get "+ ", and a
        // positive constant gets no sign. Magnitudes are shown to 6 significant digits.
        QString sinal = ci < 0 ? "- " : (i >= 1 ? "+ " : "");
        esperado += f8 + "\"> " + sinal +
                    numeroTela(fitting::FormatarSignificativos(std::fabs(ci), 6)) + " h" +
                    "</font><font face=\"Arial\" size = \"12\" color=\"#" + c + "\"><sup>" +
                    QString::number(i) + "</sup></font>";
    }
    QCOMPARE(ParamTreeView::html(tela->trvLegenda->topLevelItem(2)), esperado);

    // a measurement in both segments has one row per segment, in order
    tela->irParaMedida(*posicaoDaCota(290));
    QCOMPARE(tela->lstDesvios->topLevelItemCount(), 2);
    QCOMPARE(linha(tela->lstDesvios, 0, 0), QString("1"));
    QCOMPARE(linha(tela->lstDesvios, 1, 0), QString("2"));
    // one only in the second
    tela->irParaMedida(*posicaoDaCota(110));
    QCOMPARE(tela->lstDesvios->topLevelItemCount(), 1);
    QCOMPARE(linha(tela->lstDesvios, 0, 0), QString("2"));
}

void TestAnalysisScreen::printedPageCarriesTheTitleBlock() {
    // the menu commands are there, printing under Ctrl+P
    QAction* imprimir = acao(w->menuBar(), {"&Curva Tarvo", "Imprimir..."});
    QVERIFY(imprimir && imprimir->isEnabled());
    QCOMPARE(imprimir->shortcut(), QKeySequence(QKeySequence::Print));
    QVERIFY(acao(w->menuBar(), {"&Curva Tarvo", "Exportar PDF..."}));
    QVERIFY(acao(w->menuBar(), {"&Curva Tarvo", "Salvar figura..."}));

    // the print path, with the printer writing a PDF
    const QString impresso = QString::fromStdString((dir.path() / "impresso.pdf").string());
    {
        // The printer lives in its own scope so the PDF is complete before pdftotext reads it.
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(impresso);
        QVERIFY(tela->imprimirPagina(impressora));
    }
    QProcess texto;
    texto.start("pdftotext", {"-layout", impresso, "-"});
    // If the tool is missing, the slot is skipped rather than failed.
    if (!texto.waitForFinished(60000) || texto.exitCode() != 0) QSKIP("pdftotext (poppler-utils) is not installed");
    const QString pagina = QString::fromUtf8(texto.readAllStandardOutput());
    const auto& a = tela->analise();
    QVERIFY2(pagina.contains(QString("Estação %1 - PONTE VELHA").arg(kCodigo)), qPrintable(pagina));
    QVERIFY(pagina.contains("Rio: RIO DAS PEDRAS"));
    QVERIFY(pagina.contains(QString("Medições: %1").arg(a.Medidas.size())));
    QVERIFY(pagina.contains("Trecho 1: Q = " + QString::number(a.Trecho(1).A, 'f', 4)));
    QVERIFY(pagina.contains("Trecho 2: Q = "));
    // The page carries today's date as dd/MM/yyyy.
    QVERIFY(pagina.contains("Data: " + QDate::currentDate().toString("dd/MM/yyyy")));

    // "Exportar PDF...": the same page, the chart's curves in their colours
    const QString exportado = QString::fromStdString((dir.path() / "exportado.pdf").string());
    QVERIFY(tela->exportarPdf(exportado));
    QProcess ppm;
    // This renders the single page at 60 dpi into the file name followed by "-p.png".
    ppm.start("pdftoppm", {"-png", "-r", "60", "-singlefile", exportado, exportado + "-p"});
    QVERIFY(ppm.waitForFinished(60000) && ppm.exitCode() == 0);
    QImage img(exportado + "-p.png");
    QVERIFY(img.width() > img.height());  // landscape
    int vermelho = 0, verde = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            // Loose colour tests count red pixels for segment 1 and green pixels for segment 2;
            // more than 50 of each means both curves were drawn.
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++vermelho;
            if (c.green() > 90 && c.red() < 70 && c.blue() < 70) ++verde;
        }
    QVERIFY2(vermelho > 50 && verde > 50, qPrintable(QString("%1 %2").arg(vermelho).arg(verde)));
    // a folder that does not exist: refused, nothing left
    const QString ruim = QString::fromStdString((dir.path() / "nao" / "x.pdf").string());
    // Exporting into a folder that does not exist returns false.
    QVERIFY(!tela->exportarPdf(ruim));
}

void TestAnalysisScreen::segmentWithOnePointIsDroppedAlone() {
    // a segment of one measurement, and one whose rows all lie at one stage
    // (a measurement and a mandatory point on it): each goes alone, the
    // earlier segments stay on the chart, in the legend and in the table
    struct Caso {
        double de, ate;
        int peso;
        QString caption;
    } casos[] = {{470, 470, 0, "Atenção"}, {200, 200, 2, "Erro"}};
    auto& a = tela->analise();
    for (const auto& c : casos) {
        // The item count is taken first because a refused segment must leave the chart exactly as
        // it was.
        size_t itensAntes = tela->grafico->model().size();
        test::Mensagem m;
        // The poller is armed before ajustar because the message box opens inside the menu
        // command.
        test::responderMensagem(&m, QMessageBox::Ok);
        ajustar([&](TfrmParmsCurva& d) {
            d.pedirCor = [](const QColor&) { return std::optional<QColor>(QColor(0, 0, 0xFF)); };
            d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cor_curva"), "cor_curva");
            d.pedirNumero = [&](const QString& cap, int, double) {
                if (cap == "Cota (cm)") return std::optional<double>(c.de);
                // Choosing Potencial (QELM) asks for numbers: "H0 inicial (cm)" gets 0, the stage
                // prompt gets the lower bound and any other prompt gets 1.
                return std::optional<double>(cap == "H0 inicial (cm)" ? 0 : 1);
            };
            d.trvCurvaParamChanged(test::noComHref(d.trvCurva, "algoritmo"), "algoritmo", "Potencial (QELM)");
            d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cota_inicio"), "cota_inicio");
            d.pedirNumero = [&](const QString&, int, double) { return std::optional<double>(c.ate); };
            d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cota_fim"), "cota_fim");
            if (c.peso) {
                d.pedirPonto = [&](const PontoObrigatorio&) {
                    // The point has flow 30 and sits at the segment's own stage.
                    return std::optional<PontoObrigatorio>(PontoObrigatorio{c.de, 30, c.peso});
                };
                d.trvCurvaParamClick(test::noComHref(d.trvCurva, "ponto_obr"), "ponto_obr");
            }
        });
        QVERIFY(m.vista);
        QCOMPARE(m.caption, c.caption);
        // Still two segments and three legend rows: the refused segment was dropped and the
        // earlier ones kept.
        QCOMPARE(a.NumTrechos(), 2);
        QCOMPARE(tela->trvLegenda->topLevelItemCount(), 3);
        QCOMPARE(tela->grafico->model().size(), itensAntes);
        QVERIFY(tela->grafico->model().items().back().marker);
        // The medida table is read directly: no row may carry ponto_obrigatorio = 3 after the
        // refusal.
        auto st = app().dm.db().prepare("select count(*) from medida where ponto_obrigatorio = 3");
        QVERIFY(st.step());
        QCOMPARE(st.getInt(0), 0);
    }
}

void TestAnalysisScreen::excludingPointsAsksAndRestarts() {
    auto& a = tela->analise();
    auto excluir = acao(w->menuBar(), {"&Curva Tarvo", "&Excluir pontos (somente dos cálculos)"});
    // This records whether the exclusion dialog was reached; answering "No" to the warning must
    // stop before it.
    bool dialogo = false;
    tela->executarExclusao = [&](TCriterioExclusao& d) {
        dialogo = true;
        d.FormShow();
        // A stage criterion from 140 to 200 takes out the measurements at 140, 170 and 200.
        d.cbDefineCriterio->setCurrentIndex(fitting::ExclCota);
        d.edValor1->setText("140");
        d.edValor2->setText("200");
        QVERIFY(d.Button1Click());
        QCOMPARE(d.numCriterios(), 1);
    };
    test::Mensagem nao;
    test::responderMensagem(&nao, QMessageBox::No);
    // With segments present, the command first warns that the fit will be discarded.
    excluir->trigger();
    QCOMPARE(nao.text, QString("Ajuste atual será descartado. Continua?"));
    QCOMPARE(nao.caption, QString());
    QVERIFY(!dialogo);
    QCOMPARE(a.NumTrechos(), 2);

    // Answering Yes drops the fit and runs the dialog, and the analysis restarts without the
    // excluded stages.
    test::responderMensagem(nullptr, QMessageBox::Yes);
    excluir->trigger();
    QVERIFY(dialogo);
    QCOMPARE(a.NumTrechos(), 0);
    QVERIFY(!a.AjusteFeito);
    // stages 140 and 170 and 200 are left out
    QCOMPARE(a.Medidas.size(), size_t(11));
    QVERIFY(!posicaoDaCota(140) && !posicaoDaCota(170) && !posicaoDaCota(200));
    int marcas = 0;
    for (const auto& it : tela->grafico->model().items())
        if (it.kind == views::ItemKind::Mark && !it.marker) ++marcas;
    QCOMPARE(marcas, 11);
    QCOMPARE(tela->trvLegenda->topLevelItemCount(), 1);
    QCOMPARE(linha(tela->lstDesvios, 0, 0), QString("Sem curvas tracadas"));

    // a new segment leaves the excluded measurements out too
    ajustar([](TfrmParmsCurva&) {});
    QCOMPARE(a.Trecho(1).NumPontos(), 11);

    // restart: an unsaved segment brings the save question instead of the
    // confirmation, and Cancelar changes nothing
    auto inicializar = acao(w->menuBar(), {"&Curva Tarvo", "&Inicializar ajuste"});
    test::Mensagem m;
    // Cancel on the save question leaves the segment in place.
    test::responderMensagem(&m, QMessageBox::Cancel);
    inicializar->trigger();
    QCOMPARE(m.text, QString("Salvar as curvas da estação 56000001 antes de inicializar o ajuste?"));
    QCOMPARE(a.NumTrechos(), 1);
    // saved: No changes nothing, Yes drops the segments and lists every
    // measurement again while the criterion stays defined
    a.MarcarComoSalva();
    test::responderMensagem(&m, QMessageBox::No);
    inicializar->trigger();
    QCOMPARE(m.text, QString("Ajuste atual será descartado. Confirma reinicializar ajuste?"));
    QCOMPARE(a.NumTrechos(), 1);
    test::responderMensagem(nullptr, QMessageBox::Yes);
    inicializar->trigger();
    QCOMPARE(a.NumTrechos(), 0);
    // The restart lists all 14 measurements again while the criterion stays stored.
    QCOMPARE(a.Medidas.size(), size_t(14));
    QCOMPARE(a.CriteriosExclusao.size(), size_t(1));
    QCOMPARE(tela->criterioExclusao()->numCriterios(), 1);

    // the criteria dialog itself: a bad date is refused, delete asks first
    TCriterioExclusao& d = *tela->criterioExclusao();
    d.FormShow();
    // 31/02 is not a real date, so adding is refused with an error box.
    d.edData1->setText("31/02/2001");
    d.edData2->setText("01/03/2001");
    test::Mensagem md;
    test::responderMensagem(&md, QMessageBox::Ok);
    QVERIFY(!d.Button1Click());
    QCOMPARE(md.text, QString("Data inválida!"));
    QCOMPARE(md.caption, QString("Erro"));
    QCOMPARE(d.numCriterios(), 1);
    test::Mensagem mr;
    test::responderMensagem(&mr, QMessageBox::Yes);
    // Button2 removes the selected criterion after asking.
    d.Button2Click();
    QCOMPARE(mr.text, QString("O critério será removido. Continua?"));
    QCOMPARE(d.numCriterios(), 0);
    // The grid keeps one row even with no criteria.
    QCOMPARE(d.grCriterio->rowCount(), 1);
}

void TestAnalysisScreen::viewCommandsZoomStackAndAuxiliaryAxes() {
    auto mb = w->menuBar();
    auto zoomIn = acao(mb, {"&Opções", "&Zoom", "Zoom &In"});
    auto zoomOut = acao(mb, {"&Opções", "&Zoom", "Zoom &Out"});
    // The opening view is kept so the slot can check that zooming out twice returns to it.
    auto vista = tela->grafico->model().view();
    zoomIn->trigger();
    zoomIn->trigger();
    QCOMPARE(tela->grafico->zoomDepth(), 2);
    tela->comandos->GraficoZoomPan(false);
    QVERIFY(zoomOut->isEnabled());
    zoomOut->trigger();
    QCOMPARE(tela->grafico->zoomDepth(), 1);
    zoomOut->trigger();
    QCOMPARE(tela->grafico->zoomDepth(), 0);
    QVERIFY(!zoomOut->isEnabled());
    // After both levels are popped, xHigh is back at its opening value.
    QCOMPARE(tela->grafico->model().view().xHigh, vista.xHigh);

    acao(mb, {"&Opções", "&Eixos", "Vazão", "&Logarítmico"})->trigger();
    QVERIFY(tela->grafico->model().scaleX().logarithmic());
    acao(mb, {"&Opções", "&Grades", "Linhas &sólidas"})->trigger();
    QCOMPARE(tela->grafico->model().gridStyle(), views::GridStyle::Solid);

    // seven more pairs make eight; the ninth is refused
    for (int i = 1; i <= 7; ++i) QVERIFY(tela->comandos->criarEixo(i * 10, i * 20));
    QVERIFY(tela->grafico->model().items().back().marker);
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    // A ninth axis is refused with a warning, and the count stays 8.
    acao(mb, {"&Opções", "&Eixos", "Traçar auxiliares", "Criar novo eixo"})->trigger();
    QCOMPARE(m.text, QString("Gráfico já possui o limite de eixos (8)"));
    QCOMPARE(m.caption, QString("Atenção!"));
    QCOMPARE(tela->grafico->model().auxiliaryAxisCount(), 8);
    QVERIFY(acao(mb, {"&Opções", "&Eixos", "Traçar auxiliares", "X = 70, Y = 140"}));

    // a restart brings the view back to its opening state
    test::responderMensagem(nullptr, QMessageBox::Yes);
    acao(mb, {"&Curva Tarvo", "&Inicializar ajuste"})->trigger();
    QVERIFY(!tela->grafico->model().scaleX().logarithmic());
    QCOMPARE(tela->grafico->model().gridStyle(), views::GridStyle::None);
    QCOMPARE(tela->grafico->model().auxiliaryAxisCount(), 1);
    QVERIFY(!acao(mb, {"&Opções", "&Eixos", "Traçar auxiliares", "X = 70, Y = 140"}));
}

void TestAnalysisScreen::clickOnTheChartPicksAMeasurement() {
    auto& a = tela->analise();
    auto alvo = *posicaoDaCota(350);
    const auto& m = a.Medidas[alvo];
    // The mouse position is given in data coordinates (flow, stage), right on the measurement at
    // stage 350.
    tela->grafico->setLastMousePosition(QPointF(m.Vazao, m.Cota));
    auto n = tela->grafico->nearestToLastPosition();
    QVERIFY(n);
    // nearestToLastPosition gives the item index that GraficoClick expects, and the marker moves
    // to that measurement.
    tela->GraficoClick(static_cast<qint64>(*n));
    QCOMPARE(tela->posicao(), std::optional<size_t>(alvo));
    QCOMPARE(tela->lbCota->text(), QString("350.00"));
    const auto& itens = tela->grafico->model().items();
    QVERIFY(itens.back().marker);
    QCOMPARE(itens.back().y, 350.0);

    // next to the vertical axis line, far from every measurement: nothing changes
    tela->grafico->setLastMousePosition(QPointF(0, 900));
    tela->GraficoClick(static_cast<qint64>(*tela->grafico->nearestToLastPosition()));
    QCOMPARE(tela->posicao(), std::optional<size_t>(alvo));
    // with a mouse mode active the click reports no item
    tela->GraficoClick(-1);
    QCOMPARE(tela->posicao(), std::optional<size_t>(alvo));

    tela->btUltimaMedicaoClick();
    QCOMPARE(tela->posicao(), std::optional<size_t>(a.Medidas.size() - 1));
    // At the last measurement, "forward" is disabled.
    QVERIFY(!tela->btAvancaMedicao->isEnabled());
    tela->btVoltaMedicaoClick();
    QCOMPARE(tela->posicao(), std::optional<size_t>(a.Medidas.size() - 2));
    tela->dbNavBtnFirstClick();
    QCOMPARE(tela->posicao(), std::optional<size_t>(0));
}

void TestAnalysisScreen::defaultsWindowOpensFromTheMenu() {
    // the window opened from the menu lists the stored defaults and refuses
    // a row without algorithm and a polynomial degree outside 1..8
    struct Caso {
        db::CurvaDefault c;
        int algoritmo;  // index in the algorithm combo, -1 for none
        QString mensagem;
    } casos[] = {{{3, 255, 1, 0}, -1, "Deve ser selecionado um algoritmo para o trecho"},
                 {{3, 255, 2, 9}, 1, "O grau para o algoritmo polinomial deve estar entre 1 e 8"}};
    QString titulo;
    int linhas = -1;
    QStringList recusas;
    // The poller is armed before the menu command because the defaults window opens modal. The
    // handler runs the cases inside it and closes it so that trigger returns.
    test::quandoModal([&](QWidget* m) {
        titulo = m->windowTitle();
        if (auto d = qobject_cast<TfrmDefaultCurvas*>(m)) {
            linhas = d->lstTrechos->topLevelItemCount();
            for (const auto& c : casos) {
                test::Mensagem r;
                // Each refusal brings its own message box, answered by a second poller armed from
                // inside this handler.
                test::responderMensagem(&r, QMessageBox::Ok);
                d->dados->preparar(c.c, true);
                d->dados->cboAlgoritmo->setCurrentIndex(c.algoritmo);
                d->dados->bo_OkClick();
                recusas << r.text;
                // gravado stays false, so nothing was stored.
                QVERIFY(!d->dados->gravado);
            }
        }
        m->close();
    });
    acao(w->menuBar(), {"&Opções", "Padrões", "Default de cores e algoritmos para curvas"})->trigger();
    QCOMPARE(titulo, QString("Configuração de default de curvas"));
    // The only stored default is segment 1's, from initTestCase.
    QCOMPARE(linhas, 1);
    QCOMPARE(recusas, QStringList({casos[0].mensagem, casos[1].mensagem}));
    // Segment 3 was never stored.
    QVERIFY(!app().dm.curvaDefault(3));
}

void TestAnalysisScreen::exclusionGridKeepsEachTypeWithItsRow() {
    std::vector<fitting::CriterioExclusao> lista;
    // The dialog works on a local list, apart from the screen, and edits lista in place.
    TCriterioExclusao d(lista);
    d.FormShow();
    d.cbDefineCriterio->setCurrentIndex(fitting::ExclVazao);
    d.edValor1->setText("10");
    d.edValor2->setText("20");
    QVERIFY(d.Button1Click());
    d.cbDefineCriterio->setCurrentIndex(fitting::ExclMedicoes);
    d.seNumero1->setValue(3);
    d.seNumero2->setValue(5);
    QVERIFY(d.Button1Click());
    QCOMPARE(lista.size(), size_t(2));
    // Flow bounds are kept as text with two decimals.
    QCOMPARE(lista[0].Inferior, std::string("10.00"));
    // sorting by the type column puts "Medições" first, each row with its own type
    emit d.grCriterio->horizontalHeader()->sectionClicked(0);
    QCOMPARE(lista[0].Tipo, int(fitting::ExclMedicoes));
    QCOMPARE(lista[0].Superior, std::string("5"));
    QCOMPARE(lista[1].Tipo, int(fitting::ExclVazao));
    auto linhas = fitting::FormatQuery(lista).Linhas;
    // The query lines follow the new order: measurement numbers first, then flows.
    QCOMPARE(linhas[0], std::string("and (medida.numero<:n11 or medida.numero>:n21)"));
    QCOMPARE(linhas[1], std::string("and (medida.vazao<:v12 or medida.vazao>:v22)"));
    // deleting the first leaves the other filtering by its own type
    d.grCriterio->setCurrentCell(0, 0);
    test::responderMensagem(nullptr, QMessageBox::Yes);
    d.Button2Click();
    QCOMPARE(lista.size(), size_t(1));
    QCOMPARE(lista[0].Tipo, int(fitting::ExclVazao));
    QCOMPARE(d.grCriterio->item(0, 0)->text(), QString("Vazão"));
    // all at once, after asking
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Yes);
    d.Button3Click();
    QCOMPARE(m.text, QString("Todos os critérios serão removidos. Continua?"));
    QVERIFY(lista.empty());
    // Even when empty, the grid shows one row.
    QCOMPARE(d.grCriterio->rowCount(), 1);
}

void TestAnalysisScreen::stationWithoutMeasurementsClosesTheScreen() {
    // the curves of the station on screen count as saved: no save question
    tela->analise().MarcarComoSalva();
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    w->show();
    QTest::qWait(200);  // the main window's showing reloads the station list
    clicarEstacao(kCodigoVazio);
    // The message box may appear only after the click has returned, so the slot waits up to 5 s
    // for it to be seen.
    QVERIFY(test::esperar([&] { return m.vista; }));
    QCOMPARE(m.text, QString("Não há medições para esta seção !"));
    QCOMPARE(m.caption, QString());
    // The panel is emptied and the menu bar falls back to "&Arquivo" alone.
    QVERIFY(w->Panel1->tela() == nullptr);
    QVERIFY(!tela->analiseAberta());
    QCOMPARE(textosMenu(w->menuBar()), QStringList({"&Arquivo"}));
    // the other station opens again
    clicarEstacao(kCodigo);
    QVERIFY(tela->analiseAberta());
    // Reopening the first station lists all 14 measurements.
    QCOMPARE(tela->analise().Medidas.size(), size_t(14));
    w->hide();
}

// QTEST_MAIN creates the application object and runs the private slots in order.
QTEST_MAIN(TestAnalysisScreen)
#include "test_analysis_screen.moc"

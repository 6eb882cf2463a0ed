// The data charts window on a small database: the first drawing, walking,
// new groups, the chart layout, axis types, colouring by criterion through
// its dialog, clicking a chart, handing the groups over, and its page on the
// analysis screen.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "fitting/analise.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/shell/AppContext.h"
#include "ui/views/Grafico.h"
#include "ui/views/TColorirPontos.h"
#include "ui/views/TGraficos.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// Ten measurements numbered 1..10, stage 100 + 25 i cm; number 4 has neither
// area nor velocity.
std::vector<db::Medida> medidasFixture(int64_t est) {
    std::vector<db::Medida> v;
    for (int i = 0; i < 10; ++i) {
        db::Medida m;
        m.Estacao = static_cast<double>(est);
        m.Numero = i + 1;
        m.Cota = 100 + 25 * i;
        m.Vazao = 5 + 4.0 * i * i;
        // Number 4 is i == 3. It is left without an area, so it is also left without the velocity
        // computed from it.
        if (i != 3) {
            m.Area = 20 + 6 * i;
            m.Velocidade = m.Vazao / *m.Area;
        }
        // Each measurement falls on 5 March of 1990..1999. So 01/01/1991 to 05/03/1992 takes
        // numbers 2 and 3, and the end date counts.
        m.Data = Date{1990 + i, 3, 5};
        v.push_back(m);
    }
    return v;
}

// Collects the legend list's texts in display order, so tests can compare them against the menu's.
QStringList textos(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// Collects the menu's action texts in order. Every group added appears here, even one whose text
// repeats.
QStringList textos(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << a->text();
    return out;
}

// The event's button is always LeftButton; `botoes` carries the held-button state. mapToGlobal
// supplies the global position from the widget-local point.
void enviarMouse(QWidget* w, QEvent::Type t, QPoint p, Qt::MouseButtons botoes) {
    QMouseEvent e(t, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, botoes,
                  Qt::NoModifier);
    // sendEvent delivers the event synchronously, so the chart has reacted before the caller's
    // next line.
    QApplication::sendEvent(w, &e);
}

void clicar(Grafico* g, double x, double y) {
    // Converts data coordinates to the plot's pixel, then moves one pixel right and one up, off
    // the exact spot of the point.
    QPoint p = g->toPixel(x, y).toPoint() + QPoint(1, -1);
    QWidget* w = g->plotWidget();
    // Sends move, press, release in that order, the sequence a real click produces on the plot
    // widget.
    enviarMouse(w, QEvent::MouseMove, p, Qt::NoButton);
    enviarMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    enviarMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

// Counts only plain crosses of the given colour. The red circle and the bold cross of a picked
// measurement are left out.
int marcas(const Grafico* g, views::Cor cor) {
    int n = 0;
    for (const auto& it : g->model().items())
        if (it.kind == views::ItemKind::Mark && it.mark == views::MarkCross && it.color == cor) ++n;
    return n;
}

} // namespace

class TestGraficosScreen : public QObject {
    Q_OBJECT
    test::TempDir dir;
    // Set once in initTestCase. Every test then opens its analysis on this station.
    int64_t idEstacao = 0;
    // Rebuilt in init before each test, so no test inherits another's groups or view settings.
    std::unique_ptr<fitting::Analise> analise;
    // Declared after `analise`, so it is destroyed first; the window is built on a reference to
    // that analysis.
    std::unique_ptr<TGraficos> w;

    // Runs "Colorir pontos" with `preencher` answering the dialog.
    void colorirCom(const std::function<void(TColorirPontos&)>& preencher) {
        // The hook must be in place before the trigger. The window then hands the dialog to
        // `preencher` instead of showing it to a user.
        w->executarColorir = preencher;
        w->Colorirpontos1->trigger();
    }

private slots:
    void initTestCase();
    void init();
    void firstDrawing();
    void walkingWidensTheWalkedGroup();
    void newGroupsFromTheColourChooser();
    void layoutOfTheCharts();
    void axisTypesAndChartToSave();
    void colouringByCriterion();
    void colouringRefusesBadInput();
    void clickingAChartSelectsAMeasurement();
    void handingTheGroupsOver();
    void pageOfTheAnalysisScreen();
    void aStationOnItsOwn();
};

void TestGraficosScreen::initTestCase() {
    // Opens the database in the temporary folder once for the whole run. All tests share the
    // station and its rows.
    app().dm.open(dir.path());
    idEstacao = test::novaEstacao(61000001, "PASSO FUNDO");
    for (const auto& m : medidasFixture(idEstacao)) app().dm.insertMedida(m);
    test::guardaModais(120000);
}

void TestGraficosScreen::init() {
    // The analysis is started on the station before the window exists, so the window's first
    // drawing already has the ten measurements.
    analise = std::make_unique<fitting::Analise>(app().dm);
    analise->IniciarAnalise(idEstacao);
    w = std::make_unique<TGraficos>(*analise);
    // By default the colour chooser returns an invalid QColor, which the window takes as a
    // cancelled choice.
    w->escolherCor = [](QWidget*, const QColor&) { return QColor(); };
    w->resize(900, 700);
    w->show();
    // Geometry and visibility checks need the window really shown, so the test waits for exposure.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
}

void TestGraficosScreen::firstDrawing() {
    // A new analysis starts with a single group holding only the first measurement.
    QCOMPARE(textos(w->lstLegenda), QStringList({"Medição   1 a 1  "}));
    QCOMPARE(textos(w->mnuLegenda), QStringList({"Medição   1 a 1  "}));
    QStringList menus;
    for (QMenu* m : w->MenuGraficos()) menus << m->title();
    QCOMPARE(menus, QStringList({"&Gráfico", "&Escala", "&Opções de cores", "&Legenda",
                                 "Gerar Curva-Tarvo"}));
    QCOMPARE(w->lbNumero->text(), QString("1"));
    QCOMPARE(w->lbData->text(), QString("05/03/1990"));
    // At the first measurement, back is disabled and forward enabled.
    QVERIFY(!w->DBNavigationButton1->isEnabled());
    QVERIFY(w->DBNavigationButton->isEnabled());

    // the first measurement blue, the rest black, the red circle last
    QCOMPARE(marcas(w->rcCotaVazao, views::cores::Azul), 2);
    QCOMPARE(marcas(w->rcCotaVazao, views::cores::Preto), 9);
    // Nine measurements have an area. Discharge shows 9 black crosses; area shows one fewer, 8,
    // because number 4 is missing.
    QCOMPARE(marcas(w->rcCotaArea, views::cores::Preto), 8);  // number 4 has no area
    for (Grafico* g : {w->rcCotaVazao, w->rcCotaArea, w->rcCotaVelocidade}) {
        QCOMPARE(g->model().items().back().mark, int(views::MarkCircle));
        QCOMPARE(g->model().items().back().color, views::cores::Vermelho);
        QVERIFY(!g->scaleX().logarithmic());
        QCOMPARE(g->scaleY().decimals(), 0);
        QCOMPARE(g->scaleX().decimals(), int(views::TScale::AutoDecimals));
    }
    // ranges: the extremes and a twentieth of the span each side
    QCOMPARE(w->rcCotaVazao->scaleX().rangeLow(), 5 - 324 / 20.0);
    // Stage 100..325 spans 225. Its twentieth, 11.25, puts the high end at 336.25.
    QCOMPARE(w->rcCotaVazao->scaleY().rangeHigh(), 325 + 225 / 20.0);
    // Area 20..74 spans 54. Its twentieth, 2.7, puts the high end at 76.7.
    QCOMPARE(w->rcCotaArea->scaleX().rangeHigh(), 74 + 54 / 20.0);
}

void TestGraficosScreen::walkingWidensTheWalkedGroup() {
    // Two steps forward reach number 3. The walked group's end follows, so it becomes 1 a 3.
    w->DBNavigationButton->click();
    w->DBNavigationButton->click();
    QCOMPARE(w->lbNumero->text(), QString("3"));
    QCOMPARE(textos(w->lstLegenda), QStringList({"Medição   1 a 3  "}));
    QCOMPARE(textos(w->mnuLegenda), QStringList({"Medição   1 a 3  "}));
    // Stepping back moves the current measurement but does not shrink the group.
    w->DBNavigationButton1->click();
    QCOMPARE(w->lbNumero->text(), QString("2"));
    QCOMPARE(textos(w->lstLegenda), QStringList({"Medição   1 a 3  "}));
    // The last item is the red circle, at the current measurement's discharge: number 2 gives 5 +
    // 4·1² = 9.
    QCOMPARE(w->rcCotaVazao->model().items().back().x, 9.0);
    // Twenty clicks overshoot the ten measurements. The walk stops at 10, which disables forward.
    for (int i = 0; i < 20; ++i) w->DBNavigationButton->click();
    QCOMPARE(w->lbNumero->text(), QString("10"));
    QVERIFY(!w->DBNavigationButton->isEnabled());
    QCOMPARE(textos(w->lstLegenda), QStringList({"Medição   1 a 10  "}));
}

void TestGraficosScreen::newGroupsFromTheColourChooser() {
    // Steps forward to number 2, so a new group starts there.
    w->DBNavigationButton->click();
    // cancelled: nothing changes
    w->btSelecionarCor->click();
    QCOMPARE(w->dados().grupos().size(), size_t(1));

    QColor pedida;
    // Records the colour offered to the chooser and answers green.
    w->escolherCor = [&pedida](QWidget*, const QColor& inicial) {
        pedida = inicial;
        return QColor(0, 128, 0);
    };
    w->popSelecionarCor[1]->trigger();  // from the area chart's popup
    QCOMPARE(pedida, QColor(0, 0, 255));  // offered the current colour
    w->Selecionarcor4->trigger();         // the same colour again, from the menu
    // The menu lists all three groups. The list below shows the two identical "2 a 2" entries
    // once.
    QCOMPARE(textos(w->mnuLegenda),
             QStringList({"Medição   1 a 2  ", "Medição   2 a 2  ", "Medição   2 a 2  "}));
    QCOMPARE(textos(w->lstLegenda), QStringList({"Medição   1 a 2  ", "Medição   2 a 2  "}));
    // Only the newest group widens with the walk: 2 a 3. The first stays 1 a 2.
    w->DBNavigationButton->click();
    QCOMPARE(textos(w->lstLegenda), QStringList({"Medição   1 a 2  ", "Medição   2 a 3  "}));
    const auto& itens = w->rcCotaVazao->model().items();
    // The item just before the red circle is the current measurement's cross, drawn in the new
    // group's green.
    QCOMPARE(itens[itens.size() - 2].color, views::Cor(0x008000));
    // the legend icon carries the group's colour
    QImage icone = w->lstLegenda->item(1)->icon().pixmap(16, 16).toImage();
    QCOMPARE(QColor(icone.pixel(6, 6)), QColor(0, 128, 0));

    // "Descolorir" asks first; "No" keeps everything
    test::Mensagem m;
    // The next message box is answered No and its caption and text are recorded in `m`.
    test::responderMensagem(&m, QMessageBox::No);
    w->BitBtn2->trigger();
    QCOMPARE(m.caption, QString("Descolorir"));
    QCOMPARE(m.text, QString("Confirma ação?"));
    QCOMPARE(w->dados().grupos().size(), size_t(3));
    test::responderMensagem(&m, QMessageBox::Yes);
    w->BitBtn2->trigger();
    // Confirming leaves only the starting group, and the walk goes back to number 1.
    QCOMPARE(textos(w->lstLegenda), QStringList({"Medição   1 a 1  "}));
    QCOMPARE(w->lbNumero->text(), QString("1"));
}

void TestGraficosScreen::layoutOfTheCharts() {
    QWidget* p = w->pnlGeral;
    QVERIFY(w->rcCotaVazao->isVisible() && w->rcCotaArea->isVisible() &&
            w->rcCotaVelocidade->isVisible());
    // Three charts share the panel. Each gets a third minus one pixel, with one pixel between
    // them: a panel 600 high gives h = 199 and tops 0, 200, 400.
    int h = p->height() / 3 - 1;
    QCOMPARE(w->rcCotaVazao->geometry(), QRect(0, 0, p->width(), h));
    QCOMPARE(w->rcCotaArea->geometry(), QRect(0, h + 1, p->width(), h));
    QCOMPARE(w->rcCotaVelocidade->geometry(), QRect(0, 2 * (h + 1), p->width(), h));

    w->sbtCotaArea->click();
    QVERIFY(!w->rcCotaArea->isVisible());
    // With two charts shown, the second starts at half the panel height.
    QCOMPARE(w->rcCotaVelocidade->geometry().top(), p->height() / 2);
    w->sbtCotaVazao->click();
    // A single chart fills the panel height minus one pixel.
    QCOMPARE(w->rcCotaVelocidade->geometry(), QRect(0, 0, p->width(), p->height() - 1));
    // the last chart shown stays
    w->sbtCotaVelocidade->click();
    QVERIFY(w->sbtCotaVelocidade->isChecked());
    QVERIFY(w->rcCotaVelocidade->isVisible());
    // the "&Gráfico" items follow the buttons
    QVERIFY(!w->mniCotaVazao->isChecked());
    QVERIFY(w->mniCotaVelocidade->isChecked());
    // Saving a figure is enabled while only one chart is shown.
    QVERIFY(w->mniSalvarFigura->isEnabled());
    w->sbtCotaArea->click();
    QVERIFY(w->rcCotaArea->isVisible());
    QCOMPARE(w->rcCotaArea->geometry().top(), 0);
    // the whole view is back at the next opening
    w->FormShow();
    QVERIFY(w->sbtCotaVazao->isChecked() && w->rcCotaVazao->isVisible());
    QVERIFY(w->mniGeral->isChecked() && !w->mniSalvarFigura->isEnabled());
}

void TestGraficosScreen::axisTypesAndChartToSave() {
    w->mniLogX->trigger();
    w->mniLogY->trigger();
    for (Grafico* g : {w->rcCotaVazao, w->rcCotaArea, w->rcCotaVelocidade}) {
        QVERIFY(g->scaleX().logarithmic());
        QVERIFY(g->scaleY().logarithmic());
        // A logarithmic axis needs a positive lower end, even though discharge's linear range
        // started below zero.
        QVERIFY(g->scaleX().rangeLow() > 0);
    }
    QVERIFY(w->mniLogX->isChecked() && !w->mniDecimalX->isChecked());
    // "Descolorir" keeps the view settings
    test::responderMensagem(nullptr, QMessageBox::Yes);
    w->BitBtn2->trigger();
    QVERIFY(w->rcCotaArea->scaleX().logarithmic());
    QVERIFY(w->mniLogY->isChecked());
    // Switching Y back to decimal turns off log for every chart. The stage axis is again shown
    // with no decimals.
    w->mniDecimalY->trigger();
    QVERIFY(!w->rcCotaVelocidade->scaleY().logarithmic());
    QCOMPARE(w->rcCotaVelocidade->scaleY().decimals(), 0);

    // chart to save: velocity before area before discharge
    w->mniCotaArea->trigger();
    QVERIFY(w->mniCotaArea->isChecked() && !w->mniGeral->isChecked());
    QVERIFY(w->mniSalvarFigura->isEnabled());
    // The file goes into the temporary folder, so nothing outlives the run.
    QString arquivo = QString::fromStdString((dir.path() / "area.bmp").string());
    // Fills the save dialog when it opens modally. The title names the chart picked from the menu.
    test::quandoModal([arquivo](QWidget* d) {
        QCOMPARE(d->windowTitle(), QString("Salvar gráfico Cota x Área"));
        auto f = qobject_cast<QFileDialog*>(d);
        QVERIFY(f);
        test::preencherArquivo(f, arquivo);
    }, 50000);
    w->mniSalvarFigura->trigger();
    QVERIFY(QFileInfo::exists(arquivo));
    // The saved image is as wide as the plot widget on screen.
    QCOMPARE(QImage(arquivo).width(), w->rcCotaArea->plotWidget()->width());
    w->mniGeral->trigger();
    // Returning to the general view disables saving again.
    QVERIFY(!w->mniSalvarFigura->isEnabled());
}

void TestGraficosScreen::colouringByCriterion() {
    // Walks to number 2, so the walked group reads 1 a 2 before any colouring.
    w->DBNavigationButton->click();  // group 1 a 2
    int vistos = 0;
    colorirCom([&vistos](TColorirPontos& d) {
        QCOMPARE(d.windowTitle(), QString("Colorir pontos"));
        // opening: period checked, only the date edits enabled and empty
        QVERIFY(d.rbPeriodo->isChecked());
        QVERIFY(d.edData1->isEnabled() && !d.edCota1->isEnabled() && !d.edMedicao2->isEnabled());
        // Strips the separators from the date mask, so an unfilled edit compares equal to an empty
        // string.
        QCOMPARE(d.edData1->text().remove(' ').remove('/'), QString());
        QCOMPARE(d.edCota1->text(), QString("0"));
        QCOMPARE(d.cbCor->count(), 15);
        QCOMPARE(d.cbCor->itemText(4), QString("Azul marinho"));

        // Checking a criterion enables only that criterion's edits.
        d.rbCota->setChecked(true);
        QVERIFY(d.edCota1->isEnabled() && !d.edData1->isEnabled());
        d.edCota1->setText("150");
        d.edCota2->setText("250");
        d.cbCor->setCurrentIndex(9);  // "Vermelho"
        QVERIFY(d.bu_colorirClick());
        // the same again: painted twice, listed once
        QVERIFY(d.bu_colorirClick());
        // the measurement numbered 5 and 5 alone, in teal
        d.rbMedicao->setChecked(true);
        d.edMedicao1->setValue(5);
        d.edMedicao2->setValue(5);
        d.cbCor->setCurrentIndex(6);
        QVERIFY(d.bu_colorirClick());
        // a period
        d.rbPeriodo->setChecked(true);
        d.edData1->setText("01/01/1991");
        d.edData2->setText("05/03/1992");
        d.cbCor->setCurrentIndex(2);
        QVERIFY(d.bu_colorirClick());
        ++vistos;
    });
    // The hook ran exactly once, so the dialog was opened a single time.
    QCOMPARE(vistos, 1);
    // The menu keeps every colouring, including the repeated stage range. The list holds four,
    // merging the repeat.
    QCOMPARE(textos(w->mnuLegenda),
             QStringList({"Medição   1 a 2  ", "Cota      150.00 a 250.00  ",
                          "Cota      150.00 a 250.00  ", "Medição   5 a 5  ",
                          "Data      01/01/1991 a 05/03/1992  "}));
    QCOMPARE(w->lstLegenda->count(), 4);
    // Stages 150..250 are numbers 3..7, five measurements. Painted twice, that is 10 crosses.
    QCOMPARE(marcas(w->rcCotaVazao, 0x0000FF), 10);  // stages 150..250: 5 measurements, twice
    // Number 4 (stage 175) has no area, so the area chart gets four of the five, twice: 8.
    QCOMPARE(marcas(w->rcCotaArea, 0x0000FF), 8);    // number 4 is not on the area chart
    QCOMPARE(marcas(w->rcCotaVazao, 0x808000), 1);
    QCOMPARE(marcas(w->rcCotaVazao, 0x008000), 2);   // 1991 and 1992
    // the walk is where it was, its colour and circle too
    QCOMPARE(w->rcCotaVazao->model().items().back().mark, int(views::MarkCircle));
    // Colouring by criterion leaves the walk's current colour unchanged.
    QCOMPARE(w->dados().corAtual(), views::cores::Azul);
    w->DBNavigationButton->click();
    // The walked group is still first in the menu and widens again; the criterion entries stay
    // after it.
    QCOMPARE(w->mnuLegenda->actions().first()->text(), QString("Medição   1 a 3  "));
    QCOMPARE(w->mnuLegenda->actions().last()->text(), QString("Data      01/01/1991 a 05/03/1992  "));
}

void TestGraficosScreen::colouringRefusesBadInput() {
    QStringList mensagens;
    colorirCom([&mensagens](TColorirPontos& d) {
        // Each call registers a recorder that answers the next message with `botao`. The shared
        // pointer keeps it alive until its text is read after the click.
        auto registrar = [&mensagens](int botao) {
            auto m = std::make_shared<test::Mensagem>();
            test::responderMensagem(m.get(), botao);
            return m;
        };
        // empty dates
        auto m1 = registrar(QMessageBox::Ok);
        // The dialog opens on period with empty dates, so the first click is refused.
        QVERIFY(!d.bu_colorirClick());
        mensagens << m1->caption + ": " + m1->text;
        // upside down
        d.rbVazao->setChecked(true);
        d.edVazao1->setText("300");
        // With 300 before 10, no discharge lies in the range. The click is refused with a warning
        // and paints nothing.
        d.edVazao2->setText("10");
        auto m2 = registrar(QMessageBox::Ok);
        QVERIFY(!d.bu_colorirClick());
        mensagens << m2->caption + ": " + m2->text;
        // not a number
        d.edVazao1->setText("dez");
        auto m3 = registrar(QMessageBox::Ok);
        QVERIFY(!d.bu_colorirClick());
        mensagens << m3->caption + ": " + m3->text;
        // "Descolorir" from the dialog, refused then confirmed
        d.rbCota->setChecked(true);
        // 0..1000 covers every stage, so all ten measurements are painted.
        d.edCota1->setText("0");
        d.edCota2->setText("1000");
        QVERIFY(d.bu_colorirClick());
        auto m4 = registrar(QMessageBox::No);
        d.bu_descolorirClick();
        mensagens << m4->caption + ": " + m4->text;
        // The refusal left the painting in place. The dialog's parent is the window, so its chart
        // can be read from here.
        QCOMPARE(marcas(static_cast<TGraficos*>(d.parent())->rcCotaVazao, 0), 19);
        auto m5 = registrar(QMessageBox::Yes);
        d.bu_descolorirClick();
    });
    // The four messages, in the order the clicks raised them. The colouring's own question has an
    // empty caption.
    QCOMPARE(mensagens, QStringList({"Erro: Data inicial inválida: \"\". Use o formato dd/mm/aaaa.",
                                     "Atenção: Seleção não retornou nenhum ponto",
                                     "Erro: Valor inicial de vazão inválido: \"dez\".",
                                     ": Deseja realmente descolorir pontos??"}));
    // The confirmed "Descolorir" from the dialog leaves only the starting group, in the first
    // drawing's colours.
    QCOMPARE(textos(w->mnuLegenda), QStringList({"Medição   1 a 1  "}));
    QCOMPARE(marcas(w->rcCotaVazao, views::cores::Preto), 9);
}

void TestGraficosScreen::clickingAChartSelectsAMeasurement() {
    w->escolherCor = [](QWidget*, const QColor&) { return QColor(128, 0, 128); };
    // Starts a purple group at the current measurement.
    w->Selecionarcor4->trigger();
    // the area chart, at measurement 6 (area 50, stage 225)
    clicar(w->rcCotaArea, 50, 225);
    QCOMPARE(w->lbNumero->text(), QString("6"));
    const auto& ultimo = w->rcCotaArea->model().items().back();
    // The picked measurement is shown with a bold cross in the current group's colour, on the
    // clicked chart only.
    QCOMPARE(ultimo.mark, int(views::MarkBoldCross));
    QCOMPARE(ultimo.color, views::Cor(0x800080));
    QCOMPARE(w->rcCotaVazao->model().items().back().mark, int(views::MarkCircle));
    // while a zoom waits for its rectangle a click picks nothing
    w->rcCotaVazao->popupZoomIn()->trigger();
    QVERIFY(w->rcCotaVazao->popupZoomOut()->isEnabled());
    clicar(w->rcCotaVazao, 329, 325);
    QCOMPARE(w->lbNumero->text(), QString("6"));
    // any other click picks the nearest measurement (every item is one)
    w->rcCotaVazao->setMouseMode(Grafico::MouseMode::None);
    clicar(w->rcCotaVazao, 300, 110);
    QCOMPARE(w->lbNumero->text(), QString("10"));
    clicar(w->rcCotaArea, 50, 225);
    QCOMPARE(w->lbNumero->text(), QString("6"));
    // walking on goes from the picked measurement
    w->DBNavigationButton->click();
    QCOMPARE(w->lbNumero->text(), QString("7"));
    QCOMPARE(w->rcCotaArea->model().items().back().mark, int(views::MarkCircle));
    QCOMPARE(textos(w->mnuLegenda).last(), QString("Medição   1 a 7  "));
}

void TestGraficosScreen::handingTheGroupsOver() {
    std::vector<views::GrupoPontos> recebidos;
    // Replaces the hand-over with a capture, so the groups sent can be inspected.
    w->gerarCurvaTarvo = [&recebidos](const std::vector<views::GrupoPontos>& g) { recebidos = g; };
    w->DBNavigationButton->click();
    w->btCurvaTarvo->click();
    QCOMPARE(recebidos.size(), size_t(1));
    // The group limits go over as the measurement numbers in text.
    QCOMPARE(recebidos[0].De, std::string("1"));
    QCOMPARE(recebidos[0].Ate, std::string("2"));
    QCOMPARE(recebidos[0].Cor, views::cores::Azul);

    // a station without measurements has no group to hand over
    db::Estacao e;
    e.Codigo = 61000002;
    e.Descricao = "VAZIA";
    // A second station with no rows. The walk then has no measurement to start a group from.
    int64_t vazia = app().dm.insertEstacao(e);
    analise->IniciarAnalise(vazia);
    // Tells the window its analysis restarted, so it rebuilds legend and charts from the empty
    // station.
    w->analiseIniciada();
    QVERIFY(w->lstLegenda->count() == 0);
    QVERIFY(w->rcCotaVazao->model().empty());
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    recebidos.clear();
    // The menu item gives the same refusal as the button when no group exists.
    w->GerarCurvaTarvo1->trigger();
    QCOMPARE(m.caption, QString("Atenção"));
    QCOMPARE(m.text, QString("Deve-se definir ao menos um conjunto de pontos"));
    QVERIFY(recebidos.empty());
}

void TestGraficosScreen::pageOfTheAnalysisScreen() {
    // Drops the test's own window first, so only the analysis screen's chart window remains.
    w.reset();
    auto tela = TTelaMedicao::instance();
    QMenuBar barra;
    // The menus of the chart window are merged into this bar, which is checked below.
    tela->definirBarraMenus(&barra);
    auto graficos = tela->tabAnalisarDados->findChild<TGraficos*>();
    QVERIFY(graficos);
    tela->resize(1000, 760);
    tela->show();
    tela->abrirEstacao(idEstacao);
    QCOMPARE(tela->pagTelaMedicao->currentIndex(), 0);
    // Page 3 holds the chart window; the screen opens on page 0.
    tela->pagTelaMedicao->setCurrentIndex(3);
    QVERIFY(QTest::qWaitForWindowExposed(tela));
    QStringList menus;
    for (QAction* a : barra.actions()) menus << a->text();
    QVERIFY(menus.contains("&Gráfico") && menus.contains("Gerar Curva-Tarvo"));
    QVERIFY(!menus.contains("&Curva Tarvo"));
    QCOMPARE(graficos->dados().medidas().size(), size_t(10));
    QCOMPARE(textos(graficos->lstLegenda), QStringList({"Medição   1 a 1  "}));

    // groups survive a visit to another page
    graficos->DBNavigationButton->click();
    tela->pagTelaMedicao->setCurrentIndex(0);
    tela->pagTelaMedicao->setCurrentIndex(3);
    QCOMPARE(textos(graficos->lstLegenda), QStringList({"Medição   1 a 2  "}));

    // a measurement list changed on the other page is drawn afresh
    tela->pagTelaMedicao->setCurrentIndex(0);
    // Shortens the analysis' list while the chart page is hidden. Coming back must redraw from the
    // new list.
    tela->analise().Medidas.pop_back();
    tela->pagTelaMedicao->setCurrentIndex(3);
    QCOMPARE(graficos->dados().medidas().size(), size_t(9));
    QCOMPARE(textos(graficos->lstLegenda), QStringList({"Medição   1 a 1  "}));

    // restarting the analysis redraws it too
    graficos->DBNavigationButton->click();
    // Reopening the station restarts the analysis, which drops the walked group and the removed
    // row.
    tela->abrirEstacao(idEstacao);
    tela->pagTelaMedicao->setCurrentIndex(3);
    QCOMPARE(graficos->dados().medidas().size(), size_t(10));
    QCOMPARE(textos(graficos->lstLegenda), QStringList({"Medição   1 a 1  "}));
    tela->EncerrarAnalise();
    tela->hide();
}

void TestGraficosScreen::aStationOnItsOwn() {
    // a measurement added to the table shows: the charts read the station's rows
    db::Medida m = medidasFixture(idEstacao).back();
    m.Numero = 11;
    m.Cota = 400;
    m.Vazao = 420;
    app().dm.insertMedida(m);
    bool visto = false;
    test::Mensagem msg;
    // Runs inside the modal window. The window must be rejected so mostrarGraficosEstacao returns
    // to the test.
    test::quandoModal([&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QString("Analisar dados - estacao: 61000001 PASSO FUNDO"));
        auto g = d->findChild<TGraficos*>();
        QVERIFY(g);
        QCOMPARE(g->estacao(), idEstacao);
        QCOMPARE(g->dados().medidas().size(), size_t(11));
        QCOMPARE(textos(g->lstLegenda), QStringList({"Medição   1 a 1  "}));
        QVERIFY(g->rcCotaVazao->isVisible());
        // Hides the per-chart toggle buttons but leaves the colouring button visible.
        g->mostrarBotoesGraficos(false);
        QVERIFY(!g->sbtCotaArea->isVisible() && g->btColorirPontos->isVisible());
        // the groups are fitted on the analysis screen only
        test::responderMensagem(&msg, QMessageBox::Ok);
        g->btCurvaTarvo->click();
        visto = true;
        static_cast<QDialog*>(d)->reject();
    });
    mostrarGraficosEstacao(nullptr, idEstacao, "Analisar dados - estacao: 61000001 PASSO FUNDO");
    QVERIFY(visto);
    QCOMPARE(msg.caption, QString("Atenção"));
    QVERIFY(msg.text.contains("Analisar dados"));
    // Removes the added row, so the station keeps the fixture's ten measurements.
    app().dm.db().exec("delete from medida where numero = 11");
}

QTEST_MAIN(TestGraficosScreen)
#include "test_graficos_screen.moc"

// The analysis chart widget: drawing the item list, zoom stack, pan, log axes,
// pictures, clicks on the nearest item and the view commands.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSignalSpy>
#include <QtTest>

#include "modal.h"
#include "testsupport.h"
#include "ui/views/Grafico.h"

using namespace tarvo;
using namespace tarvo::ui;
using views::ChartModel;

namespace {

// A small measurement chart: axes through the origin, 20 measurements, one
// fitted curve, the marker on the fifth measurement.
void desenhar(ChartModel& m) {
    m.clear();
    m.scaleX().setRange(0, 100);
    m.scaleY().setRange(0, 500);
    m.addAuxiliaryAxes(0, 0);
    for (int i = 1; i <= 20; ++i) {
        m.setDataColor(views::cores::Preto);
        m.markAt(i * 4.5, i * 22.0, views::MarkCross);
    }
    m.setDataColor(views::cores::Vermelho);
    m.setPenStyle(views::PenStyle::Solid);
    m.setLineWidth(2);
    for (int i = 0; i <= 101; ++i) {
        double h = 20 + i * 4.0;
        double q = 0.0004 * h * h;
        if (i == 0) m.moveTo(q, h);
        else m.drawTo(q, h);
    }
    m.setLineWidth(1);
    m.putMarker(22.5, 110);
}

void enviarMouse(QWidget* w, QEvent::Type t, QPoint p, Qt::MouseButtons botoes) {
    QMouseEvent e(t, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, botoes,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press, move in steps, release: a drag with the left button.
void arrastar(QWidget* w, QPoint de, QPoint ate) {
    enviarMouse(w, QEvent::MouseButtonPress, de, Qt::LeftButton);
    for (int k = 1; k <= 5; ++k)
        enviarMouse(w, QEvent::MouseMove, de + (ate - de) * k / 5, Qt::LeftButton);
    enviarMouse(w, QEvent::MouseButtonRelease, ate, Qt::NoButton);
}

void clicar(QWidget* w, QPoint p) {
    enviarMouse(w, QEvent::MouseMove, p, Qt::NoButton);
    enviarMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
    enviarMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

QPoint pixel(const Grafico& g, double x, double y) { return g.toPixel(x, y).toPoint(); }

} // namespace

class TestGrafico : public QObject {
    Q_OBJECT
    test::TempDir dir;

    Grafico* novo() {
        auto* g = new Grafico;
        g->resize(640, 480);
        g->setAxisCaptions("Vazão (m³/s)", "Cota (cm)");
        g->show();
        (void)QTest::qWaitForWindowExposed(g);
        desenhar(g->model());
        g->replot();
        return g;
    }

private slots:
    void init() {
        // the picture test sets a longer guard of its own
        if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("marginsAndPictures"))
            test::guardaModais();
    }
    void drawsItemsInOrderWithTheirColours();
    void marginsAndPictures();
    void picturesInEveryFormatShowMarksAndCurve();
    void zoomRectangleStackAndBack();
    void zoomStackLimit();
    void panMovesTheViewButKeepsTheStack();
    void logarithmicAxes();
    void clickReturnsTheNearestItem();
    void auxiliaryAxesUpToEight();
    void gridAndCopy();
};

void TestGrafico::drawsItemsInOrderWithTheirColours() {
    std::unique_ptr<Grafico> g(novo());
    QImage img = g->image();
    QCOMPARE(img.size(), g->plotWidget()->size());
    // the marker covers the measurement under it: yellow at its centre
    QPoint pm = pixel(*g, 22.5, 110);
    QCOMPARE(img.pixelColor(pm), QColor(255, 255, 0));
    // an ordinary measurement: black at the centre of its thin cross
    QPoint p1 = pixel(*g, 4.5, 22);
    QCOMPARE(img.pixelColor(p1), QColor(0, 0, 0));
    // the plotting area has the button face colour where nothing is drawn
    QPoint vazio = pixel(*g, 90, 40);
    QCOMPARE(img.pixelColor(vazio), g->palette().color(QPalette::Button));
    // the curve is red: find red pixels along it
    QPoint pc = pixel(*g, 0.0004 * 300 * 300, 300);
    bool vermelho = false;
    for (int dy = -2; dy <= 2 && !vermelho; ++dy)
        for (int dx = -2; dx <= 2 && !vermelho; ++dx)
            vermelho = img.pixelColor(pc + QPoint(dx, dy)) == QColor(255, 0, 0);
    QVERIFY(vermelho);

    // removing the marker and repainting shows the black cross again
    QVERIFY(g->model().removeMarker());
    g->replot();
    img = g->image();
    QCOMPARE(img.pixelColor(pm), QColor(0, 0, 0));

    // diamond and circle are filled; a thin cross is not (its centre only)
    auto& m = g->model();
    m.setDataColor(views::cores::Azul);
    m.markAt(70, 100, views::MarkDiamond);
    m.markAt(80, 100, views::MarkCircle);
    m.markAt(90, 100, views::MarkCross);
    g->replot();
    img = g->image();
    for (double x : {70.0, 80.0}) {
        QPoint c = pixel(*g, x, 100);
        QCOMPARE(img.pixelColor(c), QColor(0, 0, 255));
        QCOMPARE(img.pixelColor(c + QPoint(2, 0)), QColor(0, 0, 255));
        QCOMPARE(img.pixelColor(c + QPoint(0, -2)), QColor(0, 0, 255));
    }
    QPoint c = pixel(*g, 90, 100);
    QCOMPARE(img.pixelColor(c), QColor(0, 0, 255));
    QCOMPARE(img.pixelColor(c + QPoint(2, 0)), g->palette().color(QPalette::Button));
    QCOMPARE(img.pixelColor(c + QPoint(2, 2)), QColor(0, 0, 255));
}

void TestGrafico::marginsAndPictures() {
    std::unique_ptr<Grafico> g(novo());
    QRectF a = g->plotArea();
    QVERIFY(a.left() >= 40);
    QVERIFY(a.top() >= 20);
    QVERIFY(g->plotWidget()->width() - a.right() >= 19);
    QVERIFY(g->plotWidget()->height() - a.bottom() >= 34);

    for (const char* nome : {"grafico.png", "grafico.bmp"}) {
        QString f = QString::fromStdString((dir / nome).string());
        QVERIFY(g->saveImage(f));
        QImage lida(f);
        QVERIFY(!lida.isNull());
        QCOMPARE(lida.size(), g->plotWidget()->size());
    }
    QVERIFY(!g->saveImage(QString::fromStdString((dir / "nao/existe/x.png").string())));

    // through the save dialog: the extension is added when left out
    QString semExtensao = QString::fromStdString((dir / "cota_vazao").string());
    // the file dialog can take seconds to come up on a busy machine
    test::guardaModais(60000);
    test::quandoModal([semExtensao](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString("Salvar gráfico Cota x Vazão"));
        test::preencherArquivo(d, semExtensao);
    }, 50000);
    QVERIFY(g->salvarFigura("Salvar gráfico Cota x Vazão"));
    QImage bmp(semExtensao + ".bmp");
    QCOMPARE(bmp.size(), g->plotWidget()->size());
    test::quandoModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); }, 50000);
    QVERIFY(!g->salvarFigura("Salvar gráfico Cota x Área"));
}

namespace {

// Pixels of the picture near a colour (the red curve, the black marks).
int pixelsPerto(const QImage& img, QColor cor) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - cor.red()) + std::abs(c.green() - cor.green()) +
                    std::abs(c.blue() - cor.blue()) < 90)
                ++n;
        }
    return n;
}

// How many of the 20 measurement crosses of desenhar() show a dark pixel at
// their centre in a picture of the chart's size.
int marcasVisiveis(const QImage& img, const Grafico& g) {
    int n = 0;
    for (int i = 1; i <= 20; ++i) {
        const QPoint c = g.toPixel(i * 4.5, i * 22.0).toPoint();
        bool escuro = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor p = img.pixelColor(c + QPoint(dx, dy));
                if (p.red() + p.green() + p.blue() < 300) escuro = true;
            }
        n += escuro;
    }
    return n;
}

// The first page of a PDF as a picture, through pdftoppm; null without it.
QImage paginaPdf(const QString& pdf, int dpi) {
    const QString base = pdf + "-pagina";
    QProcess p;
    p.start("pdftoppm", {"-png", "-r", QString::number(dpi), "-singlefile", pdf, base});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QImage();
    return QImage(base + ".png");
}

} // namespace

void TestGrafico::picturesInEveryFormatShowMarksAndCurve() {
    std::unique_ptr<Grafico> g(novo());
    const QColor vermelho(255, 0, 0), preto(0, 0, 0);
    auto arquivo = [this](const char* nome) { return QString::fromStdString((dir / nome).string()); };

    // the asked size, whatever the widget's
    QVERIFY(g->saveImage(arquivo("grande.png"), 1200, 900));
    QImage png(arquivo("grande.png"));
    QCOMPARE(png.size(), QSize(1200, 900));
    QVERIFY(pixelsPerto(png, vermelho) > 500);
    QVERIFY(pixelsPerto(png, preto) > 200);

    // SVG: vector text that the SVG renderer reads and draws the same things
    QVERIFY(g->saveImage(arquivo("grafico.svg")));
    QSvgRenderer svg(arquivo("grafico.svg"));
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox(), QRect(QPoint(0, 0), g->plotWidget()->size()));
    QImage desenho(g->plotWidget()->size(), QImage::Format_RGB32);
    desenho.fill(Qt::white);
    {
        QPainter p(&desenho);
        svg.render(&p);
    }
    QVERIFY(pixelsPerto(desenho, vermelho) > 300);
    QCOMPARE(marcasVisiveis(desenho, *g), 19);  // the yellow marker covers the fifth
    QFile f(arquivo("grafico.svg"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    QVERIFY(texto.contains("<svg"));
    QVERIFY(!texto.contains("<image"));  // drawn as vectors, not a picture inside

    // PDF: one page of the chart's proportions, rendered by poppler
    QVERIFY(g->saveImage(arquivo("grafico.pdf")));
    QFile pdf(arquivo("grafico.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QImage pagina = paginaPdf(arquivo("grafico.pdf"), 96);
    if (pagina.isNull()) QSKIP("pdftoppm (poppler-utils) is not installed");
    QVERIFY(std::abs(pagina.width() - g->plotWidget()->width()) <= 2);
    QVERIFY(std::abs(pagina.height() - g->plotWidget()->height()) <= 2);
    QVERIFY(pixelsPerto(pagina, vermelho) > 300);
    QCOMPARE(marcasVisiveis(pagina, *g), 19);

    // what is no picture format, or cannot be written, is refused and leaves nothing
    QVERIFY(!g->saveImage(arquivo("grafico.txt")));
    QVERIFY(!QFileInfo::exists(arquivo("grafico.txt")));
    for (const char* nome : {"nao/existe/x.svg", "nao/existe/x.pdf"})
        QVERIFY2(!g->saveImage(arquivo(nome)), nome);

    // the save dialog: the extension follows the chosen filter; every chart
    // offers it in its right-click menu
    QStringList popup;
    for (QAction* a : g->popupMenu()->actions()) popup << a->text();
    QVERIFY2(popup.contains("Salvar figura..."), qPrintable(popup.join(", ")));
    test::guardaModais(60000);
    const QString semExtensao = arquivo("pelo_filtro");
    test::quandoModal([semExtensao](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        QVERIFY(d);
        QCOMPARE(d->nameFilters(), QStringList({"Arquivo BMP (*.bmp)", "Imagem PNG (*.png)",
                                                "Imagem SVG (*.svg)", "Documento PDF (*.pdf)"}));
        d->selectNameFilter("Imagem SVG (*.svg)");
        emit d->filterSelected("Imagem SVG (*.svg)");
        test::preencherArquivo(d, semExtensao);
    }, 50000);
    QVERIFY(g->salvarFigura("Salvar figura"));
    QVERIFY(QSvgRenderer(semExtensao + ".svg").isValid());

    // a page with a title block above the chart
    QPdfWriter w(arquivo("pagina.pdf"));
    w.setPageSize(QPageSize(QPageSize::A4));
    QVERIFY(g->desenharPagina(&w, {"Estação 123 - PONTE", "Rio: AZUL"}));
}

void TestGrafico::zoomRectangleStackAndBack() {
    std::unique_ptr<Grafico> g(novo());
    ComandosGrafico cmd(g.get());
    QSignalSpy zp(g.get(), &Grafico::zoomPan);
    auto inicial = g->model().view();
    QVERIFY(cmd.om_ZoomIn->isEnabled());
    QVERIFY(!cmd.om_ZoomOut->isEnabled());

    cmd.om_ZoomInClick();
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::ZoomWindow);
    QCOMPARE(g->zoomDepth(), 1);
    QVERIFY(!cmd.om_ZoomOut->isEnabled()); // enabled only when the zoom happens

    arrastar(g->plotWidget(), pixel(*g, 20, 300), pixel(*g, 60, 100));
    QCOMPARE(zp.count(), 1);
    QCOMPARE(zp.at(0).at(0).toBool(), false);
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::None);
    QVERIFY(cmd.om_ZoomOut->isEnabled());
    QVERIFY(g->popupZoomOut()->isEnabled());
    auto v = g->model().view();
    QVERIFY(qAbs(v.xLow - 20) < 1 && qAbs(v.xHigh - 60) < 1);
    QVERIFY(qAbs(v.yLow - 100) < 3 && qAbs(v.yHigh - 300) < 3);

    // zoom in twice more without dragging: two more views stored, unchanged
    cmd.om_ZoomInClick();
    cmd.om_ZoomInClick();
    QCOMPARE(g->zoomDepth(), 3);
    cmd.om_ZoomOutClick();
    QCOMPARE(g->model().view().xLow, v.xLow);
    QCOMPARE(g->model().view().yHigh, v.yHigh);
    cmd.om_ZoomOutClick();
    QCOMPARE(g->model().view().xLow, v.xLow);
    QVERIFY(cmd.om_ZoomOut->isEnabled());
    cmd.om_ZoomOutClick(); // back to the first view
    QCOMPARE(g->zoomDepth(), 0);
    QCOMPARE(g->model().view().xLow, inicial.xLow);
    QCOMPARE(g->model().view().yHigh, inicial.yHigh);
    QVERIFY(!cmd.om_ZoomOut->isEnabled());
    QVERIFY(!g->popupZoomOut()->isEnabled());
    // the widget's axes show the restored view
    QCOMPARE(g->toPixel(inicial.xLow, inicial.yLow).x(), g->plotArea().left());

    // a click in zoom-window mode is no zoom: the view stays, the mode too
    cmd.om_ZoomInClick();
    clicar(g->plotWidget(), pixel(*g, 50, 250));
    QCOMPARE(g->model().view().xHigh, inicial.xHigh);
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::ZoomWindow);
}

void TestGrafico::zoomStackLimit() {
    std::unique_ptr<Grafico> g(novo());
    ComandosGrafico cmd(g.get());
    for (int i = 0; i < 100; ++i) cmd.om_ZoomInClick();
    QCOMPARE(g->zoomDepth(), 100);
    QVERIFY(!cmd.om_ZoomIn->isEnabled());
    QVERIFY(!g->popupZoomIn()->isEnabled());
    cmd.om_ZoomInClick(); // refused
    QCOMPARE(g->zoomDepth(), 100);
    cmd.GraficoZoomPan(false);
    cmd.om_ZoomOutClick();
    QCOMPARE(g->zoomDepth(), 99);
    QVERIFY(cmd.om_ZoomIn->isEnabled());
    QVERIFY(g->popupZoomIn()->isEnabled());
    cmd.reiniciar();
    QCOMPARE(g->zoomDepth(), 0);
    QVERIFY(!cmd.om_ZoomOut->isEnabled());

    // a chart without the commands manages its own popup states
    Grafico solto;
    QVERIFY(!solto.popupZoomOut()->isEnabled());
    solto.popupZoomIn()->trigger();
    QCOMPARE(solto.zoomDepth(), 1);
    QVERIFY(solto.popupZoomOut()->isEnabled());
    solto.popupZoomOut()->trigger();
    QCOMPARE(solto.zoomDepth(), 0);
    QVERIFY(!solto.popupZoomOut()->isEnabled());
}

void TestGrafico::panMovesTheViewButKeepsTheStack() {
    std::unique_ptr<Grafico> g(novo());
    ComandosGrafico cmd(g.get());
    QSignalSpy zp(g.get(), &Grafico::zoomPan);
    QSignalSpy cl(g.get(), &Grafico::clicked);
    cmd.mnuPanClick();
    QVERIFY(cmd.mnuPan->isChecked());
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::Pan);
    auto antes = g->model().view();
    arrastar(g->plotWidget(), pixel(*g, 50, 250), pixel(*g, 40, 250));
    auto depois = g->model().view();
    QVERIFY(qAbs((depois.xLow - antes.xLow) - 10) < 1);
    QVERIFY(qAbs(depois.yLow - antes.yLow) < 3);
    QCOMPARE(zp.count(), 1);
    QCOMPARE(zp.at(0).at(0).toBool(), true);
    QVERIFY(!cmd.om_ZoomOut->isEnabled());
    // no position tracking while a mouse mode is active
    QSignalSpy mv(g.get(), &Grafico::mouseMoveInChart);
    auto ultima = g->lastMousePosition();
    enviarMouse(g->plotWidget(), QEvent::MouseMove, pixel(*g, 70, 70), Qt::NoButton);
    QCOMPARE(mv.count(), 0);
    QVERIFY(g->lastMousePosition() == ultima);
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::Pan);
    // a click in pan mode selects nothing but is still reported
    clicar(g->plotWidget(), pixel(*g, 4.5, 22));
    QCOMPARE(cl.count(), 1);
    QCOMPARE(cl.at(0).at(0).toLongLong(), -1LL);

    // zoom in while panning: zoom-window mode; after the zoom no mode, Pan still checked
    cmd.om_ZoomInClick();
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::ZoomWindow);
    arrastar(g->plotWidget(), pixel(*g, 30, 300), pixel(*g, 60, 150));
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::None);
    QVERIFY(cmd.mnuPan->isChecked());
    cmd.mnuPanClick();
    QVERIFY(!cmd.mnuPan->isChecked());
    QCOMPARE(g->mouseMode(), Grafico::MouseMode::None);
}

void TestGrafico::logarithmicAxes() {
    std::unique_ptr<Grafico> g(novo());
    ComandosGrafico cmd(g.get());
    g->model().scaleX().setRange(-3, 100); // the lower end below zero
    cmd.om_logXClick();
    cmd.om_logYClick();
    QVERIFY(cmd.om_logX->isChecked() && !cmd.om_linearX->isChecked());
    auto& sx = g->model().scaleX();
    QVERIFY(sx.logarithmic());
    QCOMPARE(sx.rangeLow(), 0.16); // the lowest positive value drawn (the curve's first point)
    QCOMPARE(sx.decimals(), views::TScale::AutoDecimals);
    QVERIFY(g->model().scaleY().logarithmic());
    // decades are equally spaced on screen
    double p1 = g->toPixel(1, 100).x(), p10 = g->toPixel(10, 100).x(), p100 = g->toPixel(100, 100).x();
    QVERIFY(qAbs((p10 - p1) - (p100 - p10)) < 1);
    // drawing with items at zero and below (the axes through the origin) works
    QImage img = g->image();
    QCOMPARE(img.pixelColor(pixel(*g, 22.5, 110)), QColor(255, 255, 0));
    // clicking still finds items that the scales can place
    clicar(g->plotWidget(), pixel(*g, 45, 220) + QPoint(1, 1));
    auto n = g->nearestToLastPosition();
    QVERIFY(n);
    QCOMPARE(g->model().items()[*n].x, 45.0);

    cmd.om_linearXClick();
    cmd.om_LinearYClick();
    QVERIFY(!sx.logarithmic());
    QCOMPARE(sx.decimals(), 2);
    QVERIFY(cmd.om_linearX->isChecked() && !cmd.om_logX->isChecked());
}

void TestGrafico::clickReturnsTheNearestItem() {
    std::unique_ptr<Grafico> g(novo());
    QSignalSpy cl(g.get(), &Grafico::clicked);
    QSignalSpy mv(g.get(), &Grafico::mouseMoveInChart);
    // near the tenth measurement (item 4 + 9: four auxiliary line items first)
    clicar(g->plotWidget(), pixel(*g, 45, 220) + QPoint(2, -2));
    QCOMPARE(cl.count(), 1);
    qint64 n = cl.at(0).at(0).toLongLong();
    QCOMPARE(n, 13LL);
    QCOMPARE(g->model().items()[size_t(n)].y, 220.0);
    QVERIFY(mv.count() >= 1);
    auto pos = g->lastMousePosition();
    QVERIFY(pos && qAbs(pos->x() - 45) < 1);

    // outside the plotting area the last position is kept
    enviarMouse(g->plotWidget(), QEvent::MouseMove, QPoint(2, 2), Qt::NoButton);
    QVERIFY(qAbs(g->lastMousePosition()->x() - 45) < 1);

    // an empty chart: the click reports -1
    g->model().clear();
    g->replot();
    clicar(g->plotWidget(), pixel(*g, 45, 220));
    QCOMPARE(cl.count(), 2);
    QCOMPARE(cl.at(1).at(0).toLongLong(), -1LL);
}

void TestGrafico::auxiliaryAxesUpToEight() {
    std::unique_ptr<Grafico> g(novo());
    ComandosGrafico cmd(g.get());
    QVERIFY(cmd.om_Auxiliares[0]->isVisible());
    QCOMPARE(cmd.om_Auxiliares[0]->text(), QString("X = 0, Y = 0"));
    QVERIFY(!cmd.om_Auxiliares[1]->isVisible());

    // through the two number inputs
    test::quandoModal([](QWidget* w) {
        QCOMPARE(w->windowTitle(), QString("Eixo X (cm)"));
        w->findChild<QLineEdit*>("edtNumero")->setText("40");
        test::quandoModal([](QWidget* w2) {
            QCOMPARE(w2->windowTitle(), QString("Eixo Y (cm)"));
            w2->findChild<QLineEdit*>("edtNumero")->setText("250");
            w2->findChild<QPushButton*>("bo_Ok")->click();
        });
        w->findChild<QPushButton*>("bo_Ok")->click();
    });
    QVERIFY(cmd.Criarnovoeixo1Click());
    QCOMPARE(g->model().auxiliaryAxisCount(), 2);
    QVERIFY(cmd.om_Auxiliares[1]->isVisible());
    QCOMPARE(cmd.om_Auxiliares[1]->text(), QString("X = 40, Y = 250"));
    // the marker is on top again, at the same measurement
    QVERIFY(g->model().hasMarker());
    QCOMPARE(g->model().items().back().x, 22.5);

    // cancelling the first input draws nothing
    auto n = g->model().size();
    test::quandoModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    QVERIFY(!cmd.Criarnovoeixo1Click());
    QCOMPARE(g->model().size(), n);

    for (int k = 3; k <= 8; ++k) QVERIFY(cmd.criarEixo(k, k * 10));
    QCOMPARE(cmd.om_Auxiliares[7]->text(), QString("X = 8, Y = 80"));
    n = g->model().size();
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    QVERIFY(!cmd.Criarnovoeixo1Click());
    QVERIFY(m.vista);
    QCOMPARE(m.caption, QString("Atenção!"));
    QCOMPARE(m.text, QString("Gráfico já possui o limite de eixos (8)"));
    QCOMPARE(g->model().size(), n);
    QCOMPARE(g->model().auxiliaryAxisCount(), 8);

    // a fresh drawing resets the pairs
    desenhar(g->model());
    cmd.atualizarAuxiliares();
    QVERIFY(!cmd.om_Auxiliares[1]->isVisible());
}

void TestGrafico::gridAndCopy() {
    std::unique_ptr<Grafico> g(novo());
    ComandosGrafico cmd(g.get());
    QVERIFY(cmd.om_SemLinhas->isChecked());
    g->model().scaleX().setGridDistance(25);
    g->model().scaleY().setGridDistance(100);
    cmd.om_LinhasSolidasClick();
    QCOMPARE(g->model().gridStyle(), views::GridStyle::Solid);
    QVERIFY(cmd.om_LinhasSolidas->isChecked() && !cmd.om_SemLinhas->isChecked());
    QImage img = g->image();
    // the grid lies on the tick labels (every 20 on x, 100 on y), not at the
    // grid distance, and is a light tint of maroon (away from every item)
    const QColor fundo = img.pixelColor(pixel(*g, 70, 450));
    const QColor linha = img.pixelColor(pixel(*g, 60, 450));
    QVERIFY2(linha != fundo, qPrintable(linha.name()));
    QVERIFY2(linha.red() > 128 && linha.green() < fundo.green() && linha.green() > 128,
             qPrintable(linha.name()));
    QCOMPARE(img.pixelColor(pixel(*g, 75, 450)), fundo);
    QCOMPARE(img.pixelColor(pixel(*g, 50, 400)), linha);
    cmd.om_PontosClick();
    QVERIFY(cmd.om_Pontos->isChecked() && !cmd.om_LinhasSolidas->isChecked());
    img = g->image();
    QVERIFY(img.pixelColor(pixel(*g, 60, 400)) != fundo);
    QCOMPARE(img.pixelColor(pixel(*g, 60, 450)), fundo);
    cmd.om_SemLinhasClick();
    QCOMPARE(g->model().gridStyle(), views::GridStyle::None);

    g->setBackgroundColor(QColor(0, 0, 128));
    QCOMPARE(g->image().pixelColor(pixel(*g, 90, 40)), QColor(0, 0, 128));

    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    cmd.Salvarfigura1Click();
    QVERIFY(m.vista);
    QCOMPARE(m.caption, QString(""));
    QCOMPARE(m.text, QString("Figura copiada para área de tranferência"));
    QImage copia = QApplication::clipboard()->image();
    QCOMPARE(copia.size(), g->size());
}

QTEST_MAIN(TestGrafico)
#include "test_grafico.moc"

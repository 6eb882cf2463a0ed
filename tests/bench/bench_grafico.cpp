// Analysis chart: building the item list of 3000 measurement marks and 20
// fitted curves (102 points each) and finding the item nearest a click, and,
// when built with the window library, replotting that chart against
// QCustomPlot's own scatter graph and curves over the same points.
// Prints the times; goal: the chart's replot within 1.5x of the plain graph.
//
// The replot half needs Qt and the chart widget: it is compiled when the
// target links tarvo_ui (Qt headers on the include path); otherwise only the
// display-list half runs.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "views/chartmodel.h"

#if __has_include(<QApplication>)
#define TARVO_BENCH_WIDGET 1
#include <QApplication>
#include <QElapsedTimer>

#include "qcustomplot.h"
#include "ui/views/Grafico.h"
#endif

using namespace tarvo;
using Clock = std::chrono::steady_clock;

namespace {

struct Pontos {
    std::vector<double> q, h;
};

Pontos medicoes(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    Pontos p;
    for (int i = 0; i < n; ++i) {
        double h = 20 + u(rng) * 480;
        p.q.push_back(0.0004 * h * h * (0.9 + 0.2 * u(rng)));
        p.h.push_back(h);
    }
    return p;
}

double curva(int c, int i, double* h) {
    *h = 20 + i * 4.6;
    return (0.0003 + c * 0.00001) * *h * *h;
}

void desenhar(views::ChartModel& m, const Pontos& p) {
    m.clear();
    m.scaleX().setRange(0, 110);
    m.scaleY().setRange(0, 520);
    m.addAuxiliaryAxes(0, 0);
    m.setDataColor(views::cores::Preto);
    for (std::size_t i = 0; i < p.q.size(); ++i) m.markAt(p.q[i], p.h[i], views::MarkCross);
    m.setPenStyle(views::PenStyle::Solid);
    for (int c = 0; c < 20; ++c) {
        m.setDataColor(static_cast<views::Cor>(0x10 * c));
        m.setLineWidth(1 + c % 3);
        for (int i = 0; i <= 101; ++i) {
            double h;
            double q = curva(c, i, &h);
            if (i == 0) m.moveTo(q, h);
            else m.drawTo(q, h);
        }
    }
    m.setLineWidth(1);
    m.putMarker(p.q[0], p.h[0]);
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

} // namespace

int main(int argc, char** argv) {
    const int marks = 3000;
    const int rounds = 60;
    Pontos p = medicoes(marks);

    {
        views::ChartModel m;
        auto t0 = Clock::now();
        for (int r = 0; r < rounds; ++r) desenhar(m, p);
        auto t1 = Clock::now();
        views::PlotArea a{40, 20, 740, 545};
        std::size_t soma = 0;
        for (int r = 0; r < 1000; ++r) soma += *m.nearestItem(a, 40 + r % 700, 20 + r % 500);
        auto t2 = Clock::now();
        std::printf("display list: build %.3f ms, nearest-item lookup %.4f ms (%zu items, %zu)\n",
                    ms(t1 - t0) / rounds, ms(t2 - t1) / 1000, m.size(), soma % 7);
    }

#ifdef TARVO_BENCH_WIDGET
    QApplication app(argc, argv);
    ui::Grafico g;
    g.resize(800, 600);
    g.show();
    desenhar(g.model(), p);
    g.replot();

    QCustomPlot plain;
    plain.resize(800, 600);
    plain.show();
    auto* graph = plain.addGraph();
    graph->setLineStyle(QCPGraph::lsNone);
    graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCross, 7));
    graph->setData(QVector<double>(p.q.begin(), p.q.end()), QVector<double>(p.h.begin(), p.h.end()));
    for (int c = 0; c < 20; ++c) {
        auto* cu = new QCPCurve(plain.xAxis, plain.yAxis);
        QVector<double> x, y;
        for (int i = 0; i <= 101; ++i) {
            double h;
            x << curva(c, i, &h);
            y << h;
        }
        cu->setData(x, y);
        cu->setPen(QPen(QColor(0x10 * c, 0, 0), 1 + c % 3));
    }
    plain.xAxis->setRange(0, 110);
    plain.yAxis->setRange(0, 520);
    plain.replot();

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rounds; ++i) g.replot();
    double a = double(t.nsecsElapsed()) / 1e6 / rounds;
    t.start();
    for (int i = 0; i < rounds; ++i) plain.replot();
    double b = double(t.nsecsElapsed()) / 1e6 / rounds;
    std::printf("replot: chart %.2f ms, QCustomPlot scatter + curves %.2f ms, ratio %.2f (goal <= 1.5)\n",
                a, b, a / b);
#else
    (void)argc;
    (void)argv;
    std::printf("replot comparison skipped: built without the window library\n");
#endif
    return 0;
}

// The chart's display list, scales, zoom stack and click lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "views/chartmodel.h"

using namespace tarvo::views;

TEST(ChartModel, ItemsKeepThePenInForceWhenAdded) {
    ChartModel m;
    m.setDataColor(0x0000FF);
    m.setLineWidth(3);
    m.setPenStyle(PenStyle::Dash);
    m.moveTo(1, 2);
    m.drawTo(3, 4);
    m.setDataColor(cores::Aqua);
    m.setLineWidth(0); // widths below 1 become 1
    m.setPenStyle(PenStyle::Solid);
    m.markAt(5, 6, MarkDiamond);
    m.textAt(7, 8, "Trecho 1");

    ASSERT_EQ(m.size(), 4u);
    const auto& it = m.items();
    EXPECT_EQ(it[0].kind, ItemKind::MoveTo);
    EXPECT_EQ(it[1].kind, ItemKind::DrawTo);
    EXPECT_EQ(it[1].color, 0x0000FFu);
    EXPECT_EQ(it[1].lineWidth, 3);
    EXPECT_EQ(it[1].penStyle, PenStyle::Dash);
    EXPECT_EQ(it[2].kind, ItemKind::Mark);
    EXPECT_EQ(it[2].mark, MarkDiamond);
    EXPECT_EQ(it[2].color, cores::Aqua);
    EXPECT_EQ(it[2].lineWidth, 1);
    EXPECT_EQ(it[3].text, "Trecho 1");

    auto rev = m.revision();
    m.removeLastItem();
    EXPECT_EQ(m.size(), 3u);
    EXPECT_GT(m.revision(), rev);
    m.clear();
    EXPECT_TRUE(m.empty());
    m.removeLastItem(); // harmless on an empty list
    EXPECT_TRUE(m.empty());
    // the pen survives a clear
    EXPECT_EQ(m.dataColor(), cores::Aqua);
}

TEST(ChartModel, MarkerStaysLastAndRemovingItNeverTakesAnotherItem) {
    ChartModel m;
    m.markAt(10, 100, MarkCross);
    m.putMarker(10, 100);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_TRUE(m.hasMarker());
    EXPECT_EQ(m.items().back().mark, MarkBoldCross);
    EXPECT_EQ(m.items().back().color, cores::Amarelo);

    // moving the marker replaces it, it does not pile up
    m.putMarker(20, 200);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m.items().back().x, 20);

    // removing twice removes the marker only
    EXPECT_TRUE(m.removeMarker());
    EXPECT_FALSE(m.removeMarker());
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m.items()[0].mark, MarkCross);

    // drawing over it, then putting it back where it was
    m.setDataColor(cores::Preto);
    m.markAt(30, 300, MarkCross);
    EXPECT_TRUE(m.restoreMarker());
    EXPECT_EQ(m.size(), 3u);
    EXPECT_TRUE(m.hasMarker());
    EXPECT_EQ(m.items().back().y, 200);
    EXPECT_EQ(m.dataColor(), cores::Amarelo);

    // another look (the data charts' red circle) is kept when put back
    m.putMarker(5, 50, cores::Vermelho, MarkCircle);
    m.removeMarker();
    m.markAt(1, 1, MarkCross);
    m.restoreMarker();
    EXPECT_EQ(m.items().back().mark, MarkCircle);
    EXPECT_EQ(m.items().back().color, cores::Vermelho);

    m.clear();
    EXPECT_FALSE(m.restoreMarker());
}

TEST(ChartModel, AuxiliaryAxesUpToEight) {
    ChartModel m;
    EXPECT_TRUE(m.addAuxiliaryAxes(0, 0));
    EXPECT_EQ(m.auxiliaryAxisCaption(1), "X = 0, Y = 0");
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m.items()[0].x, 0);
    EXPECT_EQ(m.items()[0].y, -10000);
    EXPECT_EQ(m.items()[1].y, 10000);
    EXPECT_EQ(m.items()[3].x, 10000);
    EXPECT_EQ(m.items()[3].penStyle, PenStyle::DashDotDot);
    EXPECT_EQ(m.items()[3].color, cores::Preto);
    for (int k = 2; k <= 8; ++k) EXPECT_TRUE(m.addAuxiliaryAxes(k * 10.4, -k * 100.6));
    EXPECT_EQ(m.auxiliaryAxisCaption(2), "X = 21, Y = -201");
    ChartModel meio;
    meio.addAuxiliaryAxes(40.5, -0.4);
    EXPECT_EQ(meio.auxiliaryAxisCaption(1), "X = 41, Y = 0");
    auto before = m.size();
    EXPECT_FALSE(m.canAddAuxiliaryAxes());
    EXPECT_FALSE(m.addAuxiliaryAxes(1, 1));
    EXPECT_EQ(m.size(), before);
    EXPECT_EQ(m.auxiliaryAxisCount(), 8);
    EXPECT_EQ(m.auxiliaryAxisCaption(9), "");
    // the pen stays dash-dot-dot for what is drawn next
    EXPECT_EQ(m.penStyle(), PenStyle::DashDotDot);
    m.clear();
    EXPECT_EQ(m.auxiliaryAxisCount(), 0);
}

TEST(ZoomStack, PushPopAndTheHundredLimit) {
    ChartModel m;
    m.scaleX().setRange(0, 100);
    m.scaleY().setRange(50, 500);
    // two zoom-ins without a drag store the same view twice
    EXPECT_TRUE(m.pushView());
    EXPECT_TRUE(m.pushView());
    m.setView({10, 60, 20, 70});
    EXPECT_TRUE(m.popView());
    EXPECT_EQ(m.scaleX().rangeLow(), 0);
    EXPECT_EQ(m.scaleY().rangeHigh(), 500);
    EXPECT_EQ(m.zoomStack().depth(), 1);
    EXPECT_TRUE(m.popView());
    EXPECT_FALSE(m.popView());

    for (int i = 0; i < ZoomStack::MaxDepth; ++i) {
        m.scaleX().setRange(i, i + 10);
        ASSERT_TRUE(m.pushView());
    }
    EXPECT_FALSE(m.zoomStack().canPush());
    EXPECT_FALSE(m.pushView());
    EXPECT_EQ(m.zoomStack().depth(), 100);
    EXPECT_TRUE(m.popView());
    EXPECT_EQ(m.scaleX().rangeLow(), 99);
    EXPECT_TRUE(m.zoomStack().canPush());
}

TEST(ZoomStack, RestoringAViewAboveTheCurrentOne) {
    // The stored view lies wholly above the current range: restoring it as a
    // whole gives exactly the stored ends.
    ChartModel m;
    m.setView({0, 0, 1, 1});
    m.pushView();
    m.setView({-100, -100, -50, -50});
    m.popView();
    EXPECT_EQ(m.view().xLow, 0);
    EXPECT_EQ(m.view().xHigh, 1);
    // setting one end past the other pushes the other along
    TScale s;
    s.setRange(0, 10);
    s.setRangeLow(20);
    EXPECT_EQ(s.rangeLow(), 20);
    EXPECT_GT(s.rangeHigh(), 20);
    s.setRangeHigh(5);
    EXPECT_EQ(s.rangeHigh(), 5);
    EXPECT_LT(s.rangeLow(), 5);
}

TEST(TScale, RangesAndMinimumSpan) {
    TScale s;
    s.setRange(10, 2); // swapped
    EXPECT_EQ(s.rangeLow(), 2);
    EXPECT_EQ(s.rangeHigh(), 10);
    s.setRange(5, 5); // widened to the minimum range
    EXPECT_LT(s.rangeLow(), s.rangeHigh());
    EXPECT_NEAR(s.rangeHigh() - s.rangeLow(), 1e-10, 1e-12);
    s.setRange(std::nan(""), 3); // ignored
    EXPECT_NEAR(s.rangeLow(), 5, 1e-9);
}

TEST(TScale, LinearTicksAndLabels) {
    struct Caso {
        double lo, hi;
        int decimals;
        std::vector<std::string> labels;
    };
    std::vector<Caso> casos = {
        {0, 100, 0, {"0", "20", "40", "60", "80", "100"}},
        {-0.3, 0.3, TScale::AutoDecimals, {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
        {95, 101, 2, {"95.00", "96.00", "97.00", "98.00", "99.00", "100.00", "101.00"}},
        {1.01, 1.03, TScale::AutoDecimals, {"1.01", "1.015", "1.02", "1.025", "1.03"}},
    };
    for (const auto& c : casos) {
        TScale s;
        s.setRange(c.lo, c.hi);
        s.setDecimals(c.decimals);
        auto t = s.ticks();
        std::vector<std::string> got;
        for (double v : t) got.push_back(s.label(v));
        EXPECT_EQ(got, c.labels) << c.lo << ".." << c.hi;
    }
    // at least three ticks even on a narrow range
    TScale s;
    s.setRange(0.001, 0.0019);
    EXPECT_GE(s.ticks().size(), 3u);
    s.setRange(0, 100);
    EXPECT_EQ(s.tickDistance(), 20);
}

TEST(TScale, LogarithmicScale) {
    TScale s;
    s.setRange(-5, 1000);
    s.setLogarithmic(true, 0.5);
    EXPECT_EQ(s.rangeLow(), 0.5);
    EXPECT_EQ(s.rangeHigh(), 1000);
    auto t = s.ticks();
    EXPECT_EQ(t, (std::vector<double>{1, 10, 100, 1000}));
    s.setDecimals(TScale::AutoDecimals);
    EXPECT_EQ(s.label(0.01), "0.01");
    EXPECT_EQ(s.label(1000), "1000");
    // a narrow logarithmic range still gets three ticks
    s.setRange(2, 7);
    EXPECT_GE(s.ticks().size(), 3u);
    // a non-positive end is refused
    s.setRangeLow(-1);
    EXPECT_EQ(s.rangeLow(), 2);
    // pixels: decades are equally spaced
    s.setRange(1, 100);
    EXPECT_NEAR(*s.toPixel(10, 0, 200, false), 100, 1e-9);
    EXPECT_FALSE(s.toPixel(0, 0, 200, false).has_value());
    EXPECT_NEAR(s.fromPixel(100, 0, 200, false), 10, 1e-9);
    // switching to log with nothing positive drawn starts at high/1000
    TScale u;
    u.setRange(-10, 50);
    u.setLogarithmic(true);
    EXPECT_DOUBLE_EQ(u.rangeLow(), 0.05);
    u.setLogarithmic(false);
    EXPECT_FALSE(u.logarithmic());
}

TEST(ChartModel, LogAxisStartsAtLowestPositiveValueDrawn) {
    ChartModel m;
    m.addAuxiliaryAxes(0, 0); // lines from -10000 to 10000 through the origin
    m.markAt(0.7, 120, MarkCross);
    m.markAt(30, 400, MarkCross);
    m.scaleX().setRange(-1, 31);
    m.setLogX(true);
    EXPECT_EQ(m.scaleX().rangeLow(), 0.7);
    EXPECT_EQ(m.scaleX().rangeHigh(), 31);
}

TEST(ChartModel, NearestItemInPixels) {
    ChartModel m;
    m.scaleX().setRange(0, 100);
    m.scaleY().setRange(0, 1000);
    PlotArea a{40, 20, 100, 100}; // 1 px per unit horizontally, 10 units vertically
    m.markAt(10, 500, MarkCross);  // pixel (50, 70)
    m.markAt(10, 500, MarkCross);  // same place: the first wins
    m.markAt(50, 100, MarkCross);  // pixel (90, 130)
    m.moveTo(0, -10000);           // far outside, still an item
    auto n = m.nearestItem(a, 52, 72);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 0u);
    // 30 units away horizontally but only 3 pixels away vertically: pixels decide
    n = m.nearestItemToValue(a, 53, 100);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 2u);
    EXPECT_FALSE(ChartModel().nearestItem(a, 0, 0));

    // an item a logarithmic scale cannot place is skipped
    ChartModel l;
    l.markAt(0, 100, MarkCross);
    l.markAt(5, 100, MarkCross);
    l.scaleX().setRange(1, 10);
    l.scaleY().setRange(1, 1000);
    l.setLogX(true);
    n = l.nearestItem(a, 40, 50);
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 1u);
}

TEST(ChartModel, FitToData) {
    ChartModel m;
    m.fitToData(); // nothing drawn: ranges stay
    EXPECT_EQ(m.scaleX().rangeHigh(), 1);
    m.moveTo(2, 100);
    m.drawTo(12, 300);
    m.fitToData(0.1);
    EXPECT_DOUBLE_EQ(m.scaleX().rangeLow(), 1);
    EXPECT_DOUBLE_EQ(m.scaleX().rangeHigh(), 13);
    EXPECT_DOUBLE_EQ(m.scaleY().rangeLow(), 80);
    EXPECT_DOUBLE_EQ(m.scaleY().rangeHigh(), 320);
}

TEST(ChartHelpers, ClipSegment) {
    // the vertical axis line through x = 5 from -10000 to 10000, view 0..10 x 1..100
    double x0 = 5, y0 = -10000, x1 = 5, y1 = 10000;
    ASSERT_TRUE(clipSegment(x0, y0, x1, y1, 0, 10, 1, 100));
    EXPECT_DOUBLE_EQ(y0, 1);
    EXPECT_DOUBLE_EQ(y1, 100);
    EXPECT_DOUBLE_EQ(x0, 5);
    // wholly outside
    x0 = 20, y0 = 0, x1 = 30, y1 = 50;
    EXPECT_FALSE(clipSegment(x0, y0, x1, y1, 0, 10, 1, 100));
    // a diagonal cut on both ends
    x0 = -10, y0 = -10, x1 = 20, y1 = 20;
    ASSERT_TRUE(clipSegment(x0, y0, x1, y1, 0, 10, 0, 10));
    EXPECT_DOUBLE_EQ(x0, 0);
    EXPECT_DOUBLE_EQ(y1, 10);
}

TEST(ChartHelpers, MeasurementRangeMargins) {
    // plain 3% on each side
    auto r = faixaComMargem(100, 200);
    EXPECT_DOUBLE_EQ(r[0], 97);
    EXPECT_DOUBLE_EQ(r[1], 203);
    // a small positive minimum: the axis starts at exactly 0.01
    r = faixaComMargem(0.5, 100);
    EXPECT_DOUBLE_EQ(r[0], 0.01);
    EXPECT_DOUBLE_EQ(r[1], 100 + 0.49);
    // a minimum of 0 keeps the plain margin (and goes below zero)
    r = faixaComMargem(0, 100);
    EXPECT_DOUBLE_EQ(r[0], -3);
}

TEST(ChartHelpers, ClickCoordinateText) {
    struct Caso {
        double v;
        const char* texto;
    };
    for (auto c : std::vector<Caso>{{12.345, "12.35"},
                                    {0, "0.00"},
                                    {-0.001, "0.00"},
                                    {123456.789, "123456.80"},
                                    {1234567.891, "1234568.00"},
                                    {-1234567.891, "-1234568.0"}}) // cut to 10 characters
        EXPECT_EQ(textoCoordenada(c.v), c.texto) << c.v;
    // same text for two values equal to two decimals
    EXPECT_EQ(textoCoordenada(150.004), textoCoordenada(149.996));
}

TEST(ChartModel, FilledAreasStayUnderEveryOtherItem) {
    // Whatever was drawn before, a fill goes after the fills and before the
    // rest; removing the fills leaves the other items in their order.
    const std::vector<Vertice> tri{{0, 0}, {1, 0}, {0, 1}};
    struct Caso {
        const char* nome;
        std::vector<ItemKind> antes;  // drawn before the fills
        bool marcador;                // the current-measurement marker last
    } casos[] = {
        {"empty chart", {}, false},
        {"marks and a curve", {ItemKind::Mark, ItemKind::Mark, ItemKind::MoveTo, ItemKind::DrawTo}, false},
        {"with the marker", {ItemKind::Mark, ItemKind::Text}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ChartModel m;
        for (auto k : c.antes) {
            if (k == ItemKind::Mark) m.markAt(1, 2, MarkCross);
            if (k == ItemKind::MoveTo) m.moveTo(1, 2);
            if (k == ItemKind::DrawTo) m.drawTo(3, 4);
            if (k == ItemKind::Text) m.textAt(1, 2, "t");
        }
        if (c.marcador) m.putMarker(1, 2);
        const auto semFill = m.items();

        m.setDataColor(cores::Vermelho);
        ASSERT_TRUE(m.fillPolygon(tri, 40));
        m.setDataColor(cores::Azul);
        ASSERT_TRUE(m.fillPolygon(tri, 300));  // opacity clamped
        EXPECT_FALSE(m.fillPolygon({{0, 0}, {1, 1}}, 40));  // not an area
        ASSERT_EQ(m.size(), semFill.size() + 2);
        EXPECT_EQ(m.fillCount(), 2u);
        // the fills first, in the order they were added, with their colour
        EXPECT_EQ(m.items()[0].kind, ItemKind::Fill);
        EXPECT_EQ(m.items()[0].color, cores::Vermelho);
        EXPECT_EQ(m.items()[0].opacity, 40);
        EXPECT_EQ(m.items()[1].color, cores::Azul);
        EXPECT_EQ(m.items()[1].opacity, 255);
        EXPECT_EQ(m.items()[1].polygon.size(), 3u);
        for (size_t i = 2; i < m.size(); ++i) EXPECT_NE(m.items()[i].kind, ItemKind::Fill);
        EXPECT_EQ(m.hasMarker(), c.marcador);

        auto rev = m.revision();
        EXPECT_EQ(m.removeFills(), 2u);
        EXPECT_GT(m.revision(), rev);
        ASSERT_EQ(m.size(), semFill.size());
        for (size_t i = 0; i < m.size(); ++i) {
            EXPECT_EQ(m.items()[i].kind, semFill[i].kind);
            EXPECT_EQ(m.items()[i].x, semFill[i].x);
        }
        EXPECT_EQ(m.removeFills(), 0u);
    }
}

TEST(ChartModel, FilledAreasAreNeitherPickedNorCountedInTheBounds) {
    ChartModel m;
    m.scaleX().setRange(0, 100);
    m.scaleY().setRange(0, 100);
    m.markAt(90, 90, MarkCross);
    // a large area right under the click point
    m.fillPolygon({{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}, 60);
    const PlotArea a{0, 0, 100, 100};
    auto n = m.nearestItemToValue(a, 10, 10);
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(m.items()[*n].kind, ItemKind::Mark);
    auto b = m.bounds();
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->xMin, 90);
    EXPECT_EQ(b->yMax, 90);
    // only fills: nothing to pick, no bounds
    ChartModel s;
    s.fillPolygon({{0, 0}, {1, 0}, {0, 1}}, 60);
    EXPECT_FALSE(s.nearestItemToValue(a, 0, 0).has_value());
    EXPECT_FALSE(s.bounds().has_value());
    s.clear();
    EXPECT_EQ(s.fillCount(), 0u);
}

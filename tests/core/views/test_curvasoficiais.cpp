// Official curves as reference lines on the measurement chart: the sampled
// line of each kind of segment, the segments a period choice draws, and the
// layer that takes them off again without disturbing the rest.
#include <gtest/gtest.h>

#include <cmath>

#include "views/curvasoficiais.h"

using namespace tarvo;
using namespace tarvo::views;
using curves::CurvaOficial;

namespace {

Date d(int y, int m, int dd) { return Date{y, m, dd}; }

CurvaOficial potencia(int nivel, Date ini, Date fim, std::optional<double> hmin,
                      std::optional<double> hmax, double a = 20, double h0 = 0.5, double n = 2) {
    CurvaOficial c;
    c.nivel = nivel;
    c.inicio = ini;
    c.fim = fim;
    c.cotaMin = hmin;
    c.cotaMax = hmax;
    c.tipoEquacao = 1;
    c.a = a;
    c.h0 = h0;
    c.n = n;
    return c;
}

} // namespace

TEST(LinhaCurvaOficial, SamplesWithinBothRangesAndFollowsTheEquation) {
    // power law from h0 = 50 cm; asked from 0 to 400 cm, segment bounded to 300
    auto c = potencia(2, d(2000, 1, 1), d(2005, 12, 31), std::nullopt, 300.0);
    auto pecas = curves::linhaCurvaOficial(c, 0, 400, 50);
    ASSERT_EQ(pecas.size(), 1u); // below h0 nothing, then one run
    auto& p = pecas[0];
    EXPECT_DOUBLE_EQ(p.front().cota, 50); // starts at its zero of flow
    EXPECT_DOUBLE_EQ(p.front().vazao, 0);
    EXPECT_DOUBLE_EQ(p.back().cota, 300);
    EXPECT_NEAR(p.back().vazao, 20 * std::pow(2.5, 2), 1e-9);
    for (size_t i = 1; i < p.size(); ++i) {
        EXPECT_LT(p[i - 1].cota, p[i].cota);
        EXPECT_NEAR(p[i].vazao, 20 * std::pow(p[i].cota / 100 - 0.5, 2), 1e-9);
    }
    // ranges that do not meet, or a degenerate request: nothing
    EXPECT_TRUE(curves::linhaCurvaOficial(c, 310, 400).empty());
    EXPECT_TRUE(curves::linhaCurvaOficial(c, 200, 200).empty());
    EXPECT_TRUE(curves::linhaCurvaOficial(c, 0, 40).empty());
}

TEST(LinhaCurvaOficial, TableIsDrawnThroughItsOwnPointsAndPolynomialBreaksWhereNegative) {
    CurvaOficial t;
    t.tipoCurva = 2;
    t.cotaMin = 100;
    t.cotaMax = 130;
    t.passo = 10;
    t.tabela = {1, 5, 2, 8}; // not monotone: a coarse sampling would miss the 5
    auto pecas = curves::linhaCurvaOficial(t, 0, 1000, 4);
    ASSERT_EQ(pecas.size(), 1u);
    bool viuPico = false;
    for (auto& p : pecas[0]) viuPico |= p.cota == 110 && p.vazao == 5;
    EXPECT_TRUE(viuPico);
    EXPECT_DOUBLE_EQ(pecas[0].front().vazao, 1);
    EXPECT_DOUBLE_EQ(pecas[0].back().vazao, 8);

    // Q = 1 - 2 H + H^2 = (H - 1)^2 is >= 0 everywhere; Q = -1 + H^2 is negative
    // between -1 and 1 m: from -200 to 200 cm the line comes in two pieces
    CurvaOficial q;
    q.tipoEquacao = 3;
    q.a0 = -1;
    q.a1 = 0;
    q.a2 = 1;
    auto duas = curves::linhaCurvaOficial(q, -200, 200, 40);
    ASSERT_EQ(duas.size(), 2u);
    EXPECT_LE(duas[0].back().cota, -100);
    EXPECT_GE(duas[1].front().cota, 100);
}

TEST(CurvasOficiaisGrafico, PeriodChoiceAndOverlapPreferConsistedLevel) {
    std::vector<CurvaOficial> cs = {
        potencia(2, d(1990, 1, 1), d(1994, 12, 31), 0.0, 200.0),
        potencia(2, d(1990, 1, 1), d(1994, 12, 31), 200.0, 500.0),
        potencia(1, d(1990, 1, 1), d(1994, 12, 31), 0.0, 500.0),   // same period, raw
        potencia(1, d(1995, 1, 1), d(1999, 12, 31), 0.0, 500.0),   // raw only
        potencia(2, d(2010, 1, 1), d(2012, 12, 31), 0.0, 500.0),   // far from the data
    };
    auto ps = periodosOficiais(cs);
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(ps[0].nivel, 2); // consisted before raw for the same dates
    EXPECT_EQ(ps[1].nivel, 1);
    EXPECT_EQ(textoPeriodo(ps[0]), "01/01/1990 a 31/12/1994 (consistido)");
    EXPECT_EQ(textoPeriodo(ps[3]), "01/01/2010 a 31/12/2012 (consistido)");

    struct Caso {
        std::optional<PeriodoOficial> periodo;
        Date de, ate;
        std::vector<size_t> esperadas;
    } casos[] = {
        // measurements 1993..1996: both segments of 1990-94 at level 2 and the raw 1995-99
        {std::nullopt, d(1993, 5, 1), d(1996, 2, 1), {0, 1, 3}},
        // a period given wins over the dates
        {ps[1], d(2011, 1, 1), d(2011, 2, 1), {2}},
        {ps[3], d(1993, 5, 1), d(1996, 2, 1), {4}},
        // one day of overlap is enough; none is nothing
        {std::nullopt, d(1980, 1, 1), d(1990, 1, 1), {0, 1}},
        {std::nullopt, d(2000, 1, 1), d(2009, 12, 31), {}},
    };
    for (auto& c : casos) {
        auto r = curvasParaTracar(cs, c.periodo, c.de, c.ate);
        std::vector<size_t> idx;
        for (auto* p : r) idx.push_back(static_cast<size_t>(p - cs.data()));
        EXPECT_EQ(idx, c.esperadas) << c.de.display() << " " << c.ate.display();
    }
}

TEST(CurvasOficiaisGrafico, LinesGoOnTheirLayerGreyDashedAndComeOffAlone) {
    ChartModel m;
    m.setDataColor(cores::Azul);
    m.setLineWidth(3);
    m.moveTo(0, 0);
    m.drawTo(1, 1);
    auto c1 = potencia(2, d(2000, 1, 1), d(2001, 1, 1), 0.0, 300.0);
    auto c2 = potencia(2, d(2000, 1, 1), d(2001, 1, 1), 300.0, 400.0, 30, 1.0, 1.5);
    m.putMarker(5, 100);
    m.removeMarker();
    EXPECT_EQ(tracarCurvasOficiais(m, {&c1, &c2}, 0, 1000), 2);
    m.restoreMarker();
    // the pen is as it was
    EXPECT_EQ(m.layer(), 0);
    EXPECT_EQ(m.lineWidth(), 3);
    EXPECT_EQ(m.penStyle(), PenStyle::Solid);
    size_t oficiais = 0;
    for (auto& it : m.items())
        if (it.layer == kCamadaCurvasOficiais) {
            ++oficiais;
            EXPECT_EQ(it.color, kCorCurvaOficial);
            EXPECT_EQ(it.penStyle, PenStyle::Dash);
            EXPECT_EQ(it.lineWidth, 1);
        }
    EXPECT_GT(oficiais, 100u);
    ASSERT_TRUE(m.hasMarker());
    EXPECT_EQ(m.items().back().layer, 0);

    m.drawTo(2, 2); // drawn after the lines: stays
    const auto rev = m.revision();
    EXPECT_EQ(m.removeLayer(kCamadaCurvasOficiais), oficiais);
    EXPECT_GT(m.revision(), rev);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m.items()[0].kind, ItemKind::MoveTo);
    EXPECT_TRUE(m.items()[2].marker);
    EXPECT_EQ(m.items()[3].x, 2);
    EXPECT_EQ(m.removeLayer(kCamadaCurvasOficiais), 0u);
    EXPECT_EQ(m.removeLayer(0), 0u); // the chart's own drawing is not a layer to remove
    EXPECT_EQ(m.size(), 4u);
}

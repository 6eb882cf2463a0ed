// What the windows draw and write of the fit diagnostics: the band areas of
// the analysis chart, the verdicts of the deviation tests, the summary lines
// and the two charts of the "Resíduos" page.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fitting/ajuste.h"
#include "fitting/diagnostico.h"
#include "views/diagnosticos.h"

using namespace tarvo;
using namespace tarvo::views;

namespace {

// Rows of Q = 20 (h/100 − 0.3)^1.6 with a ±3 % wobble, stages every 30 cm
// from 80 cm, dated the 15th of each month of 2001 in turn.
std::vector<db::Medida> linhas(int n) {
    std::vector<db::Medida> v;
    for (int i = 0; i < n; ++i) {
        db::Medida m;
        m.Numero = i + 1;
        // Stages climb from 80 cm in 30 cm steps, so ten rows reach 350 cm and every row lies
        // above the 30 cm zero of flow.
        m.Cota = 80 + 30 * i;
        // (i % 3) - 1 cycles through -1, 0 and 1, so the discharges are scaled by 0.97, 1.00 and
        // 1.03 in turn; at i = 0 this is 0.97 · 20 · 0.5^1.6.
        m.Vazao = 20 * std::pow(m.Cota / 100 - 0.3, 1.6) * (1 + 0.03 * ((i % 3) - 1));
        // Months wrap with i % 12 while the year stays 2001, so a thirteenth row would fall in
        // January again.
        m.Data = Date{2001, 1 + i % 12, 15};
        v.push_back(m);
    }
    return v;
}

fitting::TTrecho trecho(std::vector<db::Medida> pontos, int algoritmo, Cor cor) {
    fitting::TTrecho t;
    t.Algoritmo = algoritmo;
    t.Cor = cor;
    t.Pontos = std::move(pontos);
    // qmin starts far above any discharge, so the first positive one replaces it.
    double qmin = 1e300;
    for (const auto& m : t.Pontos) {
        t.CotaMin = std::min(t.CotaMin, m.Cota);
        t.CotaMax = std::max(t.CotaMax, m.Cota);
        // CotaInic becomes the stage of the smallest positive discharge; rows whose discharge is
        // zero or negative never set it.
        if (m.Vazao > 0 && m.Vazao < qmin) qmin = m.Vazao, t.CotaInic = m.Cota;
    }
    if (algoritmo == fitting::AlgPotencial) {
        // H0 is fixed at zero before the power-law fit is asked for.
        t.H0 = 0;
        fitting::AjustarPotencial(t, false);
    } else {
        // Polynomial segments are fitted with degree 2.
        t.Grau = 2;
        fitting::AjustarPolinomial(t);
    }
    return t;
}

} // namespace

// Each expected vertex is {discharge, stage}: the band's upper ends in rising stage order, then
// its lower ends from the top stage back down, closing the outline.
TEST(FaixasDiagnostico, PolygonRunsUpTheUpperEdgeAndBackDownTheLower) {
    std::vector<fitting::PontoFaixa> f(3);
    for (int i = 0; i < 3; ++i) {
        f[i].Cota = 100 + 10 * i;
        f[i].Vazao = 10 + i;
        f[i].ConfInf = 9 + i, f[i].ConfSup = 11 + i;
        f[i].PredInf = 8 + i, f[i].PredSup = 12 + i;
    }
    auto comNaN = f;
    // Only the middle sample loses its upper prediction end; its confidence ends are untouched.
    comNaN[1].PredSup = std::nan("");
    struct Caso {
        const char* nome;
        std::vector<fitting::PontoFaixa> amostras;
        Faixa faixa;
        std::vector<Vertice> esperado;
    } casos[] = {
        {"confidence", f, Faixa::Confianca, {{11, 100}, {12, 110}, {13, 120}, {11, 120}, {10, 110}, {9, 100}}},
        {"prediction", f, Faixa::Predicao, {{12, 100}, {13, 110}, {14, 120}, {10, 120}, {9, 110}, {8, 100}}},
        {"a sample without its end is skipped", comNaN, Faixa::Predicao,
         {{12, 100}, {14, 120}, {10, 120}, {8, 100}}},
        // the confidence ends of that sample are there: it stays in that band
        {"only the band that lacks it", comNaN, Faixa::Confianca,
         {{11, 100}, {12, 110}, {13, 120}, {11, 120}, {10, 110}, {9, 100}}},
        {"one sample is no area", {f[0]}, Faixa::Confianca, {}},
        {"no samples", {}, Faixa::Predicao, {}},
    };
    // SCOPED_TRACE adds the case name to any failure inside the loop.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(poligonoFaixa(c.amostras, c.faixa), c.esperado);
    }
}

TEST(FaixasDiagnostico, BandsOfEachPowerLawSegmentGoUnderTheDrawing) {
    const auto potencia = trecho(linhas(10), fitting::AlgPotencial, cores::Vermelho);
    const auto outra = trecho(linhas(8), fitting::AlgPotencial, cores::Azul);
    // The case name below gives the reason: with only three rows this segment gets no bands.
    const auto poucos = trecho(linhas(3), fitting::AlgPotencial, cores::Verde);  // bands undefined
    const auto poli = trecho(linhas(8), fitting::AlgPolinomial, cores::Navy);
    struct Caso {
        const char* nome;
        std::vector<fitting::TTrecho> trechos;
        std::vector<Cor> cores;  // of the fills, in list order
    } casos[] = {
        {"one power law", {potencia}, {cores::Vermelho, cores::Vermelho}},
        {"two power laws", {potencia, outra}, {cores::Vermelho, cores::Vermelho, cores::Azul, cores::Azul}},
        {"a polynomial has none", {poli}, {}},
        {"fewer than 4 rows have none", {poucos, potencia}, {cores::Vermelho, cores::Vermelho}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ChartModel m;
        // Data marks, the marker and the data colour are set before the bands so the test can
        // check that desenharFaixas leaves them as they were.
        for (const auto& r : linhas(10)) m.markAt(r.Vazao, r.Cota, MarkCross);
        m.putMarker(1, 100);
        m.setDataColor(cores::Amarelo);
        // Counted after the data so that the bands alone make up the growth.
        const size_t antes = m.size();
        // twice: the second replaces the first
        desenharFaixas(m, c.trechos, false);
        // The size check below only holds if the second call takes away the fills of the first.
        const int n = desenharFaixas(m, c.trechos, false);
        EXPECT_EQ(n, static_cast<int>(c.cores.size()));
        ASSERT_EQ(m.size(), antes + c.cores.size());
        // Fills are expected at the very front of the item list, ahead of the data marks, and in
        // pairs per segment.
        for (size_t i = 0; i < c.cores.size(); ++i) {
            EXPECT_EQ(m.items()[i].kind, ItemKind::Fill);
            EXPECT_EQ(m.items()[i].color, c.cores[i]);
            // prediction (lighter) first, confidence over it
            EXPECT_EQ(m.items()[i].opacity, i % 2 == 0 ? OpacidadePredicao : OpacidadeConfianca);
        }
        EXPECT_TRUE(m.hasMarker());
        EXPECT_EQ(m.dataColor(), cores::Amarelo);
        if (!c.cores.empty()) {
            // the confidence band lies inside the prediction band at every stage
            const auto& pred = m.items()[0].polygon;
            const auto& conf = m.items()[1].polygon;
            ASSERT_EQ(pred.size(), conf.size());
            // In the first half of each polygon, the upper edge, the prediction band is further
            // right; mirrored from the end, on the lower edge, it is further left.
            for (size_t i = 0; i < pred.size() / 2; ++i) {
                EXPECT_GT(pred[i][0], conf[i][0]);
                EXPECT_LT(pred[pred.size() - 1 - i][0], conf[conf.size() - 1 - i][0]);
            }
        }
    }
}

TEST(VereditoTestes, FivePerCentLevelAndTexts) {
    struct Caso {
        std::optional<double> p;
        const char* texto;
    } casos[] = {{0.0001, "tendência"}, {0.0499, "tendência"}, {0.05, "sem tendência"},
                 {0.73, "sem tendência"}, {std::nullopt, "indefinido"}, {std::nan(""), "indefinido"}};
    // The verdict turns on p < 0.05, so 0.0499 is a trend and 0.05 is not; an absent or NaN p
    // gives "indefinido".
    for (const auto& c : casos) EXPECT_EQ(veredito(c.p), c.texto) << (c.p ? *c.p : -1);

    // p is written to three decimals with the separator given, so 0.7744 becomes "0,774" and
    // 0.00049 becomes "0.000" with the default point.
    EXPECT_EQ(textoTesteSinais({7, 5, 0.7744}, ','), "+7 / -5, p = 0,774: sem tendência");
    EXPECT_EQ(textoTesteSinais({12, 0, 0.00049}), "+12 / -0, p = 0.000: tendência");
    // No positive and no negative deviations give only "indefinido".
    EXPECT_EQ(textoTesteSinais({0, 0, 1}), "indefinido");
    // The second field, -2.5, does not appear in the text.
    EXPECT_EQ(textoTesteSequencias({3, -2.5, 0.0124}, ','), "3 sequências, p = 0,012: tendência");
    // One sequence takes the singular, and with p absent the text states that the deviations are
    // all of one sign.
    EXPECT_EQ(textoTesteSequencias({1, std::nullopt, std::nullopt}),
              "1 sequência, p indefinido (desvios de um só sinal)");
}

TEST(VereditoTestes, SummaryLinesCarryTheVerdictsBeforeTheDeviationFigures) {
    struct Caso {
        const char* nome;
        fitting::TTrecho t;
        std::vector<std::string> rotulos;  // expected in this order (others between)
    } casos[] = {
        {"power law", trecho(linhas(10), fitting::AlgPotencial, cores::Vermelho),
         {"Teste dos sinais", "Teste das sequências", "Teste dos sinais a 5%", "Teste das sequências a 5%",
          "Desvio médio", "Medições dentro de ±10%"}},
        {"polynomial", trecho(linhas(10), fitting::AlgPolinomial, cores::Azul),
         {"Pontos no ajuste", "Teste dos sinais", "Teste das sequências", "Desvio médio"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto d = fitting::DiagnosticarTrecho(c.t, false);
        const auto v = linhasDiagnosticoResumo(d, ',');
        // de moves past each label found, so each expected label must come after the previous one,
        // with other rows allowed between them.
        size_t de = 0;
        for (const auto& r : c.rotulos) {
            size_t i = de;
            while (i < v.size() && v[i].first != r) ++i;
            ASSERT_LT(i, v.size()) << r;
            de = i + 1;
        }
        // Returns the text of the first row with that label, or "(ausente)" when there is none.
        auto valor = [&](const std::string& r) {
            for (const auto& l : v)
                if (l.first == r) return l.second;
            return std::string("(ausente)");
        };
        // Power-law summaries carry one-word verdicts under the "a 5%" labels; polynomial
        // summaries carry the full test texts under the plain labels.
        if (c.t.Algoritmo == fitting::AlgPotencial) {
            EXPECT_EQ(valor("Teste dos sinais a 5%"), veredito(d.Sinais.P));
            EXPECT_EQ(valor("Teste das sequências a 5%"), veredito(d.Sequencias.P));
        } else {
            EXPECT_EQ(valor("Teste dos sinais"), textoTesteSinais(d.Sinais, ','));
            EXPECT_EQ(valor("Teste das sequências"), textoTesteSequencias(d.Sequencias, ','));
        }
    }
}

TEST(ResiduosPagina, DecimalYear) {
    struct Caso {
        Date d;
        double ano;
    } casos[] = {{{2001, 1, 1}, 2001.0},
                 {{2001, 7, 2}, 2001 + 182.0 / 365},
                 {{2000, 12, 31}, 2000 + 365.0 / 366},
                 {{1999, 3, 1}, 1999 + 59.0 / 365}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(anoDecimal(c.d), c.ano) << c.d.iso();
}

TEST(ResiduosPagina, OneSeriesPerSegmentWithoutRowsThatHaveNoDeviation) {
    auto rows = linhas(10);
    rows[4].Data.reset();                 // no date: on the stage chart only
    rows[2].Vazao = 0;                    // out of the fit: no deviation
    rows[7].Ponto_obrigatorio = 1;        // a mandatory point's row: a diamond
    const auto a = trecho(rows, fitting::AlgPotencial, cores::Vermelho);
    const auto b = trecho(linhas(6), fitting::AlgPolinomial, cores::Azul);
    const auto series = seriesResiduos({a, b}, false, ',');
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].Trecho, 1);
    EXPECT_EQ(series[0].Cor, cores::Vermelho);
    // Ten rows less the one with zero discharge leave 9 points.
    EXPECT_EQ(series[0].Pontos.size(), 9u);
    EXPECT_EQ(series[1].Pontos.size(), 6u);
    for (const auto& p : series[0].Pontos) {
        EXPECT_NE(p.Cota, rows[2].Cota);
        // Only the undated row has no decimal year.
        EXPECT_EQ(p.Ano.has_value(), p.Cota != rows[4].Cota);
        EXPECT_EQ(p.Obrigatorio, p.Cota == rows[7].Cota);
    }
    // in stage order
    for (size_t i = 1; i < series[0].Pontos.size(); ++i)
        EXPECT_LT(series[0].Pontos[i - 1].Cota, series[0].Pontos[i].Cota);
    const auto d = fitting::DiagnosticarTrecho(a, false);
    EXPECT_EQ(series[0].Sinais, textoTesteSinais(d.Sinais, ','));
    EXPECT_EQ(series[0].Sequencias, textoTesteSequencias(d.Sequencias, ','));

    ChartModel porCota, porData;
    // This mark is there to show that drawing clears the chart first.
    porData.markAt(1, 1, MarkCross);  // whatever was there goes
    desenharResiduos(porCota, porData, series);
    struct Grafico {
        const char* nome;
        const ChartModel* m;
        size_t marcas;
    } graficos[] = {{"stage", &porCota, 15}, {"date", &porData, 14}};
    for (const auto& g : graficos) {
        SCOPED_TRACE(g.nome);
        size_t marcas = 0, diamantes = 0;
        std::set<Cor> cores;
        double dmax = 0;
        for (const auto& it : g.m->items()) {
            if (it.kind != ItemKind::Mark) continue;
            ++marcas;
            diamantes += it.mark == MarkDiamond;
            cores.insert(it.color);
            dmax = std::max(dmax, std::fabs(it.y));
            EXPECT_GE(it.x, g.m->scaleX().rangeLow());
            EXPECT_LE(it.x, g.m->scaleX().rangeHigh());
        }
        EXPECT_EQ(marcas, g.marcas);
        EXPECT_EQ(diamantes, 1u);
        EXPECT_EQ(cores, (std::set<Cor>{cores::Vermelho, cores::Azul}));
        // deviations symmetric about zero, all inside
        EXPECT_DOUBLE_EQ(g.m->scaleY().rangeLow(), -g.m->scaleY().rangeHigh());
        EXPECT_GT(g.m->scaleY().rangeHigh(), dmax);
        // the zero line first, across the chart
        ASSERT_GE(g.m->size(), 2u);
        // Item 1 is the end of the zero line, drawn before any mark.
        EXPECT_EQ(g.m->items()[1].kind, ItemKind::DrawTo);
        EXPECT_EQ(g.m->items()[1].y, 0);
    }
    // nothing to show: both charts have just the zero line
    desenharResiduos(porCota, porData, {});
    // The zero line's two items are left on both charts.
    EXPECT_EQ(porCota.size(), 2u);
    EXPECT_EQ(porData.size(), 2u);
}

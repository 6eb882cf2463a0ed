// The h0 search of the power law: the candidates it evaluates, the limit test
// and its replacement candidate, the tie rule, and equality with a plain
// row-by-row pass.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/error.h"
#include "fitting/ajuste.h"

using namespace tarvo;
using namespace tarvo::fitting;

namespace {

// The search written the plain way: one pass over the rows per candidate.
ResultadoPotencial buscaDireta(const std::vector<double>& cota, const std::vector<double>& vazao,
                               const ParametrosBuscaH0& p) {
    ResultadoPotencial r;
    const double P = static_cast<double>(cota.size());
    long long i = 1;
    bool go = true;
    while (go) {
        double h0c = (static_cast<double>(i) + p.Base - 1) / 100.0;
        const bool ok = p.TemSecao ? (p.CotaInic / 100.0 > h0c && p.CotaMin / 100.0 > h0c)
                                   : (p.CotaMin / 100.0 > h0c);
        if (!ok) {
            h0c = h0c - static_cast<double>(i) / 100.0;
            i -= 2;
            go = false;
        }
        double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
        for (size_t j = 0; j < cota.size(); ++j) {
            const double y = std::log(vazao[j]);
            const double x = cota[j] / 100.0 > h0c ? std::log(cota[j] / 100.0 - h0c) : 0.00001;
            Sx += x;
            Sy += y;
            Sxx += x * x;
            Syy += y * y;
            Sxy += x * y;
        }
        const double C = Sxy - Sx * Sy / P, Vx = Sxx - Sx * Sx / P, Vy = Syy - Sy * Sy / P;
        double rr = 0;
        bool take = true;
        if (Vx * Vy > 0)
            rr = C / std::sqrt(Vx * Vy);
        else if (C < 0.0001)
            rr = 0;
        else
            take = false;
        if (take && rr > r.R) {
            r.R = rr;
            r.N = C / Vx;
            r.A = std::exp((Sxx * Sy - Sx * Sxy) / (P * Sxx - Sx * Sx));
            r.H0 = h0c;
        }
        ++i;
    }
    return r;
}

struct Dados {
    std::vector<double> cota, vazao;
};

// Q = 12·(h/100 − 0.37)^1.6 with a small deterministic scatter.
Dados curva(int n, double cmin, double cmax, unsigned semente = 7) {
    Dados d;
    std::mt19937 g(semente);
    std::uniform_real_distribution<double> u(cmin, cmax), e(-0.03, 0.03);
    for (int i = 0; i < n; ++i) {
        const double h = std::round(u(g) * 10) / 10;
        d.cota.push_back(h);
        d.vazao.push_back(12 * std::pow(h / 100 - 0.37, 1.6) * (1 + e(g)));
    }
    return d;
}

} // namespace

TEST(BuscaH0, CandidatosSemSecao) {
    // No section, initial h0 0 cm, lowest stage 45 cm: 0.00, 0.01, … 0.44,
    // then the replacement one centimetre below the base, −0.01.
    Dados d{{45, 60, 80, 120, 200}, {1, 2, 4, 9, 25}};
    ParametrosBuscaH0 p{0, 45, 45, false};
    std::vector<double> cand;
    BuscarH0(d.cota.data(), d.vazao.data(), d.cota.size(), p, &cand);
    ASSERT_EQ(cand.size(), 46u);
    for (int i = 0; i < 45; ++i) EXPECT_DOUBLE_EQ(cand[i], i / 100.0) << i;
    EXPECT_NEAR(cand.back(), -0.01, 1e-15);

    // Initial h0 of 30 cm: 0.30 … 0.44 then 0.29.
    cand.clear();
    p.Base = 30;
    auto r = BuscarH0(d.cota.data(), d.vazao.data(), d.cota.size(), p, &cand);
    ASSERT_EQ(cand.size(), 16u);
    EXPECT_DOUBLE_EQ(cand.front(), 0.30);
    EXPECT_NEAR(cand[14], 0.44, 1e-15);
    EXPECT_NEAR(cand.back(), 0.29, 1e-15);
    // The bounds of the search are its lowest and highest h0, wherever they
    // come in the order of evaluation; the winner is reported by index.
    EXPECT_EQ(r.H0Menor, cand.back());
    EXPECT_EQ(r.H0Maior, cand[14]);
    ASSERT_GE(r.Vencedor, 0);
    EXPECT_EQ(r.H0, cand[static_cast<size_t>(r.Vencedor)]);
    EXPECT_EQ(r.NoLimite(), r.H0 == r.H0Menor || r.H0 == r.H0Maior);

    // Q = (h − (−2 m))²: the best h0 lies far below, the lowest candidate wins.
    Dados longe{{45, 60, 80, 120, 200}, {}};
    for (double h : longe.cota) longe.vazao.push_back(std::pow(h / 100 + 2, 2) * (h == 80 ? 1.01 : 1));
    r = BuscarH0(longe.cota.data(), longe.vazao.data(), longe.cota.size(), p);
    EXPECT_NEAR(r.H0, 0.29, 1e-15);
    EXPECT_TRUE(r.NoLimite());
    EXPECT_TRUE(r.NoLimiteInferior());
    // The first candidate (0.30) is not a bound: 0.29 was evaluated too.
    Dados dentro{{45, 60, 80, 120, 200}, {}};
    for (double h : dentro.cota) dentro.vazao.push_back(3 * std::pow(h / 100 - 0.30, 1.7));
    r = BuscarH0(dentro.cota.data(), dentro.vazao.data(), dentro.cota.size(), p);
    EXPECT_NEAR(r.H0, 0.30, 1e-15);
    EXPECT_EQ(r.Vencedor, 0);
    EXPECT_FALSE(r.NoLimite());
}

TEST(BuscaH0, CandidatosComSecao) {
    Dados d{{45, 60, 80, 120, 200}, {1, 2, 4, 9, 25}};
    // Section bed at 20 cm; the smallest discharge at 40 cm (an excluded
    // measurement can put it below the lowest stage): stops below 0.40.
    ParametrosBuscaH0 p{20, 45, 40, true};
    std::vector<double> cand;
    BuscarH0(d.cota.data(), d.vazao.data(), d.cota.size(), p, &cand);
    ASSERT_EQ(cand.size(), 21u);
    EXPECT_DOUBLE_EQ(cand.front(), 0.20);
    EXPECT_NEAR(cand[19], 0.39, 1e-15);
    EXPECT_NEAR(cand.back(), 0.19, 1e-15);

    // Bed above the lowest stage: the first candidate fails the limit test and
    // the only one evaluated is one centimetre below the bed; the rows at or
    // below it count with x = 0.00001.
    cand.clear();
    p = ParametrosBuscaH0{70, 45, 45, true};
    const auto r = BuscarH0(d.cota.data(), d.vazao.data(), d.cota.size(), p, &cand);
    ASSERT_EQ(cand.size(), 1u);
    EXPECT_NEAR(cand[0], 0.69, 1e-15);
    const auto direta = buscaDireta(d.cota, d.vazao, p);
    EXPECT_EQ(r.H0, direta.H0);
    EXPECT_EQ(r.R, direta.R);
    EXPECT_EQ(r.N, direta.N);
    EXPECT_EQ(r.A, direta.A);
}

TEST(BuscaH0, IgualAUmaPassagemLinhaALinha) {
    // Same bits as the plain pass, on data with repeated stages and rows
    // below the candidates, with and without section.
    for (unsigned semente : {1u, 2u, 3u}) {
        Dados d = curva(300, 40, 900, semente);
        double cmin = 1e9;
        for (double c : d.cota) cmin = std::min(cmin, c);
        for (ParametrosBuscaH0 p : {ParametrosBuscaH0{0, cmin, cmin, false},
                                    ParametrosBuscaH0{-15, cmin, cmin + 3, true},
                                    ParametrosBuscaH0{cmin + 10, cmin, cmin, true}}) {
            const auto a = BuscarH0(d.cota.data(), d.vazao.data(), d.cota.size(), p);
            const auto b = buscaDireta(d.cota, d.vazao, p);
            EXPECT_EQ(a.H0, b.H0);
            EXPECT_EQ(a.A, b.A);
            EXPECT_EQ(a.N, b.N);
            EXPECT_EQ(a.R, b.R);
        }
    }
    // And it finds the datum of the generating curve.
    Dados d = curva(500, 40, 900);
    const auto r = BuscarH0(d.cota.data(), d.vazao.data(), d.cota.size(), {0, 40, 40, false});
    EXPECT_NEAR(r.H0, 0.37, 0.03);
    EXPECT_NEAR(r.N, 1.6, 0.1);
    EXPECT_GT(r.R, 0.99);
}

TEST(BuscaH0, EmpateFicaComOPrimeiro) {
    // Equal discharges: every candidate has r = 0, so the first one, the
    // base, is kept and no later equal r replaces it.
    Dados d{{50, 70, 90, 130}, {5, 5, 5, 5}};
    const auto r = BuscarH0(d.cota.data(), d.vazao.data(), d.cota.size(), {10, 50, 50, false});
    EXPECT_EQ(r.R, 0);
    EXPECT_DOUBLE_EQ(r.H0, 0.10);
}

TEST(BuscaH0, FalhasDaCurvaPotencial) {
    TTrecho t;
    t.Algoritmo = AlgPotencial;
    // Without rows: the parameters message and nothing changes.
    t.A = 3;
    try {
        AjustarTrecho(t, false);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Não é possível calcular parâmetros: trecho indefinido!");
        EXPECT_EQ(e.caption(), "Atenção");
    }
    EXPECT_EQ(t.A, 3);

    auto linha = [](double numero, double cota, double vazao) {
        db::Medida m;
        m.Numero = numero;
        m.Cota = cota;
        m.Vazao = vazao;
        return m;
    };
    // Discharges of 0 leave too few rows for the fit: the message names
    // them; nothing changes.
    t.Pontos = {linha(1, 50, 2), linha(7, 80, 0), linha(9, 120, 0)};
    t.CotaMin = t.CotaInic = 50;
    try {
        AjustarTrecho(t, false);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("fora do ajuste: 7, 9"), std::string::npos) << e.what();
    }
    EXPECT_EQ(t.A, 3);

    // A stage out of scale would mean billions of candidates: refused.
    t.Pontos = {linha(1, 50, 2), linha(2, 3e9, 3)};
    t.CotaMin = t.CotaInic = 3e9;
    t.Pontos[0].Cota = 3e9;
    EXPECT_THROW(AjustarTrecho(t, false), Error);

    // All rows at one stage: the exponent is undefined, refused.
    t.Pontos = {linha(1, 80, 2), linha(2, 80, 3), linha(3, 80, 4)};
    t.CotaMin = t.CotaInic = 80;
    EXPECT_THROW(AjustarTrecho(t, false), Error);
    EXPECT_EQ(t.A, 3);
}

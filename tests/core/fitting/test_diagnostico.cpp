// Fit diagnostics: the distribution functions against printed tables, the
// statistics of a small power-law segment against an independent numpy
// computation, the bands, the warnings, rows with discharge 0 and the
// refinement of h0 between centimetres.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/error.h"
#include "common/numtext.h"
#include "fitting/ajuste.h"
#include "fitting/diagnostico.h"
#include "fitting/estatistica.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::fitting;
namespace est = tarvo::fitting::estatistica;

namespace {

db::Medida linha(double numero, double cota, double vazao) {
    db::Medida m;
    m.Numero = numero;
    m.Cota = cota;
    m.Vazao = vazao;
    return m;
}

TTrecho potencia(const std::vector<std::pair<double, double>>& pontos, double h0Inicial = 0) {
    TTrecho t;
    t.Algoritmo = AlgPotencial;
    int n = 1;
    for (auto [h, q] : pontos) t.Pontos.push_back(linha(n++, h, q));
    for (const auto& m : t.Pontos) {
        t.CotaMin = std::min(t.CotaMin, m.Cota);
        t.CotaMax = std::max(t.CotaMax, m.Cota);
    }
    double qmin = 1e300;
    for (const auto& m : t.Pontos)
        if (m.Vazao < qmin) qmin = m.Vazao, t.CotaInic = m.Cota;
    t.H0 = h0Inicial;
    return t;
}

void expectRel(double obtido, double esperado, double rel, const std::string& o) {
    EXPECT_NEAR(obtido, esperado, rel * std::fabs(esperado)) << o;
}

} // namespace

TEST(Estatistica, QuantisContraTabelas) {
    // Student's t and Fisher's F quantiles as printed in statistical tables
    // (seven significant digits); each also reads back through its own
    // distribution function.
    struct CasoT {
        double p, nu, t;
    };
    const CasoT ts[] = {{0.975, 1, 12.70620}, {0.975, 2, 4.302653}, {0.975, 5, 2.570582},
                        {0.975, 6, 2.446912}, {0.975, 10, 2.228139}, {0.975, 30, 2.042272},
                        {0.95, 3, 2.353363},  {0.995, 20, 2.845340}};
    for (const auto& c : ts) {
        const std::string o = "t p=" + shortest(c.p) + " nu=" + shortest(c.nu);
        const double t = est::QuantilT(c.p, c.nu);
        expectRel(t, c.t, 5e-7, o);  // half a unit in the seventh digit
        EXPECT_NEAR(est::QuantilT(1 - c.p, c.nu), -t, 1e-12) << o;
        EXPECT_NEAR(est::DistribuicaoT(t, c.nu), c.p, 1e-13) << o;
    }
    struct CasoF {
        double p, d1, d2, f;
    };
    const CasoF fs[] = {{0.95, 1, 5, 6.607891},  {0.95, 1, 6, 5.987378},  {0.95, 2, 10, 4.102821},
                        {0.95, 5, 20, 2.710890}, {0.99, 3, 12, 5.952545}, {0.95, 1, 30, 4.170877}};
    for (const auto& c : fs) {
        const std::string o = "F p=" + shortest(c.p) + " " + shortest(c.d1) + "," + shortest(c.d2);
        const double f = est::QuantilF(c.p, c.d1, c.d2);
        expectRel(f, c.f, 5e-7, o);
        EXPECT_NEAR(est::DistribuicaoF(f, c.d1, c.d2), c.p, 1e-13) << o;
    }
    // F(1, ν) is the square of t(ν).
    for (double nu : {3.0, 6.0, 17.0})
        expectRel(est::QuantilF(0.95, 1, nu), std::pow(est::QuantilT(0.975, nu), 2), 1e-12, "F = t²");
    // Closed forms of the incomplete beta function.
    for (double x : {0.0, 0.1, 0.37, 0.5, 0.93, 1.0}) {
        EXPECT_NEAR(est::BetaIncompletaRegularizada(1, 1, x), x, 1e-14);
        EXPECT_NEAR(est::BetaIncompletaRegularizada(3.5, 1, x), std::pow(x, 3.5), 1e-14);
        EXPECT_NEAR(est::BetaIncompletaRegularizada(1, 2.5, x), 1 - std::pow(1 - x, 2.5), 1e-14);
    }
    EXPECT_NEAR(est::BetaIncompletaRegularizada(40, 40, 0.5), 0.5, 1e-13);
    EXPECT_NEAR(est::DistribuicaoNormal(1.959963984540054), 0.975, 1e-14);
    // Exact binomial tails, 2·Σ C(n, i)/2^n (Python math.comb).
    EXPECT_NEAR(est::PBinomialBilateral(2, 10), 0.109375, 1e-14);
    EXPECT_NEAR(est::PBinomialBilateral(17, 20), 0.0025768280029296875, 1e-15);
    EXPECT_NEAR(est::PBinomialBilateral(7, 25), 0.043285250663757324, 1e-14);
    EXPECT_NEAR(est::PBinomialBilateral(5, 10), 1, 1e-14);
    EXPECT_EQ(est::PBinomialBilateral(0, 0), 1);
}

TEST(Diagnostico, SegmentoPequenoContraNumpy) {
    // Nine gaugings, h0 held at 0.30 m. Reference: diagnostico_referencia.py
    // beside this file (numpy least squares, a dense h0 grid with golden
    // sections, bisection for the interval, math.comb for the sign test).
    TTrecho t = potencia({{50, 2.1}, {60, 3.4}, {75, 5.9}, {90, 8.2}, {110, 12.9}, {130, 17.1},
                          {160, 26.0}, {200, 38.5}, {240, 52.0}});
    t.H0 = 0.30;
    CalcularAjusteFixo(t);
    t.R = 0.999;
    expectRel(t.A, 17.91232533687198, 1e-12, "k");
    expectRel(t.N, 1.3761494124343223, 1e-12, "m");

    const auto d = DiagnosticarTrecho(t, false);
    EXPECT_EQ(d.N, 9);
    ASSERT_TRUE(d.SigmaLnQ);
    expectRel(*d.SigmaLnQ, 0.053762965546768848, 1e-10, "s");
    ASSERT_TRUE(d.H0Otimo && d.SSEOtimo);
    EXPECT_NEAR(*d.H0Otimo, 0.22282824979397914, 1e-5);
    expectRel(*d.SSEOtimo, 0.0029720151421337034, 1e-9, "SSE*");
    ASSERT_TRUE(d.IntervaloH0Definido);
    ASSERT_TRUE(d.H0Inferior && d.H0Superior);
    EXPECT_NEAR(*d.H0Inferior, 0.17764181545530122, 1e-6);
    EXPECT_NEAR(*d.H0Superior, 0.26121498660017956, 1e-6);

    EXPECT_EQ(d.Sinais.Positivos, 5);
    EXPECT_EQ(d.Sinais.Negativos, 4);
    EXPECT_NEAR(d.Sinais.P, 1, 1e-12);
    EXPECT_EQ(d.Sequencias.Sequencias, 3);
    ASSERT_TRUE(d.Sequencias.Z && d.Sequencias.P);
    EXPECT_NEAR(*d.Sequencias.Z, -1.7670825235854977, 1e-12);
    EXPECT_NEAR(*d.Sequencias.P, 0.077214408874303753, 1e-12);
    EXPECT_NEAR(*d.DesvioMedio, 0.096562313378415157, 1e-10);
    EXPECT_NEAR(*d.DesvioAbsMediano, 3.4341901938775323, 1e-10);
    EXPECT_DOUBLE_EQ(*d.Dentro5, 7.0 / 9);
    EXPECT_DOUBLE_EQ(*d.Dentro10, 1.0);
    EXPECT_TRUE(d.Avisos.empty()) << d.Avisos.front().Codigo;

    // Bands sampled every 10 cm from 50 to 240 cm: 100 and 200 cm are samples 5 and 15.
    const auto f = FaixasTrecho(t, d, 20);
    ASSERT_EQ(f.size(), 20u);
    EXPECT_DOUBLE_EQ(f.front().Cota, 50);
    EXPECT_DOUBLE_EQ(f.back().Cota, 240);
    struct Faixa {
        size_t i;
        double cota, ci, cs, pi, ps;
    };
    const Faixa ref[] = {
        {5, 100, 10.493149077573312, 11.456754628220146, 9.5444253651282018, 12.595565438472807},
        {15, 200, 34.797805999188554, 39.720652139026527, 32.08731070562002, 43.075954852552073}};
    for (const auto& r : ref) {
        const auto& p = f[r.i];
        EXPECT_DOUBLE_EQ(p.Cota, r.cota);
        expectRel(p.ConfInf, r.ci, 1e-10, "conf inf");
        expectRel(p.ConfSup, r.cs, 1e-10, "conf sup");
        expectRel(p.PredInf, r.pi, 1e-10, "pred inf");
        expectRel(p.PredSup, r.ps, 1e-10, "pred sup");
        expectRel(p.Vazao, VazaoCalculada(t, r.cota), 1e-15, "curva");
    }
    for (const auto& p : f) {
        EXPECT_LT(p.PredInf, p.ConfInf);
        EXPECT_LT(p.ConfInf, p.Vazao);
        EXPECT_LT(p.Vazao, p.ConfSup);
        EXPECT_LT(p.ConfSup, p.PredSup);
    }
}

TEST(Diagnostico, PoucosPontosFicamIndefinidos) {
    TTrecho t = potencia({{50, 2}, {100, 9}, {200, 31}});
    AjustarTrecho(t, false);
    const auto d = DiagnosticarTrecho(t, false);
    EXPECT_EQ(d.N, 3);
    EXPECT_FALSE(d.SigmaLnQ);
    EXPECT_FALSE(d.IntervaloH0Definido);
    EXPECT_TRUE(FaixasTrecho(t, d).empty());
    EXPECT_TRUE(d.TemAviso(aviso::kPoucosPontos));
    // The deviation figures exist whatever the number of rows.
    EXPECT_TRUE(d.DesvioMedio);
}

TEST(Diagnostico, OrdemDosResiduosEZeros) {
    // Runs are counted in stage order, ties by date (none first) then number.
    TTrecho t;
    t.Algoritmo = AlgPolinomial;
    t.Grau = 0;
    t.ParmPoli[0] = 10;  // Q = 10 everywhere
    auto m = [](double numero, double cota, double vazao, std::optional<Date> data) {
        db::Medida r = linha(numero, cota, vazao);
        r.Data = data;
        return r;
    };
    t.Pontos = {m(1, 100, 8, Date{2001, 1, 1}), m(2, 100, 12, Date{2000, 1, 1}), m(3, 100, 12, std::nullopt),
                m(4, 50, 10, std::nullopt), m(5, 200, 0, std::nullopt), m(6, 150, 9, std::nullopt)};
    const auto r = ResiduosTrecho(t);
    std::vector<double> ordem;
    for (const auto& x : r) ordem.push_back(x.Numero);
    EXPECT_EQ(ordem, (std::vector<double>{4, 3, 2, 1, 6, 5}));
    EXPECT_FALSE(r.back().Desvio);  // a discharge of 0 has no deviation
    const auto d = DiagnosticarTrecho(t, false);
    // Deviations in order: 0 (dropped), −16.7, −16.7, +25, +11.1.
    EXPECT_EQ(d.NumDesvios, 5);
    EXPECT_EQ(d.Sinais.Positivos, 2);
    EXPECT_EQ(d.Sinais.Negativos, 2);
    EXPECT_EQ(d.Sequencias.Sequencias, 2);
    EXPECT_EQ(d.N, 6);  // a polynomial keeps every row
    EXPECT_TRUE(d.TemAviso(aviso::kVazaoNulaIndefinida));
}

TEST(Diagnostico, VazaoNulaFicaForaDoAjustePotencial) {
    // A gauging with Q = 0 no longer stops the fit: it is left out, the fit
    // equals the fit without it bit for bit, and a note lists it.
    const std::vector<std::pair<double, double>> base = {
        {50, 2.1}, {60, 3.4}, {75, 5.9}, {90, 8.2}, {110, 12.9}, {130, 17.1}, {160, 26.0}};
    TTrecho sem = potencia(base);
    auto com = base;
    com.insert(com.begin() + 2, {70, 0.0});
    TTrecho t = potencia(com);
    t.CotaInic = sem.CotaInic;  // the search bound is the same with or without the row
    AjustarTrecho(sem, false);
    AjustarTrecho(t, false);
    EXPECT_EQ(t.H0, sem.H0);
    EXPECT_EQ(t.A, sem.A);
    EXPECT_EQ(t.N, sem.N);
    EXPECT_EQ(t.R, sem.R);
    EXPECT_EQ(LinhasForaDoAjuste(t), (std::vector<size_t>{2}));
    const auto d = DiagnosticarTrecho(t, false);
    EXPECT_EQ(d.N, 7);
    ASSERT_TRUE(d.TemAviso(aviso::kVazaoNulaFora));
    for (const auto& a : d.Avisos)
        if (a.Codigo == aviso::kVazaoNulaFora)
            EXPECT_EQ(a.Texto, "medições com vazão nula fora do ajuste: 3");

    // Fewer than two positive discharges: refused with the rows named.
    TTrecho ruim = potencia({{50, 0}, {60, 0}, {75, 5.9}});
    ruim.A = 3;
    try {
        AjustarTrecho(ruim, false);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("fora do ajuste: 1, 2"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ruim.A, 3);
}

TEST(Diagnostico, Avisos) {
    // Q = 3·(h − (−4 m))^1.6: the true h0 lies far below the search, which
    // ends on its lowest candidate.
    std::vector<std::pair<double, double>> pontos;
    for (int i = 0; i < 12; ++i) {
        const double h = 80 + 25 * i;
        pontos.push_back({h, 3 * std::pow(h / 100 + 4, 1.6) * (1 + 0.004 * ((i * 5) % 3 - 1))});
    }
    TTrecho t = potencia(pontos, 0);
    AjustarTrecho(t, false);
    EXPECT_TRUE(t.Busca.NoLimite);
    auto d = DiagnosticarTrecho(t, false);
    EXPECT_TRUE(d.TemAviso(aviso::kH0NoLimite));
    bool texto = false;
    for (const auto& a : d.Avisos)
        texto |= a.Texto.rfind("a busca de h0 terminou no limite: um h0 mais baixo pode ajustar melhor", 0) == 0;
    EXPECT_TRUE(texto);
    // Typed parameters have no search behind them: no search warning.
    t.H0 -= 0.5;
    EXPECT_FALSE(DiagnosticarTrecho(t, false).TemAviso(aviso::kH0NoLimite));

    // With a cross-section the search starts at its lowest point, and says so;
    // an h0 below that point, an exponent outside 1..4 and R < 0.95 are flagged.
    TTrecho s = potencia({{50, 2.1}, {60, 3.4}, {75, 5.9}, {90, 8.2}, {110, 12.9}, {130, 17.1}}, 0);
    s.MinSecY = 20;
    AjustarTrecho(s, true);
    const auto ds = DiagnosticarTrecho(s, true);
    EXPECT_TRUE(ds.TemAviso(aviso::kBuscaNoLeito));
    EXPECT_FALSE(ds.TemAviso(aviso::kH0AbaixoSecao));
    s.H0 = 0.10;
    s.N = 4.5;
    s.R = 0.9;
    const auto ds2 = DiagnosticarTrecho(s, true);
    EXPECT_TRUE(ds2.TemAviso(aviso::kH0AbaixoSecao));
    EXPECT_TRUE(ds2.TemAviso(aviso::kExpoenteForaFaixa));
    EXPECT_TRUE(ds2.TemAviso(aviso::kCorrelacaoBaixa));
    EXPECT_FALSE(ds2.TemAviso(aviso::kBuscaNoLeito));  // h0 typed
    EXPECT_EQ(TextosAvisos(ds2.Avisos).front().rfind("Atenção: ", 0), 0u);
}

TEST(Diagnostico, RefinarH0EntreCentimetros) {
    // An exact power law with h0 = 0.2537 m: the grid stops at 0.25 m, the
    // refinement lands on the true h0 (the continuous optimum, error 0).
    std::vector<std::pair<double, double>> pontos;
    for (int i = 0; i < 15; ++i) {
        const double h = 40 + 17 * i;
        pontos.push_back({h, 6.2 * std::pow(h / 100 - 0.2537, 1.83)});
    }
    TTrecho grade = potencia(pontos, 0);
    TTrecho fino = grade;
    fino.RefinarH0 = true;
    AjustarTrecho(grade, false);
    AjustarTrecho(fino, false);
    EXPECT_DOUBLE_EQ(grade.H0, 0.25);
    EXPECT_FALSE(grade.Busca.Refinado);
    EXPECT_TRUE(fino.Busca.Refinado);
    EXPECT_EQ(fino.Busca.H0Grade, grade.H0);
    EXPECT_NEAR(fino.H0, 0.2537, 1e-4);
    EXPECT_NEAR(fino.N, 1.83, 1e-3);
    EXPECT_NEAR(fino.A, 6.2, 1e-2);
    EXPECT_GT(fino.R, grade.R);
}

TEST(Diagnostico, RefinarH0Kallstorp) {
    // bdrc's kallstorp set (SMHI): the continuous least-squares h0 is
    // 22.377302 m (reference_lsq_fits_computed_here.csv beside the data).
    auto shared = test::sharedDir();
    if (!shared) GTEST_SKIP() << "sem ../shared";
    std::ifstream in(*shared / "data/bdrc_sweden_iceland/csv/kallstorp.csv");
    if (!in) GTEST_SKIP() << "sem kallstorp.csv";
    std::vector<std::pair<double, double>> pontos;
    std::string l;
    std::getline(in, l);  // header
    while (std::getline(in, l)) {
        const auto v = l.find(',');
        if (v == std::string::npos) continue;
        auto w = parseNumber(l.substr(0, v));
        auto q = parseNumber(l.substr(v + 1));
        ASSERT_TRUE(w && q) << l;
        pontos.push_back({*w * 100, *q});
    }
    ASSERT_EQ(pontos.size(), 52u);
    TTrecho t = potencia(pontos, 2000);
    t.RefinarH0 = true;
    AjustarTrecho(t, false);
    EXPECT_NEAR(t.H0, 22.377302, 0.001);
    // The grid winner is one of its neighbours, and the refined fit is better.
    EXPECT_NEAR(t.Busca.H0Grade, 22.377302, 0.01);
    const auto d = DiagnosticarTrecho(t, false);
    ASSERT_TRUE(d.H0Otimo);
    EXPECT_NEAR(*d.H0Otimo, 22.377302, 0.001);
}

TEST(Diagnostico, VazoesNulasReaisDe37340000) {
    // ANA HidroWeb, station 37340000, raw level: recent gauge readings were
    // stored with Q = 0. Every fit that held them used to stop; now they are
    // left out and listed.
    auto shared = test::sharedDir();
    if (!shared) GTEST_SKIP() << "sem ../shared";
    std::ifstream in(*shared / "data/ana_hidroweb_37340000/resumo_descarga_37340000.csv");
    if (!in) GTEST_SKIP() << "sem resumo_descarga_37340000.csv";
    std::vector<std::pair<double, double>> pontos;
    std::string l;
    std::getline(in, l);
    while (std::getline(in, l)) {
        std::vector<std::string> c;
        std::stringstream ss(l);
        for (std::string campo; std::getline(ss, campo, ',');) c.push_back(campo);
        if (c.size() < 7 || c[1] != "1" || c[5].empty() || c[6].empty()) continue;
        pontos.push_back({*parseNumber(c[5]), *parseNumber(c[6])});
    }
    TTrecho t = potencia(pontos, 0);
    const size_t nulas = LinhasForaDoAjuste(t).size();
    EXPECT_EQ(nulas, 10u);  // the eleventh has no stage
    ASSERT_NO_THROW(AjustarTrecho(t, false));
    const auto d = DiagnosticarTrecho(t, false);
    EXPECT_EQ(d.N, static_cast<int>(pontos.size() - nulas));
    EXPECT_TRUE(d.TemAviso(aviso::kVazaoNulaFora));
    EXPECT_TRUE(d.SigmaLnQ);
}

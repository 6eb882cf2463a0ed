// Least-squares polynomial in the stage: certified reference data, exact
// cases, too few points and singular systems.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/error.h"
#include "common/numtext.h"
#include "fitting/ajuste.h"
#include "fitting/formato.h"

using namespace tarvo;
using namespace tarvo::fitting;

namespace {

std::filesystem::path dataDir() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "data";
}

struct Referencia {
    int grau = 0;
    std::vector<double> certificado, x, y;
};

Referencia lerReferencia(const std::string& nome) {
    std::ifstream in(dataDir() / nome);
    EXPECT_TRUE(in) << nome;
    Referencia r;
    std::string linha;
    while (std::getline(in, linha)) {
        if (linha.empty() || linha[0] == '#') continue;
        std::istringstream ss(linha);
        std::string a;
        ss >> a;
        if (a == "degree") {
            ss >> r.grau;
        } else if (a == "certified") {
            std::string v;
            while (ss >> v) r.certificado.push_back(*parseNumber(v));
        } else {
            std::string b;
            ss >> b;
            r.x.push_back(*parseNumber(a));
            r.y.push_back(*parseNumber(b));
        }
    }
    return r;
}

// Number of correct significant digits (log relative error), capped at 15.
double digitosCorretos(double obtido, double certo) {
    if (obtido == certo) return 15;
    const double rel = std::fabs(obtido - certo) / std::fabs(certo);
    return std::min(15.0, -std::log10(rel));
}

} // namespace

TEST(Polinomio, DadosDeReferenciaCertificados) {
    // Minimum correct digits of every coefficient: the Wampler sets are
    // ill-conditioned by design (Wampler5 adds a huge residual), yet a stable
    // solver keeps most digits; normal equations solved directly lose them.
    const std::pair<const char*, double> casos[] = {
        {"nist_pontius.txt", 12},   {"nist_wampler1.txt", 9.5}, {"nist_wampler2.txt", 12},
        {"nist_wampler3.txt", 9.5}, {"nist_wampler4.txt", 9},   {"nist_wampler5.txt", 8},
    };
    for (const auto& [arquivo, minimo] : casos) {
        const Referencia ref = lerReferencia(arquivo);
        ASSERT_GT(ref.grau, 0) << arquivo;
        ASSERT_EQ(ref.certificado.size(), size_t(ref.grau + 1)) << arquivo;
        const auto r = CalcPolyFit(ref.x, ref.y, ref.grau);
        ASSERT_FALSE(r.Singular) << arquivo;
        ASSERT_EQ(r.Coef.size(), ref.certificado.size());
        for (size_t j = 0; j < r.Coef.size(); ++j) {
            if (getenv("LRE")) printf("%s B%zu %.2f\n", arquivo, j, digitosCorretos(r.Coef[j], ref.certificado[j]));
            EXPECT_GE(digitosCorretos(r.Coef[j], ref.certificado[j]), minimo)
                << arquivo << " B" << j << " = " << r.Coef[j] << ", certificado " << ref.certificado[j];
        }
    }
}

TEST(Polinomio, ExatoEmCotasReaisDeGrau1a8) {
    // Stages of a real station (cm) and a polynomial through them: every
    // degree from 1 to 8 must come back to many digits despite the raw stage.
    std::vector<double> x;
    for (int i = 0; i < 40; ++i) x.push_back(120 + 23.5 * i);  // 120 .. 1036.5 cm
    for (int grau = 1; grau <= 8; ++grau) {
        std::vector<double> c(grau + 1);
        for (int j = 0; j <= grau; ++j) c[j] = (j % 2 ? -1.0 : 1.0) * (j + 1) * std::pow(10.0, -3.0 * j);
        std::vector<double> y;
        for (double xi : x) {
            double q = 0, p = 1;
            for (int j = 0; j <= grau; ++j, p *= xi) q += c[j] * p;
            y.push_back(q);
        }
        const auto r = CalcPolyFit(x, y, grau);
        ASSERT_FALSE(r.Singular) << grau;
        for (int j = 0; j <= grau; ++j)
            EXPECT_GE(digitosCorretos(r.Coef[j], c[j]), 6) << "grau " << grau << " c" << j;
        // The fitted polynomial reproduces the discharges.
        for (size_t i = 0; i < x.size(); ++i) {
            double q = 0, p = 1;
            for (int j = 0; j <= grau; ++j, p *= x[i]) q += r.Coef[j] * p;
            EXPECT_NEAR(q, y[i], 1e-9 * std::max(1.0, std::fabs(y[i])));
        }
    }
}

TEST(Polinomio, PoucosPontosESistemaSingular) {
    // Degree 8 needs 9 points: 8 are refused with the solver's message.
    std::vector<double> x{1, 2, 3, 4, 5, 6, 7, 8}, y{1, 4, 9, 16, 25, 36, 49, 64};
    try {
        CalcPolyFit(x, y, 8);
        FAIL() << "esperava erro";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "CalcPolyFit: not enough data points");
    }
    // Exactly grau + 1 points interpolate.
    auto r = CalcPolyFit({1, 2, 3}, {1, 4, 9}, 2);
    ASSERT_FALSE(r.Singular);
    EXPECT_NEAR(r.Coef[2], 1, 1e-12);
    EXPECT_NEAR(r.Coef[1], 0, 1e-12);
    EXPECT_NEAR(r.Coef[0], 0, 1e-12);

    // Five rows at two stages cannot determine a parabola: singular, and the
    // segment reports it as degree -1 with no terms.
    EXPECT_TRUE(CalcPolyFit({100, 100, 100, 200, 200}, {1, 2, 3, 4, 5}, 2).Singular);
    TTrecho t;
    t.Algoritmo = AlgPolinomial;
    t.Grau = 2;
    for (double c : {100.0, 100.0, 100.0, 200.0, 200.0}) {
        db::Medida m;
        m.Cota = c;
        m.Vazao = c / 10;
        t.Pontos.push_back(m);
    }
    t.ParmPoli.fill(7);
    AjustarTrecho(t, false);
    EXPECT_EQ(t.Grau, -1);
    for (double c : t.ParmPoli) EXPECT_EQ(c, 0);
    EXPECT_EQ(VazaoCalculada(t, 150), 0);
}

// Coefficients of degree 3 and up are tiny: they must not show as "0.00000".
TEST(CoefficientText, SixSignificantDigitsScientificWhereNeeded) {
    struct Case {
        double v;
        char sep;
        const char* want;
    } cases[] = {
        {12.3456789, '.', "12.3457"},      {-1.5, ',', "-1,5"},
        {0.000123456789, ',', "0,000123457"}, {3.2e-9, ',', "3,2E-09"},
        {-4.56789012e-5, '.', "-4.56789E-05"}, {1234567, '.', "1.23457E+06"},
        {999999.5, '.', "1E+06"},          {0, ',', "0"},
        {100, '.', "100"},                 {0.0001, '.', "0.0001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarvo::fitting::FormatarSignificativos(c.v, 6, c.sep), c.want) << c.v;
}

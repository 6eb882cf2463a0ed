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
    // segment is refused with a message that says why; it is not changed.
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
    try {
        AjustarTrecho(t, false);
        FAIL() << "esperava erro";
    } catch (const PolinomioSingular& e) {
        EXPECT_NE(std::string(e.what()).find("singular (as 5 medições estão em 2 cota(s) distinta(s), e o grau 2 "
                                             "exige ao menos 3)"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(t.Grau, 2);
    for (double c : t.ParmPoli) EXPECT_EQ(c, 7);
    // A segment stored with a failed fit (degree -1) has no curve: no value,
    // not a discharge of 0.
    t.Grau = -1;
    EXPECT_FALSE(VazaoCalculadaOpcional(t, 150));
    EXPECT_THROW(VazaoCalculada(t, 150), Error);
}

namespace {

// Sixty gaugings at the stage scale of station 58096000 (57,577 to 57,840 cm,
// whole centimetres), discharges on a gentle parabola with a scatter of a few
// m³/s: the set on which polynomials kept on the raw stage blew up.
void conjuntoJacarei(std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int i = 0; i < 60; ++i) {
        const double h = 57577 + std::round(i * 263.0 / 59);
        const double d = h - 57577;
        x.push_back(h);
        y.push_back(50 + 0.9 * d + 0.004 * d * d + 0.8 * ((i * 37) % 11 - 5));
    }
}

// The exact least-squares polynomial, evaluated at every x, as the
// reference: normal equations in u = (x − 57700)/128 (a shift and a power
// of two, both exact) solved by Gaussian elimination with partial pivoting in
// binary128 arithmetic, and Horner in binary128. The normal equations square
// the condition (about 1e10 here for degree 8), so the reference keeps some
// 24 digits, far beyond the 1e-9 checked.
std::vector<double> referenciaQuad(const std::vector<double>& x, const std::vector<double>& y, int grau) {
    using Q = __float128;
    const int p = grau + 1;
    std::vector<Q> u(x.size());
    for (size_t i = 0; i < x.size(); ++i) u[i] = (Q(x[i]) - Q(57700)) / Q(128);
    std::vector<std::vector<Q>> M(p, std::vector<Q>(p + 1, Q(0)));
    for (size_t i = 0; i < x.size(); ++i) {
        std::vector<Q> pw(2 * p, Q(1));
        for (int k = 1; k < 2 * p; ++k) pw[k] = pw[k - 1] * u[i];
        for (int r = 0; r < p; ++r) {
            for (int c = 0; c < p; ++c) M[r][c] += pw[r + c];
            M[r][p] += pw[r] * Q(y[i]);
        }
    }
    for (int c = 0; c < p; ++c) {
        int piv = c;
        for (int r = c + 1; r < p; ++r) {
            const Q a = M[r][c] < 0 ? -M[r][c] : M[r][c];
            const Q b = M[piv][c] < 0 ? -M[piv][c] : M[piv][c];
            if (a > b) piv = r;
        }
        std::swap(M[c], M[piv]);
        for (int r = c + 1; r < p; ++r) {
            const Q f = M[r][c] / M[c][c];
            for (int k = c; k <= p; ++k) M[r][k] -= f * M[c][k];
        }
    }
    std::vector<Q> b(p);
    for (int r = p - 1; r >= 0; --r) {
        Q acc = M[r][p];
        for (int k = r + 1; k < p; ++k) acc -= M[r][k] * b[k];
        b[r] = acc / M[r][r];
    }
    std::vector<double> q;
    for (size_t i = 0; i < x.size(); ++i) {
        Q acc = b[p - 1];
        for (int k = p - 2; k >= 0; --k) acc = acc * u[i] + b[k];
        q.push_back(static_cast<double>(acc));
    }
    return q;
}

} // namespace

TEST(Polinomio, CotasDaOrdemDe57600cmSemPerdaDeDigitos) {
    std::vector<double> x, y;
    conjuntoJacarei(x, y);
    for (int grau = 1; grau <= 8; ++grau) {
        TTrecho t;
        t.Algoritmo = AlgPolinomial;
        t.Grau = grau;
        for (size_t i = 0; i < x.size(); ++i) {
            db::Medida m;
            m.Numero = double(i + 1);
            m.Cota = x[i];
            m.Vazao = y[i];
            t.Pontos.push_back(m);
        }
        AjustarTrecho(t, false);
        ASSERT_EQ(t.Grau, grau);
        ASSERT_GT(t.PoliEscala, 0);
        const auto ref = referenciaQuad(x, y, grau);
        // The raw-stage coefficients alone: what the program evaluated before.
        TTrecho cru = t;
        cru.PoliEscala = 0;
        double piorCru = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const double q = VazaoCalculada(t, x[i]);
            EXPECT_NEAR(q, ref[i], 1e-9 * std::fabs(ref[i])) << "grau " << grau << " cota " << x[i];
            // The deviation the user reads agrees as well.
            const double dq = (q - y[i]) / y[i] * 100, dref = (ref[i] - y[i]) / y[i] * 100;
            EXPECT_NEAR(dq, dref, 1e-9 * std::max(1.0, std::fabs(dref))) << "grau " << grau;
            piorCru = std::max(piorCru, std::fabs(VazaoCalculada(cru, x[i]) - ref[i]) / ref[i]);
        }
        // From degree 6 on the raw form is useless at this scale.
        if (grau >= 6) EXPECT_GT(piorCru, 0.01) << "grau " << grau;
    }
}

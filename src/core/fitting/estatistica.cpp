/*
 * Computes the regularized incomplete beta function from a continued fraction, and builds the t, F
 * and binomial functions on it. The t and F distributions map their arguments to a beta argument,
 * and their quantiles invert those distributions by bisection through `inverter`. The normal
 * distribution uses `std::erfc` alone. Each function returns NaN for parameters outside its
 * domain, and nothing keeps state between calls.
 */
#include "fitting/estatistica.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvo::fitting::estatistica {

namespace {

// Continued fraction of the incomplete beta function (modified Lentz).
double fracaoContinua(double a, double b, double x) {
    // The loop is bounded: if `del` never comes within kEps of 1, the last `h` is returned as it
    // stands.
    constexpr int kMaxIter = 500;
    constexpr double kEps = 1e-16;
    // Any `d` or `c` that nears zero is replaced by kMin, so the divisions `1 / d` and `aa / c`
    // stay finite (Lentz's modification).
    constexpr double kMin = 1e-300;
    const double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = 1 - qab * x / qap;
    if (std::fabs(d) < kMin) d = kMin;
    d = 1 / d;
    double h = d;
    for (int m = 1; m <= kMaxIter; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kMin) d = kMin;
        c = 1 + aa / c;
        if (std::fabs(c) < kMin) c = kMin;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kMin) d = kMin;
        c = 1 + aa / c;
        if (std::fabs(c) < kMin) c = kMin;
        d = 1 / d;
        const double del = d * c;
        h *= del;
        // Converged once the factor of the odd step differs from 1 by less than 1e-16.
        if (std::fabs(del - 1) < kEps) break;
    }
    return h;
}

// The x where the increasing function f crosses p, by bisection on a bracket
// widened from [lo, hi] as needed.
template <class F>
double inverter(F f, double p, double lo, double hi, bool loFixo) {
    // `hi` grows as 2·hi+1 (1, 3, 7, 15, …) until f(hi) ≥ p, with at most 2000 tries; with loFixo
    // the lower end stays, as for t and F, whose searches start at 0.
    for (int i = 0; i < 2000 && f(hi) < p; ++i) hi = hi * 2 + 1;
    if (!loFixo)
        for (int i = 0; i < 2000 && f(lo) > p; ++i) lo = lo * 2 - 1;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        // Stops once the midpoint equals an end, that is, when the bracket can no longer shrink in
        // double precision.
        if (mid == lo || mid == hi) break;
        (f(mid) < p ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

double BetaIncompletaRegularizada(double a, double b, double x) {
    // The negated tests also reject NaN values of a and b.
    if (!(a > 0) || !(b > 0) || std::isnan(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x <= 0) return 0;
    if (x >= 1) return 1;
    const double lnFrente =
        std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
    const double frente = std::exp(lnFrente);
    // Below (a+1)/(a+b+2) the fraction converges quickly on x itself; above it, the symmetry
    // I_x(a,b) = 1 − I_{1−x}(b,a) is used instead. For example, with a = 2 and b = 3 the switch
    // falls at x = 3/7.
    if (x < (a + 1) / (a + b + 2)) return frente * fracaoContinua(a, b, x) / a;
    return 1 - frente * fracaoContinua(b, a, 1 - x) / b;
}

double DistribuicaoT(double t, double nu) {
    if (std::isnan(t) || !(nu > 0)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(t)) return t > 0 ? 1 : 0;
    const double cauda = 0.5 * BetaIncompletaRegularizada(0.5 * nu, 0.5, nu / (nu + t * t));
    return t > 0 ? 1 - cauda : cauda;
}

double QuantilT(double p, double nu) {
    if (!(p > 0 && p < 1) || !(nu > 0)) return std::numeric_limits<double>::quiet_NaN();
    if (p == 0.5) return 0;
    // Symmetric: solve in the upper half, where the tail is computed directly.
    if (p < 0.5) return -QuantilT(1 - p, nu);
    const double cauda = 1 - p;
    // tail(t) = 0.5·I_{ν/(ν+t²)}(ν/2, 1/2) decreases in t ≥ 0: bisection on it.
    auto f = [&](double t) { return -0.5 * BetaIncompletaRegularizada(0.5 * nu, 0.5, nu / (nu + t * t)); };
    // The bracket starts at [0, 1], and the lower end stays fixed at 0.
    return inverter(f, -cauda, 0, 1, true);
}

double DistribuicaoF(double f, double d1, double d2) {
    if (std::isnan(f) || !(d1 > 0) || !(d2 > 0)) return std::numeric_limits<double>::quiet_NaN();
    if (f <= 0) return 0;
    if (std::isinf(f)) return 1;
    return BetaIncompletaRegularizada(0.5 * d1, 0.5 * d2, d1 * f / (d1 * f + d2));
}

double QuantilF(double p, double d1, double d2) {
    if (!(p > 0 && p < 1) || !(d1 > 0) || !(d2 > 0)) return std::numeric_limits<double>::quiet_NaN();
    auto f = [&](double x) { return DistribuicaoF(x, d1, d2); };
    // P(F ≤ x) rises from 0 at x = 0, so the lower end is fixed there.
    return inverter(f, p, 0, 1, true);
}

// Φ(z) = erfc(−z/√2)/2; a NaN z passes through as NaN.
double DistribuicaoNormal(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

double PBinomialBilateral(int k, int n) {
    if (n <= 0) return 1;
    // The smaller of k and n−k suffices because p = 1/2 makes the distribution symmetric; m < 0
    // exactly when k < 0 or k > n.
    const int m = std::min(k, n - k);
    if (m < 0) return 1;
    // P(X ≤ m) for X ~ Bin(n, 1/2) is I_{1/2}(n − m, m + 1).
    const double p = m >= n ? 1.0 : BetaIncompletaRegularizada(n - m, m + 1, 0.5);
    // Capped at 1 because near k = n/2 the two tails overlap: n = 2, k = 1 gives P(X ≤ 1) = 0.75,
    // doubled to 1.5, returned as 1.
    return std::min(1.0, 2 * p);
}

} // namespace tarvo::fitting::estatistica

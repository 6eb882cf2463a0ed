#pragma once
// Distribution functions the fit diagnostics need: the regularized incomplete
// beta function and, from it, the cumulative distributions and quantiles of
// Student's t and Fisher's F, the standard normal, and the exact two-sided
// binomial (sign) test. Plain double arithmetic, no global state.
namespace tarvo::fitting::estatistica {

// I_x(a, b) for a, b > 0 and 0 ≤ x ≤ 1 (continued fraction, relative
// accuracy about 1e-14).
double BetaIncompletaRegularizada(double a, double b, double x);

// P(T ≤ t) for Student's t with nu > 0 degrees of freedom.
double DistribuicaoT(double t, double nu);
// The p-quantile of t (0 < p < 1): DistribuicaoT(QuantilT(p, nu), nu) == p.
double QuantilT(double p, double nu);

// P(F ≤ f) for F(d1, d2).
double DistribuicaoF(double f, double d1, double d2);
// The p-quantile of F(d1, d2).
double QuantilF(double p, double d1, double d2);

// P(Z ≤ z), standard normal.
double DistribuicaoNormal(double z);

// Two-sided exact binomial test of k successes in n trials with p = 1/2:
// min(1, 2·P(X ≤ min(k, n − k))). 1 when n = 0.
double PBinomialBilateral(int k, int n);

} // namespace tarvo::fitting::estatistica

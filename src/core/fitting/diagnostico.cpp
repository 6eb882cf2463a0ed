/*
 * Measures how far a fitted segment can be trusted. AvisosTrecho builds the warnings, and
 * ResiduosTrecho builds the per-row deviations that feed the sign and runs tests. For a power-law
 * segment, DiagnosticarTrecho then uses PerfilH0 to get the spread of ln Q, the continuous optimum
 * of h0 and its 95 % interval. PerfilH0 groups the rows by stage, so each regression at a trial h0
 * costs one logarithm per distinct stage. FaixasTrecho reads XMedio, Sxx, LnK, T975 and SigmaLnQ
 * from a DiagnosticoTrecho, so DiagnosticarTrecho must run first on the same segment.
 */
#include "fitting/diagnostico.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "common/numtext.h"
#include "fitting/estatistica.h"

namespace tarvo::fitting {

namespace est = estatistica;

// Linear scan by code; false when there are no warnings.
bool DiagnosticoTrecho::TemAviso(const std::string& codigo) const {
    return std::any_of(Avisos.begin(), Avisos.end(), [&](const AvisoAjuste& a) { return a.Codigo == codigo; });
}

// ------------------------------------------------------------ profile of h0

double PerfilH0::Regressao::R() const {
    // Returns 0 instead of dividing by zero when either x or y has no spread.
    return Sxx > 0 && Syy > 0 ? Sxy / std::sqrt(Sxx * Syy) : 0;
}

PerfilH0::PerfilH0(const TTrecho& t) {
    std::vector<std::pair<double, double>> linhas;  // (stage m, ln Q)
    for (const auto& m : t.Pontos) {
        // ln Q needs a positive, finite discharge; a NaN discharge fails the > test and is skipped
        // as well.
        if (!(m.Vazao > 0) || !std::isfinite(m.Vazao)) continue;
        linhas.emplace_back(m.Cota / 100.0, std::log(m.Vazao));
    }
    n_ = static_cast<int>(linhas.size());
    if (linhas.empty()) return;
    double soma = 0;
    for (const auto& l : linhas) soma += l.second;
    // The mean and Syy are computed once here because y = ln Q does not depend on h0.
    yMedio_ = soma / n_;
    for (const auto& l : linhas) syy_ += (l.second - yMedio_) * (l.second - yMedio_);
    // Sorting by stage makes equal stages adjacent; for example stages 1.2, 1.2, 1.5 give
    // estagios_ {1.2, 1.5} and contagem_ {2, 1}.
    std::sort(linhas.begin(), linhas.end());
    for (const auto& [h, y] : linhas) {
        if (estagios_.empty() || estagios_.back() != h) {
            estagios_.push_back(h);
            contagem_.push_back(0);
            somaYc_.push_back(0);
        }
        contagem_.back() += 1;
        // All rows at one stage share the same x, so Sxy can later be summed per stage as dx·Σ(y −
        // ȳ).
        somaYc_.back() += y - yMedio_;
    }
}

std::optional<PerfilH0::Regressao> PerfilH0::Em(double h0) const {
    // Rejects fewer than two distinct stages (Sxx would be zero) and any h0 not strictly below the
    // lowest stage (its log is undefined); a NaN h0 fails the comparison.
    if (estagios_.size() < 2 || !(h0 < estagios_.front()) || !std::isfinite(h0)) return std::nullopt;
    const size_t k = estagios_.size();
    // Logarithms once per distinct stage, kept on the stack for the usual sizes.
    double pilha[256];
    std::vector<double> monte;
    double* xs = pilha;
    if (k > 256) {
        monte.resize(k);
        xs = monte.data();
    }
    double sx = 0;
    for (size_t i = 0; i < k; ++i) {
        xs[i] = std::log(estagios_[i] - h0);
        // Each stage's x is weighted by its row count, so mandatory points count once per row.
        sx += contagem_[i] * xs[i];
    }
    Regressao r;
    r.N = n_;
    r.XMedio = sx / n_;
    r.YMedio = yMedio_;
    r.Syy = syy_;
    for (size_t i = 0; i < k; ++i) {
        const double dx = xs[i] - r.XMedio;
        r.Sxx += contagem_[i] * dx * dx;
        r.Sxy += dx * somaYc_[i];
    }
    // Guards the Sxy/Sxx division below.
    if (!(r.Sxx > 0)) return std::nullopt;
    // Clamped because rounding can leave Syy − Sxy²/Sxx slightly negative.
    r.SSE = std::max(0.0, r.Syy - r.Sxy * r.Sxy / r.Sxx);
    return r;
}

double PerfilH0::MinimizarSSE(double a, double b, double tol) const {
    // Gives infinity where Em has no regression, so a trial h0 there is never accepted as an
    // improvement.
    auto f = [&](double h) {
        const auto r = Em(h);
        return r ? r->SSE : std::numeric_limits<double>::infinity();
    };
    // Brent's method: golden sections with parabolic steps.
    const double cgold = 0.3819660112501051;
    // x is the best point so far, w the second best and v the previous w; the search starts at the
    // golden-section point of [a, b].
    double x = a + cgold * (b - a), w = x, v = x;
    double fx = f(x), fw = fx, fv = fx;
    double d = 0, e = 0;
    // Stops after at most 200 iterations and returns the best x found so far, even if not
    // converged.
    for (int it = 0; it < 200; ++it) {
        const double xm = 0.5 * (a + b);
        const double tol1 = tol * 0.5 + 1e-12 * std::fabs(x);
        const double tol2 = 2 * tol1;
        // Converged once [a, b] lies within about 2·tol1 of x.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
        bool dourada = true;
        if (std::fabs(e) > tol1) {
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0) p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            // The parabolic step is taken only if it is under half the step before last and falls
            // inside (a, b); otherwise a golden section is used.
            if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                // Keeps trial points at least tol2 away from the ends.
                if (u - a < tol2 || b - u < tol2) d = xm - x >= 0 ? tol1 : -tol1;
                dourada = false;
            }
        }
        if (dourada) {
            e = x >= xm ? a - x : b - x;
            d = cgold * e;
        }
        // Never steps less than tol1, so the same point is not evaluated twice.
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0 ? tol1 : -tol1);
        const double fu = f(u);
        // On improvement the bracket shrinks to the side of x that holds u; otherwise u itself
        // becomes the new end.
        if (fu <= fx) {
            (u >= x ? a : b) = x;
            v = w, fv = fw;
            w = x, fw = fx;
            x = u, fx = fu;
        } else {
            (u < x ? a : b) = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw;
                w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
    }
    return x;
}

// ------------------------------------------------------------ warnings

namespace {

std::string metros(double v) { return fixed(v, 3); }

std::string nomeLinha(const db::Medida& m) {
    // Mandatory points are named by their stage; other rows by their measurement number.
    return m.Ponto_obrigatorio != 0 ? "ponto obrigatório de cota " + shortest(m.Cota) + " cm"
                                    : shortest(m.Numero);
}

} // namespace

std::vector<AvisoAjuste> AvisosTrecho(const TTrecho& t, bool temSecao) {
    std::vector<AvisoAjuste> v;
    if (t.Algoritmo == AlgPotencial) {
        // The search-related warnings are given only when t.Busca.Descreve accepts the segment's
        // current h0.
        const bool daBusca = t.Busca.Descreve(t.H0);
        if (daBusca && t.Busca.NoLimite)
            v.push_back({aviso::kH0NoLimite,
                         t.Busca.LimiteInferior
                             ? "a busca de h0 terminou no limite: um h0 mais baixo pode ajustar melhor "
                               "(h0 = " + metros(t.H0) + " m, o menor candidato avaliado)"
                             : "a busca de h0 terminou no limite: o melhor h0 fica logo abaixo da menor "
                               "cota do trecho (h0 = " + metros(t.H0) + " m)"});
        // H0 is in metres while MinSecY is in centimetres, hence the factor 100.
        if (temSecao && t.H0 * 100.0 < t.MinSecY)
            v.push_back({aviso::kH0AbaixoSecao, "h0 = " + metros(t.H0) +
                                                    " m fica abaixo do ponto mais baixo da seção "
                                                    "transversal (" + metros(t.MinSecY / 100.0) + " m)"});
        if (daBusca && t.Busca.ComecouNoLeito)
            v.push_back({aviso::kBuscaNoLeito,
                         "a busca de h0 começou no ponto mais baixo da seção transversal (" +
                             metros(t.MinSecY / 100.0) +
                             " m), porque a estação tem seção; o h0 inicial digitado não foi usado"});
        // Written as a negated range so that a NaN exponent also warns; the R test below works the
        // same way.
        if (!(t.N >= 1 && t.N <= 4))
            v.push_back({aviso::kExpoenteForaFaixa,
                         "o expoente m = " + fixed(t.N, 3) + " está fora da faixa usual de 1 a 4"});
        if (!(t.R >= 0.95))
            v.push_back({aviso::kCorrelacaoBaixa,
                         "a correlação R = " + fixed(t.R, 4) + " é menor que 0,95"});
        std::string fora;
        for (const auto& m : t.Pontos)
            if (ForaDoAjuste(t, m)) fora += (fora.empty() ? "" : ", ") + nomeLinha(m);
        if (!fora.empty())
            v.push_back({aviso::kVazaoNulaFora, "medições com vazão nula fora do ajuste: " + fora});
    } else if (t.Algoritmo == AlgPolinomial) {
        std::string nulas;
        for (const auto& m : t.Pontos)
            if (m.Vazao == 0) nulas += (nulas.empty() ? "" : ", ") + nomeLinha(m);
        if (!nulas.empty())
            v.push_back({aviso::kVazaoNulaIndefinida,
                         "medições com vazão nula no ajuste, desvio indefinido: " + nulas});
    }
    // The 4-row warning counts rows in the fit, not all rows of the segment.
    int n = 0;
    for (const auto& m : t.Pontos) n += ForaDoAjuste(t, m) ? 0 : 1;
    if (t.Algoritmo == AlgPotencial && n < 4)
        v.push_back({aviso::kPoucosPontos, "menos de 4 pontos no ajuste: a dispersão, o intervalo de h0 "
                                           "e as faixas ficam indefinidos"});
    return v;
}

// One line per warning, in the same order.
std::vector<std::string> TextosAvisos(const std::vector<AvisoAjuste>& avisos) {
    std::vector<std::string> v;
    for (const auto& a : avisos) v.push_back("Atenção: " + a.Texto);
    return v;
}

// ------------------------------------------------------------ residuals

namespace {

std::optional<double> desvioDe(const TTrecho& t, const db::Medida& m) {
    // No deviation exists for rows out of the fit or with a zero or non-finite discharge.
    if (ForaDoAjuste(t, m) || m.Vazao == 0 || !std::isfinite(m.Vazao)) return std::nullopt;
    const auto qc = VazaoCalculadaOpcional(t, m.Cota);
    if (!qc || !std::isfinite(*qc)) return std::nullopt;
    // Per cent of the measured value: a computed 110 against a measured 100 gives +10.
    return (*qc - m.Vazao) / m.Vazao * 100.0;
}

// Stage, then date (none first), then number.
bool antes(const Residuo& a, const Residuo& b) {
    if (a.Cota != b.Cota) return a.Cota < b.Cota;
    // At equal stage, undated rows sort before dated ones.
    if (a.Data.has_value() != b.Data.has_value()) return !a.Data.has_value();
    if (a.Data && *a.Data != *b.Data) return *a.Data < *b.Data;
    return a.Numero < b.Numero;
}

} // namespace

std::vector<Residuo> ResiduosTrecho(const TTrecho& t) {
    std::vector<Residuo> v;
    v.reserve(t.Pontos.size());
    for (const auto& m : t.Pontos) {
        Residuo r;
        r.Numero = m.Numero;
        r.Data = m.Data;
        r.Cota = m.Cota;
        r.Vazao = m.Vazao;
        r.Desvio = desvioDe(t, m);
        r.ForaDoAjuste = ForaDoAjuste(t, m);
        r.PontoObrigatorio = m.Ponto_obrigatorio != 0;
        v.push_back(std::move(r));
    }
    // stable_sort keeps the segment's row order for complete ties.
    std::stable_sort(v.begin(), v.end(), antes);
    return v;
}

// ------------------------------------------------------------ diagnostics

namespace {

void estatisticasDesvios(const std::vector<Residuo>& residuos, DiagnosticoTrecho& d) {
    std::vector<double> desvios;
    for (const auto& r : residuos)
        if (r.Desvio) desvios.push_back(*r.Desvio);
    d.NumDesvios = static_cast<int>(desvios.size());
    if (desvios.empty()) return;

    // Signs in the order of the residuals (stage, date, number), zeros dropped.
    std::vector<int> sinais;
    // The order follows the sorted residuals, which the runs count relies on.
    for (double x : desvios)
        if (x != 0) sinais.push_back(x > 0 ? 1 : -1);
    for (int s : sinais) (s > 0 ? d.Sinais.Positivos : d.Sinais.Negativos) += 1;
    d.Sinais.P = est::PBinomialBilateral(d.Sinais.Positivos, d.Sinais.Positivos + d.Sinais.Negativos);

    if (!sinais.empty()) {
        // Runs are maximal blocks of equal sign: + + − + gives 3.
        d.Sequencias.Sequencias = 1;
        for (size_t i = 1; i < sinais.size(); ++i)
            if (sinais[i] != sinais[i - 1]) ++d.Sequencias.Sequencias;
        const double n1 = d.Sinais.Positivos, n2 = d.Sinais.Negativos, n = n1 + n2;
        if (n1 > 0 && n2 > 0 && n > 1) {
            // Runs-test mean and variance; with n1 = n2 = 2 the mean is 3 and the variance
            // 2·4·4/(16·3) ≈ 0.667.
            const double media = 2 * n1 * n2 / n + 1;
            const double var = 2 * n1 * n2 * (2 * n1 * n2 - n) / (n * n * (n - 1));
            if (var > 0) {
                const double z = (d.Sequencias.Sequencias - media) / std::sqrt(var);
                d.Sequencias.Z = z;
                // erfc(|z|/√2) is the two-sided normal p-value.
                d.Sequencias.P = std::erfc(std::fabs(z) / std::sqrt(2.0));
            }
        }
    }

    double soma = 0;
    int d5 = 0, d10 = 0;
    std::vector<double> abs;
    for (double x : desvios) {
        soma += x;
        abs.push_back(std::fabs(x));
        if (std::fabs(x) <= 5) ++d5;
        if (std::fabs(x) <= 10) ++d10;
    }
    const double n = static_cast<double>(desvios.size());
    d.DesvioMedio = soma / n;
    std::sort(abs.begin(), abs.end());
    const size_t h = abs.size() / 2;
    // For an even count the median averages the two middle values: {1, 3, 4, 8} gives h = 2 and
    // 3.5.
    d.DesvioAbsMediano = abs.size() % 2 ? abs[h] : 0.5 * (abs[h - 1] + abs[h]);
    d.Dentro5 = d5 / n;
    d.Dentro10 = d10 / n;
}

// The 95 % interval of h0 and the continuous optimum.
void intervaloH0(const TTrecho& t, const PerfilH0& perfil, DiagnosticoTrecho& d) {
    const double hmin = perfil.HMin();
    auto sse = [&](double h0) {
        const auto r = perfil.Em(h0);
        return r ? r->SSE : std::numeric_limits<double>::infinity();
    };
    // Coarse scan of the distance hmin − h0 on a geometric grid (0.1 mm to
    // far below the stages, and the segment's own h0), then Brent between the
    // neighbours of the best.
    double hmax = hmin;
    for (const auto& m : t.Pontos) hmax = std::max(hmax, m.Cota / 100.0);
    // The grid reaches at least 100 m below hmin, or 50 times (range + 1 m); distances grow by a
    // factor of 1.5 from 0.1 mm.
    const double dMax = std::max(100.0, 50.0 * (hmax - hmin + 1.0));
    std::vector<double> ds;
    for (double dd = 1e-4; dd < dMax; dd *= 1.5) ds.push_back(dd);
    ds.push_back(dMax);
    // Adds the segment's own h0 to the grid, so the grid optimum is never worse than it.
    if (hmin - t.H0 > 0 && hmin - t.H0 < dMax) ds.push_back(hmin - t.H0);
    std::sort(ds.begin(), ds.end());
    size_t best = 0;
    std::vector<double> fs(ds.size());
    for (size_t i = 0; i < ds.size(); ++i) {
        fs[i] = sse(hmin - ds[i]);
        if (fs[i] < fs[best]) best = i;
    }
    // If every grid point fails, nothing is set and IntervaloH0Definido stays false.
    if (!std::isfinite(fs[best])) return;
    double h0opt = hmin - ds[best];
    // When the best grid point is the farthest one, the error is still falling below it, so no
    // optimum is refined and the lower end is left open.
    const bool semOtimoFinito = best + 1 == ds.size();
    if (!semOtimoFinito) {
        const double a = hmin - ds[best + 1];
        // When the best point is the nearest one, the upper side of the bracket sits just below
        // hmin.
        const double b = best > 0 ? hmin - ds[best - 1] : hmin - 1e-7;
        const double x = perfil.MinimizarSSE(a, b, 1e-6);
        // Brent's result is kept only if it is no worse than the grid point.
        if (sse(x) <= fs[best]) h0opt = x;
    }
    const double sseOpt = sse(h0opt);
    d.H0Otimo = h0opt;
    d.SSEOtimo = sseOpt;

    // The caller guarantees N ≥ 4, so nu ≥ 1.
    const double nu = d.N - 3;
    // Example: SSE* = 0.5 and n = 10 give nu = 7 and F ≈ 5.59, so the limit is 0.5·(1 + 5.59/7) ≈
    // 0.899.
    const double limite = sseOpt * (1 + est::QuantilF(0.95, 1, nu) / nu);
    d.IntervaloH0Definido = true;
    // Below the optimum: widen until the error passes the limit.
    if (!semOtimoFinito) {
        double dentro = h0opt, fora = h0opt;
        // The step starts at 1 % of the distance to hmin, but at least 0.1 mm, and doubles each
        // try.
        double passo = std::max(1e-4, 0.01 * (hmin - h0opt));
        bool achou = false;
        // If the limit is never passed within 200 doublings or 1e6 m, H0Inferior stays empty,
        // meaning an open end.
        for (int i = 0; i < 200 && hmin - fora < 1e6; ++i) {
            fora = h0opt - passo;
            if (sse(fora) > limite) {
                achou = true;
                break;
            }
            dentro = fora;
            passo *= 2;
        }
        if (achou) {
            // Bisects between the last h0 inside the limit and the first one outside it, down to
            // 1e-7 m.
            for (int i = 0; i < 100 && fora < dentro && dentro - fora > 1e-7; ++i) {
                const double mid = 0.5 * (dentro + fora);
                (sse(mid) > limite ? fora : dentro) = mid;
            }
            d.H0Inferior = dentro;
        }
    }
    // Above the optimum, up to the lowest stage: open when the limit is not
    // passed before it.
    {
        // Tests a point just below the lowest stage; if the error there is still within the limit,
        // the interval is open up to that stage and H0Superior stays empty.
        const double quase = hmin - 1e-9 * std::max(1.0, std::fabs(hmin));
        if (sse(quase) > limite) {
            double dentro = h0opt, fora = quase;
            for (int i = 0; i < 100 && fora - dentro > 1e-7; ++i) {
                const double mid = 0.5 * (dentro + fora);
                (sse(mid) > limite ? fora : dentro) = mid;
            }
            d.H0Superior = dentro;
        }
    }
}

} // namespace

DiagnosticoTrecho DiagnosticarTrecho(const TTrecho& t, bool temSecao) {
    DiagnosticoTrecho d;
    d.Algoritmo = t.Algoritmo;
    d.ForaDoAjuste = LinhasForaDoAjuste(t);
    // Rows in the fit equal all rows minus those left out.
    d.N = static_cast<int>(t.Pontos.size() - d.ForaDoAjuste.size());
    d.Avisos = AvisosTrecho(t, temSecao);
    estatisticasDesvios(ResiduosTrecho(t), d);
    // The remaining statistics need a power-law fit, at least 4 rows and a positive coefficient,
    // whose log is taken next.
    if (t.Algoritmo != AlgPotencial || d.N < 4 || !(t.A > 0)) return d;

    const PerfilH0 perfil(t);
    const auto reg = perfil.Em(t.H0);
    // The regression at the segment's h0 supplies XMedio and Sxx for the bands.
    if (!reg) return d;
    // The spread about the segment's own curve (typed or loaded parameters
    // included), in ln Q.
    const double lnK = std::log(t.A);
    double sse = 0;
    for (const auto& m : t.Pontos) {
        if (ForaDoAjuste(t, m)) continue;
        // The residual is measured against the segment's own k, m and h0, not a refit, so typed or
        // loaded parameters are judged as they stand.
        const double r = std::log(m.Vazao) - (lnK + t.N * std::log(m.Cota / 100.0 - t.H0));
        sse += r * r;
    }
    const double nu = d.N - 3;
    d.SigmaLnQ = std::sqrt(sse / nu);
    d.XMedio = reg->XMedio;
    d.Sxx = reg->Sxx;
    d.LnK = lnK;
    d.T975 = est::QuantilT(0.975, nu);
    intervaloH0(t, perfil, d);
    return d;
}

std::vector<PontoFaixa> FaixasTrecho(const TTrecho& t, const DiagnosticoTrecho& d, int amostras) {
    std::vector<PontoFaixa> v;
    // Empty unless DiagnosticarTrecho produced SigmaLnQ and a positive Sxx.
    if (t.Algoritmo != AlgPotencial || !d.SigmaLnQ || !(d.Sxx > 0) || amostras < 2) return v;
    const double s = *d.SigmaLnQ;
    const double n = d.N;
    for (int i = 0; i < amostras; ++i) {
        // With CotaMin 100, CotaMax 300 and 101 samples, stages are 2 cm apart, and both ends are
        // included.
        const double h = t.CotaMin + (t.CotaMax - t.CotaMin) * i / (amostras - 1);
        const auto q = VazaoCalculadaOpcional(t, h);
        // Stages where the curve is undefined are skipped, so fewer than `amostras` points may
        // return.
        if (!q) continue;
        const double x = std::log(h / 100.0 - t.H0);
        const double y = d.LnK + t.N * x;
        const double termo = 1 / n + (x - d.XMedio) * (x - d.XMedio) / d.Sxx;
        const double conf = d.T975 * s * std::sqrt(termo);
        // The prediction band adds 1 under the root for a single gauging's own scatter; exp maps
        // both bands back to m3/s, so they are asymmetric about Q.
        const double pred = d.T975 * s * std::sqrt(1 + termo);
        v.push_back({h, *q, std::exp(y - conf), std::exp(y + conf), std::exp(y - pred), std::exp(y + pred)});
    }
    return v;
}

} // namespace tarvo::fitting

#include "fitting/ajuste.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/error.h"
#include "common/numtext.h"
#include "fitting/diagnostico.h"

namespace tarvo::fitting {

namespace {

// How a row of a segment is named in messages.
std::string nomeLinha(const db::Medida& m) {
    if (m.Ponto_obrigatorio != 0)
        return "o ponto obrigatório de cota " + shortest(m.Cota) + " cm";
    return "a medição " + shortest(m.Numero);
}

// The numbers of the rows left out of a power-law fit, "7, 9, 12".
std::string listaForaDoAjuste(const TTrecho& t) {
    std::string s;
    for (size_t i : LinhasForaDoAjuste(t)) {
        if (!s.empty()) s += ", ";
        s += t.Pontos[i].Ponto_obrigatorio != 0 ? "ponto obrigatório de cota " + shortest(t.Pontos[i].Cota) + " cm"
                                                : shortest(t.Pontos[i].Numero);
    }
    return s;
}

[[noreturn]] void expoenteIndefinido() {
    throw Error("Não é possível ajustar a curva potencial do trecho: todas as medições estão na "
                "mesma cota (ou abaixo de h0), e o expoente fica indefinido (divisão por zero).",
                msg::kCaptionErro);
}

} // namespace

std::string ValidarH0Inicial(double h0cm, double cotaMinEstacao) {
    return h0cm >= cotaMinEstacao ? msg::kH0InicialInvalido : "";
}

std::string ValidarGrau(double grau) { return grau >= 1 && grau <= 8 ? "" : msg::kGrauInvalido; }

std::string ValidarH0Manual(const TTrecho& t, double h0m) {
    return h0m >= t.CotaMin / 100.0 ? msg::kH0ManualInvalido : "";
}

// ------------------------------------------------------------ h0 search

// The logarithms of the search never see a non-positive argument, so errno
// is of no use to it; without it the calls are cheaper and give the same values.
#if defined(__GNUC__) && !defined(__clang__)
#define TARVO_SEM_ERRNO __attribute__((optimize("no-math-errno")))
#else
#define TARVO_SEM_ERRNO
#endif

TARVO_SEM_ERRNO ResultadoPotencial BuscarH0(const double* cota, const double* vazao, size_t n,
                            const ParametrosBuscaH0& p, std::vector<double>* candidatos) {
    ResultadoPotencial res;
    if (n == 0) return res;
    const double P = static_cast<double>(n);

    // One candidate per centimetre from the base to the lowest stage: a base
    // or a stage wildly out of scale would keep the search going for hours.
    const double limite = p.TemSecao ? std::min(p.CotaMin, p.CotaInic) : p.CotaMin;
    if (!std::isfinite(p.Base) || !std::isfinite(limite) || limite - p.Base > kMaxCandidatosH0)
        throw Error("A busca de h0 iria de " + shortest(p.Base) + " cm até " + shortest(limite) +
                        " cm, um candidato por centímetro: intervalo grande demais. Verifique as cotas "
                        "do trecho e da seção transversal.",
                    msg::kCaptionErro);

    // The discharge side of the regression is the same for every candidate:
    // its logarithms and sums are taken once, in row order.
    std::vector<double> y(n);
    double Sy = 0, Syy = 0;
    for (size_t j = 0; j < n; ++j) {
        y[j] = std::log(vazao[j]);
        Sy += y[j];
        Syy += y[j] * y[j];
    }
    const double Vy = Syy - Sy * Sy / P;

    // Rows at the same stage share their logarithm within a candidate: the
    // distinct stages (in metres) are evaluated once per candidate and the
    // sums still run over the rows in order.
    std::vector<double> estagios(n);
    for (size_t j = 0; j < n; ++j) estagios[j] = cota[j] / 100.0;
    std::vector<double> distintos(estagios);
    std::sort(distintos.begin(), distintos.end());
    distintos.erase(std::unique(distintos.begin(), distintos.end()), distintos.end());
    std::vector<uint32_t> indice(n);
    for (size_t j = 0; j < n; ++j)
        indice[j] = static_cast<uint32_t>(
            std::lower_bound(distintos.begin(), distintos.end(), estagios[j]) - distintos.begin());
    std::vector<double> xs(distintos.size());

    const double base = p.Base;
    res.H0 = 0;
    res.A = 0;
    res.N = 0;
    res.R = -10;
    long long i = 1;
    bool continuar = true;
    while (continuar) {
        double h0c = (static_cast<double>(i) + base - 1) / 100.0;
        const bool aceito = p.TemSecao ? (p.CotaInic / 100.0 > h0c && p.CotaMin / 100.0 > h0c)
                                       : (p.CotaMin / 100.0 > h0c);
        if (!aceito) {
            h0c = h0c - static_cast<double>(i) / 100.0;
            i = i - 2;
            continuar = false;
        }
        if (candidatos) candidatos->push_back(h0c);
        if (res.Candidatos == 0 || h0c < res.H0Menor) res.H0Menor = h0c;
        if (res.Candidatos == 0 || h0c > res.H0Maior) res.H0Maior = h0c;
        ++res.Candidatos;

        // Distinct stages are sorted: those at or below the candidate come first.
        const size_t k0 = static_cast<size_t>(
            std::upper_bound(distintos.begin(), distintos.end(), h0c) - distintos.begin());
        for (size_t k = 0; k < k0; ++k) xs[k] = 0.00001;
        for (size_t k = k0; k < distintos.size(); ++k) xs[k] = std::log(distintos[k] - h0c);

        double Sx = 0, Sxx = 0, Sxy = 0;
        for (size_t j = 0; j < n; ++j) {
            const double x = xs[indice[j]];
            Sx += x;
            Sxx += x * x;
            Sxy += x * y[j];
        }
        double C = Sxy - Sx * Sy / P;
        double Vx = Sxx - Sx * Sx / P;
        // Every row with the same x (one stage, or all at or below the
        // candidate): the x variance and covariance are exactly 0, whatever
        // rounding the sums above carried.
        const bool umX = k0 == distintos.size() || distintos.size() == 1;
        if (umX) {
            C = 0;
            Vx = 0;
        }

        double r;
        bool tomar = true;
        if (Vx * Vy > 0)
            r = C / std::sqrt(Vx * Vy);
        else if (C < 0.0001)
            r = 0;
        else
            tomar = false;
        if (tomar && r > res.R) {
            if (Vx == 0) expoenteIndefinido();
            res.R = r;
            res.N = C / Vx;
            res.A = std::exp((Sxx * Sy - Sx * Sxy) / (P * Sxx - Sx * Sx));
            res.H0 = h0c;
            res.Vencedor = res.Candidatos - 1;
        }
        ++i;
    }
    return res;
}

bool ResultadoPotencial::NoLimite() const {
    return Vencedor >= 0 && (H0 == H0Menor || H0 == H0Maior);
}

bool ResultadoPotencial::NoLimiteInferior() const { return Vencedor >= 0 && H0 == H0Menor; }

void AjustarPotencial(TTrecho& t, bool temSecao) {
    if (t.Pontos.empty()) throw Error(msg::kParametrosIndefinidos, msg::kCaptionAtencao);
    // Rows without a positive discharge have no logarithm: they stay in the
    // segment (and on the chart) but out of the fit.
    std::vector<double> cota, vazao;
    cota.reserve(t.Pontos.size());
    vazao.reserve(t.Pontos.size());
    for (const auto& m : t.Pontos) {
        if (ForaDoAjuste(t, m)) continue;
        cota.push_back(m.Cota);
        vazao.push_back(m.Vazao);
    }
    if (cota.size() < 2 && cota.size() < t.Pontos.size())
        throw Error("Não é possível ajustar a curva potencial do trecho: restam " +
                        std::to_string(cota.size()) +
                        " medição(ões) com vazão positiva, e o logaritmo de um número não positivo "
                        "não existe (medições com vazão nula fora do ajuste: " +
                        listaForaDoAjuste(t) + ").",
                    msg::kCaptionErro);
    ParametrosBuscaH0 p;
    p.Base = temSecao ? t.MinSecY : t.H0;
    p.CotaMin = t.CotaMin;
    p.CotaInic = t.CotaInic;
    p.TemSecao = temSecao;
    const auto r = BuscarH0(cota.data(), vazao.data(), cota.size(), p);
    TTrecho novo = t;
    novo.H0 = r.H0;
    novo.A = r.A;
    novo.N = r.N;
    novo.R = r.R;
    novo.Busca = {};
    novo.Busca.Candidatos = r.Candidatos;
    novo.Busca.Vencedor = r.Vencedor;
    novo.Busca.NoLimite = r.NoLimite();
    novo.Busca.LimiteInferior = r.NoLimiteInferior();
    novo.Busca.ComecouNoLeito = temSecao;
    novo.Busca.H0Grade = r.H0;
    if (novo.RefinarH0) RefinarH0(novo);
    novo.Busca.H0Final = novo.H0;
    t = std::move(novo);
}

void RefinarH0(TTrecho& t) {
    if (t.Algoritmo != AlgPotencial) return;
    const PerfilH0 perfil(t);
    const double hmin = t.CotaMin / 100.0;
    const double g = t.Busca.Candidatos > 0 ? t.Busca.H0Grade : t.H0;
    const auto noGrid = perfil.Em(g);
    if (!noGrid) return;
    // Between the winner's neighbouring candidates, one centimetre either
    // side, never at or above the lowest stage.
    const double a = g - 0.01;
    const double b = std::min(g + 0.01, hmin - 1e-5);
    if (!(b > a)) return;
    const double h = perfil.MinimizarSSE(a, b, 1e-4);
    const auto reg = perfil.Em(h);
    if (!reg || !(reg->SSE < noGrid->SSE) || !(reg->Sxx > 0)) return;
    t.H0 = h;
    t.N = reg->M();
    t.A = std::exp(reg->LnK());
    t.R = reg->R();
    t.Busca.Refinado = true;
}

// ------------------------------------------------------------ polynomial

ResultadoPolinomio CalcPolyFit(const std::vector<double>& x, const std::vector<double>& y, int grau) {
    ResultadoPolinomio res;
    const size_t m = std::min(x.size(), y.size());
    if (grau < 0) grau = 0;
    const size_t p = static_cast<size_t>(grau) + 1;
    if (m < p) throw Error(msg::kPolyFitPoucosPontos, msg::kCaptionErro);
    res.Coef.assign(p, 0.0);

    // The stage is centred and scaled to [-1, 1] so that the columns of the
    // Vandermonde matrix are far from parallel, and each column is scaled to
    // unit size by a power of two; the coefficients are converted back to the
    // raw stage in extended precision at the end.
    double xmin = x[0], xmax = x[0];
    for (size_t i = 0; i < m; ++i) {
        xmin = std::min(xmin, x[i]);
        xmax = std::max(xmax, x[i]);
    }
    const double centro = xmax > xmin ? 0.5 * (xmin + xmax) : 0.0;
    const double s = xmax > xmin ? 0.5 * (xmax - xmin) : std::max(1.0, std::fabs(xmax));

    std::vector<double> V(m * p);  // column-major
    for (size_t i = 0; i < m; ++i) {
        const double t = (x[i] - centro) / s;
        double pw = 1;
        for (size_t j = 0; j < p; ++j) {
            V[j * m + i] = pw;
            pw *= t;
        }
    }
    std::vector<int> escala(p, 0);
    for (size_t j = 0; j < p; ++j) {
        double nrm = 0;
        for (size_t i = 0; i < m; ++i) nrm = std::hypot(nrm, V[j * m + i]);
        if (nrm == 0) {
            res.Singular = true;
            return res;
        }
        std::frexp(nrm, &escala[j]);
        for (size_t i = 0; i < m; ++i) V[j * m + i] = std::ldexp(V[j * m + i], -escala[j]);
    }
    const std::vector<double> A0 = V;

    // Householder QR.
    std::vector<double> diag(p), vhh(m);
    std::vector<std::vector<double>> refl(p);
    for (size_t j = 0; j < p; ++j) {
        double nrm = 0;
        for (size_t i = j; i < m; ++i) nrm = std::hypot(nrm, V[j * m + i]);
        if (nrm == 0) {
            res.Singular = true;
            return res;
        }
        const double a = V[j * m + j] > 0 ? -nrm : nrm;
        std::vector<double> v(m - j);
        for (size_t i = j; i < m; ++i) v[i - j] = V[j * m + i];
        v[0] -= a;
        double vn = 0;
        for (double e : v) vn += e * e;
        if (vn > 0) {
            for (size_t c = j; c < p; ++c) {
                double d = 0;
                for (size_t i = j; i < m; ++i) d += v[i - j] * V[c * m + i];
                const double f = 2 * d / vn;
                for (size_t i = j; i < m; ++i) V[c * m + i] -= f * v[i - j];
            }
        }
        diag[j] = V[j * m + j];
        refl[j] = std::move(v);
    }
    double dmax = 0;
    for (double d : diag) dmax = std::max(dmax, std::fabs(d));
    const double tol = 10.0 * static_cast<double>(std::max(m, p)) *
                       std::numeric_limits<double>::epsilon() * dmax;
    for (double d : diag)
        if (!(std::fabs(d) > tol)) {
            res.Singular = true;
            return res;
        }

    auto resolver = [&](std::vector<double> rhs) {
        for (size_t j = 0; j < p; ++j) {
            const auto& v = refl[j];
            double vn = 0, d = 0;
            for (size_t i = j; i < m; ++i) {
                vn += v[i - j] * v[i - j];
                d += v[i - j] * rhs[i];
            }
            if (vn > 0) {
                const double f = 2 * d / vn;
                for (size_t i = j; i < m; ++i) rhs[i] -= f * v[i - j];
            }
        }
        std::vector<double> b(p);
        for (size_t jj = p; jj-- > 0;) {
            double acc = rhs[jj];
            for (size_t c = jj + 1; c < p; ++c) acc -= V[c * m + jj] * b[c];
            b[jj] = acc / V[jj * m + jj];
        }
        return b;
    };

    std::vector<double> rhs(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(m));
    std::vector<double> b = resolver(rhs);
    // One step of refinement on the residual.
    std::vector<double> r(m);
    for (size_t i = 0; i < m; ++i) {
        long double acc = y[i];
        for (size_t j = 0; j < p; ++j) acc -= static_cast<long double>(A0[j * m + i]) * b[j];
        r[i] = static_cast<double>(acc);
    }
    const std::vector<double> db = resolver(r);
    for (size_t j = 0; j < p; ++j) b[j] += db[j];

    // The coefficients of ((x − centro)/s)^k: undoing the column scaling is
    // exact (a power of two).
    res.Centro = centro;
    res.Escala = s;
    res.Centrado.resize(p);
    for (size_t k = 0; k < p; ++k) res.Centrado[k] = std::ldexp(b[k], -escala[k]);

    // b_k are the coefficients of ((x − centro)/s)^k (after the column
    // scaling): expand each power binomially into powers of x.
    std::vector<long double> c(p, 0.0L);
    for (size_t k = 0; k < p; ++k) {
        const long double bk = std::ldexp(static_cast<long double>(b[k]), -escala[k]) /
                               std::pow(static_cast<long double>(s), static_cast<long double>(k));
        long double binom = 1;  // C(k, j)
        for (size_t j = 0; j <= k; ++j) {
            if (j > 0) binom = binom * static_cast<long double>(k - j + 1) / static_cast<long double>(j);
            c[j] += bk * binom *
                    std::pow(static_cast<long double>(-centro), static_cast<long double>(k - j));
        }
    }
    for (size_t j = 0; j < p; ++j) {
        const double cj = static_cast<double>(c[j]);
        if (!std::isfinite(cj)) {
            res.Singular = true;
            return res;
        }
        res.Coef[j] = cj;
    }
    return res;
}

void AjustarPolinomial(TTrecho& t) {
    std::vector<double> x, y;
    x.reserve(t.Pontos.size());
    y.reserve(t.Pontos.size());
    for (const auto& m : t.Pontos) {
        x.push_back(m.Cota);
        y.push_back(m.Vazao);
    }
    const int grau = std::clamp(t.Grau, 0, kNumCoeficientes - 1);
    const auto r = CalcPolyFit(x, y, grau);
    if (r.Singular) {
        std::vector<double> distintas(x);
        std::sort(distintas.begin(), distintas.end());
        distintas.erase(std::unique(distintas.begin(), distintas.end()), distintas.end());
        std::string causa = "as " + std::to_string(x.size()) + " medições estão em " +
                            std::to_string(distintas.size()) + " cota(s) distinta(s)";
        if (distintas.size() < static_cast<size_t>(grau) + 1)
            causa += ", e o grau " + std::to_string(grau) + " exige ao menos " + std::to_string(grau + 1);
        throw PolinomioSingular("Não é possível ajustar o polinômio de grau " + std::to_string(grau) +
                        " ao trecho: o sistema é singular (" + causa +
                        "). Escolha um grau menor ou inclua mais cotas.",
                    msg::kCaptionErro);
    }
    t.ParmPoli.fill(0.0);
    t.PoliCentrado.fill(0.0);
    for (size_t j = 0; j < r.Coef.size(); ++j) t.ParmPoli[j] = r.Coef[j];
    for (size_t j = 0; j < r.Centrado.size(); ++j) t.PoliCentrado[j] = r.Centrado[j];
    t.PoliCentro = r.Centro;
    t.PoliEscala = r.Escala;
}

void AjustarTrecho(TTrecho& t, bool temSecao) {
    if (t.Algoritmo == AlgPotencial)
        AjustarPotencial(t, temSecao);
    else if (t.Algoritmo == AlgPolinomial)
        AjustarPolinomial(t);
}

void CalcularAjusteFixo(TTrecho& t) {
    if (t.Algoritmo != AlgPotencial) {
        t.A = 0;
        t.N = 0;
        return;
    }
    const size_t n = t.Pontos.size();
    if (n == 0) {
        t.A = 0;
        t.N = 0;
        return;
    }
    double Sx = 0, Sy = 0, Sxx = 0, Sxy = 0;
    size_t usados = 0;
    for (const auto& m : t.Pontos) {
        if (ForaDoAjuste(t, m)) continue;  // no logarithm: out of the fit, as in the search
        ++usados;
        const double d = m.Cota / 100.0 - t.H0;
        if (!(d > 0))
            throw Error("Não é possível ajustar a curva com h0 = " + shortest(t.H0) + " m: " +
                            nomeLinha(m) + " tem cota " + shortest(m.Cota) +
                            " cm, que não fica acima de h0 (logaritmo de número não positivo).",
                        msg::kCaptionErro);
        const double x = std::log(d);
        const double y = std::log(m.Vazao);
        Sx += x;
        Sy += y;
        Sxx += x * x;
        Sxy += x * y;
    }
    if (usados == 0)
        throw Error("Não é possível ajustar a curva com h0 fixo: nenhuma medição do trecho tem vazão "
                    "positiva (logaritmo de número não positivo).",
                    msg::kCaptionErro);
    const double P = static_cast<double>(usados);
    const double Vx = Sxx - Sx * Sx / P;
    const double den = P * Sxx - Sx * Sx;
    bool umaCota = true;
    const db::Medida* primeira = nullptr;
    for (const auto& m : t.Pontos) {
        if (ForaDoAjuste(t, m)) continue;
        if (!primeira) primeira = &m;
        umaCota = umaCota && m.Cota == primeira->Cota;
    }
    if (umaCota || Vx == 0 || den == 0) expoenteIndefinido();
    t.N = (Sxy - Sx * Sy / P) / Vx;
    t.A = std::exp((Sxx * Sy - Sx * Sxy) / den);
}

} // namespace tarvo::fitting

#pragma once
// How far a fitted segment can be trusted: warnings about the fit, and for a
// power-law segment the spread of ln Q about the curve, the 95 % interval of
// h0, the 95 % confidence and prediction bands of the curve, and tests of the
// deviations (signs, runs). One pass over the segment's rows after its fit;
// nothing is stored in the segment, so callers compute it when they show it.
//
// The power-law statistics work in the fitting space: h in metres,
// x = ln(h − h0), y = ln Q, over the rows in the fit (discharge > 0; a
// mandatory point counts once per row, i.e. with its weight). The curve has
// three parameters (h0, k, m), so the residual degrees of freedom are n − 3;
// with fewer than 4 rows those figures are undefined ("indefinido").
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "fitting/trecho.h"

namespace tarvo::fitting {

// ---- warnings: never block anything; each has a stable code (for --json
// and scripts) and a Portuguese text (for the user).
namespace aviso {
inline constexpr const char* kH0NoLimite = "h0_no_limite";
inline constexpr const char* kH0AbaixoSecao = "h0_abaixo_da_secao";
inline constexpr const char* kBuscaNoLeito = "busca_no_leito";
inline constexpr const char* kExpoenteForaFaixa = "m_fora_de_1_a_4";
inline constexpr const char* kCorrelacaoBaixa = "r_abaixo_de_0_95";
inline constexpr const char* kVazaoNulaFora = "vazao_nula_fora_do_ajuste";
inline constexpr const char* kVazaoNulaIndefinida = "vazao_nula_desvio_indefinido";
inline constexpr const char* kPoucosPontos = "poucos_pontos";
} // namespace aviso

struct AvisoAjuste {
    std::string Codigo;
    std::string Texto;
};

// Text of a figure that cannot be computed.
inline constexpr const char* kIndefinido = "indefinido";

// Sign test of the deviations (zero deviations dropped).
struct TesteSinais {
    int Positivos = 0;
    int Negativos = 0;
    double P = 1;  // exact two-sided binomial p
};

// Wald–Wolfowitz runs test of the deviation signs ordered by stage (ties by
// date, then number), zero deviations dropped.
struct TesteSequencias {
    int Sequencias = 0;
    std::optional<double> Z;  // nothing when one sign is absent (no variance)
    std::optional<double> P;  // two-sided, normal approximation
};

struct DiagnosticoTrecho {
    int Algoritmo = 0;
    // Rows in the fit (weights counted) and the positions in t.Pontos of
    // those left out (power law with discharge ≤ 0).
    int N = 0;
    std::vector<size_t> ForaDoAjuste;

    // ---- power law (nothing for a polynomial or with fewer than 4 rows)
    std::optional<double> SigmaLnQ;  // s = √(SSE/(n − 3)) at the segment's h0
    // The continuous optimum of h0 (least squared error of ln Q) and that error.
    std::optional<double> H0Otimo, SSEOtimo;
    // The 95 % interval of h0: {h0 : SSE_min(h0) ≤ SSE*·(1 + F₀.₉₅(1, n−3)/(n−3))}.
    bool IntervaloH0Definido = false;
    std::optional<double> H0Inferior, H0Superior;  // m; nothing: open end (unbounded)
    // Regression at the segment's h0, for the bands: ŷ = ln k + m·x.
    double XMedio = 0, Sxx = 0, LnK = 0;
    double T975 = 0;  // t₀.₉₇₅ with n − 3 degrees of freedom

    // ---- deviations, per cent: (Qcalc − Q)/Q·100 over the rows in the fit
    // whose deviation exists (a zero discharge has none)
    int NumDesvios = 0;
    TesteSinais Sinais;
    TesteSequencias Sequencias;
    std::optional<double> DesvioMedio;        // mean deviation, %
    std::optional<double> DesvioAbsMediano;   // median of |deviation|, %
    std::optional<double> Dentro5, Dentro10;  // share (0 to 1) within ±5 %, ±10 %

    std::vector<AvisoAjuste> Avisos;

    bool TemAviso(const std::string& codigo) const;
};

// The diagnostics of a fitted segment. `temSecao`: the station has
// cross-section points (t.MinSecY is then its lowest elevation, cm).
DiagnosticoTrecho DiagnosticarTrecho(const TTrecho& t, bool temSecao);

// Only the warnings (cheap: no statistics).
std::vector<AvisoAjuste> AvisosTrecho(const TTrecho& t, bool temSecao);

// The warning lines as the user reads them ("Atenção: " + text), one per warning.
std::vector<std::string> TextosAvisos(const std::vector<AvisoAjuste>& avisos);

// ---- bands of a power-law curve
struct PontoFaixa {
    double Cota = 0;       // cm
    double Vazao = 0;      // the curve, m3/s
    double ConfInf = 0, ConfSup = 0;  // 95 % confidence band of the curve
    double PredInf = 0, PredSup = 0;  // 95 % prediction band of a gauging
};
// `amostras` stages evenly spaced over the segment's range [CotaMin, CotaMax]
// (ends included), those at or below h0 left out. Empty for a polynomial or
// when the bands are undefined (fewer than 4 rows).
std::vector<PontoFaixa> FaixasTrecho(const TTrecho& t, const DiagnosticoTrecho& d, int amostras = 101);

// ---- residuals, for the "Resíduos" page: one per row of the segment
struct Residuo {
    double Numero = 0;
    std::optional<Date> Data;
    double Cota = 0;    // cm
    double Vazao = 0;   // measured
    std::optional<double> Desvio;  // %, nothing when undefined
    bool ForaDoAjuste = false;
    bool PontoObrigatorio = false;
};
// Ordered by stage, ties by date then number (the order of the runs test).
std::vector<Residuo> ResiduosTrecho(const TTrecho& t);

// ---- the regression of ln Q on ln(h − h0) at any h0
// The rows of a segment in the fit grouped by stage, built once, so that a
// regression at another h0 costs one logarithm per distinct stage.
class PerfilH0 {
public:
    explicit PerfilH0(const TTrecho& t);

    struct Regressao {
        int N = 0;
        double XMedio = 0, YMedio = 0;
        double Sxx = 0, Sxy = 0, Syy = 0;  // centred sums
        double SSE = 0;                    // Syy − Sxy²/Sxx, never negative
        double M() const { return Sxx > 0 ? Sxy / Sxx : 0; }
        double LnK() const { return YMedio - M() * XMedio; }
        double R() const;
    };

    int N() const { return n_; }
    // Lowest stage in the fit, m.
    double HMin() const { return estagios_.empty() ? 0 : estagios_.front(); }
    // The regression with h0 (m) held fixed; nothing when h0 is not below
    // every stage in the fit or when there is only one stage.
    std::optional<Regressao> Em(double h0) const;
    // The h0 in [a, b] (a < b < HMin()) with the least SSE, by Brent's
    // method to `tolerancia` metres.
    double MinimizarSSE(double a, double b, double tolerancia = 1e-4) const;

private:
    std::vector<double> estagios_;  // distinct stages in the fit, m, ascending
    std::vector<double> contagem_;  // rows at each
    std::vector<double> somaYc_;    // Σ (ln Q − ȳ) of those rows
    double yMedio_ = 0, syy_ = 0;
    int n_ = 0;
};

} // namespace tarvo::fitting

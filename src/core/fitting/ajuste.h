#pragma once
// The fitting algorithms of a segment: the power law Q = A·(h/100 − H0)^N with
// H0 found by a search over candidate datums one centimetre apart that keeps
// the best correlation of the log-log regression, and the least-squares
// polynomial in the stage in centimetres.
#include <cstddef>
#include <string>
#include <vector>

#include "common/error.h"
#include "fitting/trecho.h"

namespace tarvo::fitting {

// Messages of the fitting routines.
namespace msg {
inline constexpr const char* kTrechoIndefinido = "Há trecho indefinido!";
inline constexpr const char* kParametrosIndefinidos =
    "Não é possível calcular parâmetros: trecho indefinido!";
inline constexpr const char* kPolyFitPoucosPontos = "CalcPolyFit: not enough data points";
inline constexpr const char* kCaptionAtencao = "Atenção";
inline constexpr const char* kCaptionErro = "Erro";
// Checks of the values typed for a segment (criteria dialog, manual fitting).
inline constexpr const char* kH0InicialInvalido = "Valor de h0 deve ser inferior à menor cota da estação!";
inline constexpr const char* kGrauInvalido = "Grau do polinômio deve estar entre 1 e 8";
inline constexpr const char* kH0ManualInvalido =
    "Valor de h0 não deve ultrapassar a menor cota das medições da estação";
inline constexpr const char* kH0SoPotencial = "Ajuste de h0 só é possível com curvas potenciais!";
inline constexpr const char* kAjusteDescartado = "Ajuste atual será descartado. Continua?";
inline constexpr const char* kConfirmaReinicializar =
    "Ajuste atual será descartado. Confirma reinicializar ajuste?";
} // namespace msg

// The message for an initial h0 (cm) typed in the criteria dialog: it must lie
// below the station's lowest stage. Empty when valid.
std::string ValidarH0Inicial(double h0cm, double cotaMinEstacao);
// The message for a polynomial degree outside 1..8, empty when valid.
std::string ValidarGrau(double grau);
// The message for an h0 (m) typed for a segment in manual fitting: it must lie
// below the segment's lowest stage. Empty when valid.
std::string ValidarH0Manual(const TTrecho& t, double h0m);

// Result of the h0 search.
struct ResultadoPotencial {
    double H0 = 0;   // m
    double A = 0;
    double N = 0;
    double R = -10;  // -10 when no candidate was taken
    int Candidatos = 0;  // candidates evaluated
    // Index of the winner in the order of evaluation (−1: none). The
    // candidates run from the base upwards one centimetre apart to just below
    // the lowest stage, and the last one evaluated is one centimetre below the
    // base.
    int Vencedor = -1;
    // The lowest and the highest h0 evaluated (m).
    double H0Menor = 0, H0Maior = 0;
    // The winner is the lowest or the highest h0 evaluated: the search found
    // no optimum inside its range.
    bool NoLimite() const;
    bool NoLimiteInferior() const;  // the lowest h0 evaluated won
};

// Inputs of the search besides the rows.
struct ParametrosBuscaH0 {
    double Base = 0;        // cm: lowest bed elevation with a section, else the initial h0
    double CotaMin = 0;     // cm: lowest stage of the segment
    double CotaInic = 0;    // cm: stage of the smallest discharge
    bool TemSecao = false;  // the station has cross-section points
};

// Most candidates a search may evaluate (one per centimetre between the base
// and the lowest stage); a wider span is refused as data out of scale.
inline constexpr double kMaxCandidatosH0 = 1'000'000;

// The h0 search over n rows (stage cm, discharge m3/s), in row order. Every
// discharge must be positive (checked by the caller). Each candidate's sums are
// accumulated in row order, so the result equals a row-by-row pass.
// `candidatos`, when given, receives every candidate h0 (m) evaluated, in order.
ResultadoPotencial BuscarH0(const double* cota, const double* vazao, size_t n,
                            const ParametrosBuscaH0& p,
                            std::vector<double>* candidatos = nullptr);

// Least-squares polynomial of degree `grau` through (x, y): coefficients
// c0..cgrau. Raises tarvo::Error("CalcPolyFit: not enough data points") when
// there are fewer than grau + 1 pairs; reports a singular system (the pairs do
// not determine the polynomial) by `singular`.
struct ResultadoPolinomio {
    std::vector<double> Coef;  // on the raw x
    bool Singular = false;
    // The same polynomial on u = (x − Centro)/Escala (Escala > 0); the raw
    // coefficients are derived from these and lose digits far from zero.
    double Centro = 0, Escala = 1;
    std::vector<double> Centrado;
};
ResultadoPolinomio CalcPolyFit(const std::vector<double>& x, const std::vector<double>& y,
                               int grau);

// Power-law fit of a segment (H0 on entry: the initial h0 in cm; with a
// cross-section the search starts at its lowest point instead, and
// t.Busca.ComecouNoLeito says so). Rows whose discharge is not positive are
// left out of the fit (ForaDoAjuste). Raises a tarvo::Error when fewer than 2
// rows remain, and when the exponent is undefined (every row at one stage);
// the segment is not changed then. A segment without rows raises
// kParametrosIndefinidos ("Atenção") and is not changed.
void AjustarPotencial(TTrecho& t, bool temSecao);
// Power-law fit with h0 refined between centimetres: after the grid search,
// the log-space squared error is minimised over h0 between the winner's
// neighbouring candidates (Brent's method, to 0.1 mm), and k, m and R are
// those of the regression at that h0. Used by AjustarPotencial when
// t.RefinarH0 is set.
void RefinarH0(TTrecho& t);

// The refusal of a singular polynomial fit.
class PolinomioSingular : public Error {
public:
    using Error::Error;
};

// Polynomial fit: ParmPoli c0..cGrau on the raw stage, and the centred form
// (PoliCentro, PoliEscala, PoliCentrado) every evaluation uses. A singular
// system (the rows do not determine the polynomial) raises PolinomioSingular
// naming the degree and the distinct stages; the segment is not changed.
void AjustarPolinomial(TTrecho& t);
// Algoritmo 1 → power law, 2 → polynomial, anything else → nothing.
void AjustarTrecho(TTrecho& t, bool temSecao);

// Coefficient and exponent by regression with H0 held fixed (manual fitting).
// R is not changed. Raises a tarvo::Error naming the measurement when a stage
// is not above H0 or a discharge is not positive, or when the exponent is
// undefined; the segment is not changed then. Polynomial segments get A = N = 0.
void CalcularAjusteFixo(TTrecho& t);

} // namespace tarvo::fitting

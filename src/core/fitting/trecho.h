#pragma once
// One fitted curve segment ("trecho") of a station analysis: the measurements
// its condition selects, held in memory, and the parameters of its curve.
//
// Units: stage (cota) in centimetres, discharge (vazao) in m3/s, the power-law
// datum H0 in metres (the power law works on cota/100 − H0). A polynomial is
// evaluated on the centred, scaled stage u = (cota − PoliCentro)/PoliEscala;
// ParmPoli keeps the same polynomial on the raw stage in centimetres, for the
// readers of the curve file and for the texts that list coefficients.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/records.h"

namespace tarvo::fitting {

// Values of `Algoritmo`.
enum AlgoritmoTrecho : int { AlgPotencial = 1, AlgPolinomial = 2 };

// Values of `Tipo`: how the segment is bounded.
enum TipoTrecho : int { TrechoPorCotas = 0, TrechoPorPeriodo = 1, TrechoPorCriterios = 2 };

inline constexpr int kMaxGrauPolinomio = 8;
inline constexpr int kNumCoeficientes = 10;

struct TTrecho {
    // The segment's data set: every row of medida that its condition selects
    // (measurements and its own mandatory-point rows), all columns, ordered by
    // numero. Read once when the segment is constructed.
    std::vector<db::Medida> Pontos;
    // The SQL text that selected Pontos, as run (ISO date literals), with its
    // parameter :est; kept so a caller can show or rerun it.
    std::string SqlPontos;

    int Tipo = TrechoPorCriterios;  // 0 stage interval, 1 date interval, 2 SQL condition
    int Algoritmo = 0;              // 1 power law, 2 polynomial
    // Polynomial: the degree 1..8, −1 after a failed fit.
    // Power law: the initial h0 in whole centimetres.
    int Grau = 0;
    int Espessura = 2;              // pen width of the drawn curve

    double Lim1 = 0, Lim2 = 0;      // stage bounds, cm (Tipo 0)
    std::string Dat1, Dat2;         // date bounds as typed, dd/mm/yyyy (Tipo 1)

    double H0 = 0;                  // power-law datum, m (cm on construction: the initial h0)
    double A = 0;                   // power-law coefficient, shown as "k"
    double N = 0;                   // power-law exponent, shown as "m"
    double R = 0;                   // correlation coefficient chosen by the h0 search

    double MinSecY = 0;             // lowest elevation of the station's cross-section, cm

    // Power law: refine h0 between centimetres after the grid search (the
    // "Refinar h0 entre centímetros" option; curve-file key REFINARH0).
    bool RefinarH0 = false;
    // How the last h0 search went (Candidatos 0: no search). It describes H0
    // only while H0 == H0Final: a typed or loaded h0 has no search behind it.
    struct InfoBusca {
        int Candidatos = 0;        // candidates evaluated
        int Vencedor = -1;         // index of the winning candidate, in order of evaluation
        bool NoLimite = false;     // the winner is the lowest or the highest h0 evaluated
        bool LimiteInferior = false;  // ... and it is the lowest one
        bool ComecouNoLeito = false;  // the search started at the section's lowest point
        double H0Grade = 0;        // m: the grid winner (H0 differs when refined)
        bool Refinado = false;     // H0 was refined between centimetres
        double H0Final = 0;        // m: the h0 the search (and refinement) gave
        bool Descreve(double h0) const { return Candidatos > 0 && h0 == H0Final; }
    } Busca;

    double CotaMax = -10000, CotaMin = 10000;
    double VazaoMax = -10000, VazaoMin = 10000;
    double CotaInic = 0;            // stage of the measurement with the smallest discharge

    uint32_t Cor = 0;               // colour, 0x00BBGGRR
    // SQL condition over medida (Tipo 2), one or more text lines; date literals
    // month first ('12/25/1999').
    std::vector<std::string> Criterios;
    std::array<double, kNumCoeficientes> ParmPoli{};  // c0..c9 on the raw stage (cm), c0 the constant term
    // The polynomial on u = (h − PoliCentro)/PoliEscala: Q = Σ PoliCentrado[j]·u^j.
    // Used whenever PoliEscala > 0; a curve file written before these values
    // existed loads with PoliEscala = 0 and is evaluated from ParmPoli.
    double PoliCentro = 0;
    double PoliEscala = 0;
    std::array<double, kNumCoeficientes> PoliCentrado{};
    int64_t Estacao = 0;            // IdEstacao of the segment's station

    // Number of rows of the data set.
    int NumPontos() const { return static_cast<int>(Pontos.size()); }
};

// Discharge of a fitted segment at stage h (cm) — the one evaluation every
// caller uses (chart, deviations, summary, spreadsheets, tables):
//   power law   A·exp(N·ln(h/100 − H0)), defined only for h/100 > H0;
//   polynomial  Σ PoliCentrado[j]·((h − PoliCentro)/PoliEscala)^j by Horner,
//               or, without the centred form, c0 + c1·h + … + cGrau·h^Grau
//               (only c0 when Grau = 0); no curve after a failed fit (Grau < 0).
// A stage outside the curve's domain raises a tarvo::Error naming the stage.
double VazaoCalculada(const TTrecho& t, double h);
// The same, without raising: nothing outside the curve's domain.
std::optional<double> VazaoCalculadaOpcional(const TTrecho& t, double h);
// The polynomial alone (AvaliarPolinomio(t, h) == VazaoCalculada for a
// polynomial segment with Grau ≥ 0).
double AvaliarPolinomio(const TTrecho& t, double h);

// Rows of a segment left out of its fit: in a power-law segment, those whose
// discharge is not positive (the logarithm does not exist); a polynomial keeps
// every row. The chart draws them as hollow marks.
bool ForaDoAjuste(const TTrecho& t, const db::Medida& m);
// Their positions in t.Pontos, in order.
std::vector<size_t> LinhasForaDoAjuste(const TTrecho& t);

// "Potencial (QELM)" or "Polinomial, grau " + degree.
std::string DescricaoAlgoritmo(const TTrecho& t);

// HTML colour text "#RRGGBB" of a 0x00BBGGRR colour.
std::string CorHtml(uint32_t cor);

} // namespace tarvo::fitting

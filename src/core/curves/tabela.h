#pragma once
// The rating table ("Tabela de cotas e vazões") of a curve set: the discharge
// at every stage of a range, read from the segments chosen to make one curve,
// each used between the stage limits that separate it from its neighbours,
// optionally continued above the top segment by one extrapolation.
//
// Stages in centimetres, discharges in m3/s. A stage no chosen segment covers
// (a gap between two segments whose ranges do not meet, or a stage outside
// the curve's domain) is a row without discharge, shown as "sem curva"; it is
// never filled from a neighbour.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fitting/analise.h"
#include "fitting/trecho.h"

namespace tarvo::curves {

inline constexpr const char* kSemCurva = "sem curva";

// An extrapolation continuing the top segment: its discharge at any stage
// between the segment's upper limit and the target.
struct ExtrapolacaoTabela {
    int Metodo = 1;       // 1 logarithmic, 2 Stevens, 3 Manning
    double Alvo = 0;      // target stage, cm
    double KManning = 0;  // Manning only
    std::function<std::optional<double>(double cota)> Vazao;
};

struct OpcoesTabela {
    // Segment numbers (from 1) in the order they make the curve, lowest first;
    // empty: every segment, ordered by its lowest stage.
    std::vector<int> Trechos;
    // The stage between consecutive chosen segments (one fewer than the
    // segments); empty: each segment's own range, and where two overlap the
    // stage where their curves cross inside the overlap, else its middle.
    std::vector<double> Limites;
    int Passo = 1;                 // cm, a whole number ≥ 1
    std::optional<double> De, Ate; // cm; default the chosen segments' range
    std::optional<ExtrapolacaoTabela> Extrapolacao;
};

// The stretch of stage one chosen segment covers: (Inicio, Fim], the first
// segment [Inicio, Fim].
struct FaixaTrechoTabela {
    int Trecho = 0;  // number in the curve set, from 1
    double Inicio = 0, Fim = 0;
    bool Potencial = false;
};

struct LinhaTabela {
    double Cota = 0;
    std::optional<double> Vazao;   // nothing: "sem curva"
    int Trecho = 0;                // segment number; 0 none or extrapolation
    bool Extrapolada = false;
    // 95 % bands of a power-law segment (lower, upper).
    std::optional<std::pair<double, double>> Confianca, Predicao;
};

struct TabelaCotaVazao {
    std::vector<FaixaTrechoTabela> Faixas;  // in curve order
    std::vector<double> Limites;            // the limits used, one per boundary
    int Passo = 1;
    double De = 0, Ate = 0;
    std::optional<ExtrapolacaoTabela> Extrapolacao;
    std::vector<LinhaTabela> Linhas;
};

// The table of a curve set. Refuses (tarvo::Error, Portuguese message) a step
// below 1, an unknown or repeated segment, limits out of order or outside the
// two segments they separate, a range upside down, and an extrapolation
// whose target is not above the top segment's upper limit.
TabelaCotaVazao CalcularTabela(const std::vector<fitting::TTrecho>& trechos, const OpcoesTabela& o);

// The segments (numbers from 1) in the order they make the curve: `escolhidos`
// as given, or every segment ordered by its lowest stage.
std::vector<int> OrdemTrechos(const std::vector<fitting::TTrecho>& trechos,
                              const std::vector<int>& escolhidos = {});

// The stage where two curves cross inside [a, b], if they do (the lowest
// such stage, to 1e-9 cm).
std::optional<double> CotaCruzamento(const fitting::TTrecho& t1, const fitting::TTrecho& t2, double a,
                                     double b);

// ---- the grid form: rows every 10 cm, columns +0 … +9 cm
struct CelulaGrade {
    bool NaTabela = false;          // the stage is a row of the table
    std::optional<double> Vazao;    // rounded as printed; nothing: "sem curva"
};
struct LinhaGrade {
    double Cota = 0;  // the row's stage, a multiple of 10 cm
    std::array<CelulaGrade, 10> Celulas{};
};
std::vector<LinhaGrade> GradeTabela(const TabelaCotaVazao& t);

// Decimals a discharge is printed with: 3 below 10 m3/s, 2 below 100, 1 above
// (decided on the rounded value, so 9.9996 prints as 10.00).
int DecimaisVazao(double q);
// The discharge rounded to those decimals.
double ArredondarVazao(double q);
// Text of a discharge as printed in the grid, with the given separator.
std::string TextoVazaoGrade(double q, char separador);

// "Logarítmica", "Stevens" or "Manning" (with K).
std::string DescricaoExtrapolacao(const ExtrapolacaoTabela& e);

// The extrapolation of segment s (from 1) of an analysis up to `alvo` by the
// method (1, 2, 3; k for Manning), checked as the extrapolation commands check
// it (and refused when the target is not above the segment's highest
// stage), as a function of the stage: the segment's power law prolonged, or the
// section's conveyance factor read through the Stevens line or times K.
ExtrapolacaoTabela ExtrapolacaoParaTabela(const fitting::Analise& a, int s, int metodo, double alvo,
                                          double k = 0);

} // namespace tarvo::curves

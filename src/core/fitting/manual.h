#pragma once
// Manual fitting of the segments of a station analysis: refitting the power
// laws with a datum h0 the user types, and trial curves whose three
// parameters k, m and h0 the user types, kept in a short table of the latest
// trials so they can be compared on the chart.
//
// Everything here checks before it changes: a refused value leaves the
// analysis as it was, so nothing is drawn from half-changed parameters.
#include <cstdint>
#include <optional>
#include <vector>

#include "fitting/analise.h"
#include "fitting/trecho.h"

namespace tarvo::fitting {

// Messages besides those of ajuste.h (kH0SoPotencial, kH0ManualInvalido).
namespace msg {
inline constexpr const char* kSemCorNova = "Deve selecionar cor para a nova curva!";
inline constexpr const char* kTresParametrosSoPotencial =
    "Os três parâmetros k, m e h0 só se aplicam a curvas potenciais!";
} // namespace msg

// Lowest stage (cm) the power law of a segment is evaluated or fitted at: the
// lowest of its rows (measurements and mandatory points) and of CotaMin.
double MenorCotaTrecho(const TTrecho& t);

// ---- "Fixando h0"
// Refuses (tarvo::Error, caption "Erro") an h0 (m) that is not below the lowest
// stage of segment k, whose logarithm the refit could not take.
void VerificarH0Fixo(const TTrecho& t, int k, double h0);
// Gives every power-law segment the h0 of its entry (entries by segment
// order; nothing for a polynomial segment) and refits its coefficient and
// exponent with h0 held fixed; R is not changed and polynomial segments get
// A = N = 0. Every h0 is checked first; on any refusal or failure the segments
// keep all their former parameters and the error is raised again.
void FixarH0(Analise& a, const std::vector<std::optional<double>>& h0PorTrecho);

// ---- "Fixando os três parâmetros"
struct CurvaTentativa {
    int Trecho = 0;     // segment number, from 1
    uint32_t Cor = 0;   // 0x00BBGGRR
    double A = 0;       // k
    double N = 0;       // m
    double H0 = 0;      // m
};

// The latest trial curves, newest first, at most ten.
class TabelaTentativas {
public:
    static constexpr size_t kMaxLinhas = 10;
    // One row per segment with its current parameters and colour (opening
    // and "Retraçar curvas originais").
    void Carregar(const Analise& a);
    // A new row on top; the oldest goes when there are ten.
    void Inserir(const CurvaTentativa& c);
    const std::vector<CurvaTentativa>& Linhas() const { return linhas_; }
    size_t Tamanho() const { return linhas_.size(); }
    const CurvaTentativa& Linha(size_t i) const { return linhas_.at(i); }

private:
    std::vector<CurvaTentativa> linhas_;
};

// Checks typed parameters for segment k: a power-law segment only
// (kTresParametrosSoPotencial), an h0 below CotaMin/100 (kH0ManualInvalido), and
// finite k and m whose curve can be evaluated over the segment's stages.
void VerificarTentativa(const Analise& a, const CurvaTentativa& c);
// Checks, then gives segment c.Trecho the parameters and colour of the row.
void AplicarTentativa(Analise& a, const CurvaTentativa& c);
// The same for a row already in the table drawn again in another colour: its
// parameters were checked when the row was made (or are the segment's own),
// so a polynomial segment takes only the colour.
void RetracarTentativa(Analise& a, const CurvaTentativa& c);

// Colour of every segment, in order (what the window restores on closing).
std::vector<uint32_t> CoresTrechos(const Analise& a);
void RestaurarCores(Analise& a, const std::vector<uint32_t>& cores);

} // namespace tarvo::fitting

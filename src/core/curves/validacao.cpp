/*
 * Checks the numbers read from a curve file against the ranges a fit can give, and returns the
 * first key at fault with a Portuguese message, or nothing when every value passes.
 * ValidarNumeroTrechos bounds the segment count. ValidarCurvaArquivo branches on ALGORITMO:
 * polynomial segments check the degree and then each coefficient, while power-law segments check
 * h0, K, M and R in turn. Both kinds then check the line thickness. The problema helper packs a
 * key and a text into the optional so each check is a single return.
 */
#include "curves/validacao.h"

#include <cmath>

#include "common/numtext.h"
#include "fitting/trecho.h"

namespace tarvo::curves {

namespace {

// These bound the power-law checks and each polynomial coefficient. Every range test is preceded
// by std::isfinite, because a NaN fails every ordered comparison and would otherwise pass a bare
// range test.
constexpr double kMaxH0Metros = 10000;
constexpr double kMaxK = 1e12;
constexpr double kMaxM = 20;
constexpr double kMaxR = 10;            // the fit marks "no correlation" with -10
constexpr double kMaxCoeficiente = 1e30;
constexpr int kMinEspessura = 1, kMaxEspessura = 20;

std::optional<ProblemaValor> problema(const char* chave, std::string texto) {
    return ProblemaValor{chave, std::move(texto)};
}

} // namespace

std::optional<ProblemaValor> ValidarNumeroTrechos(long long n) {
    if (n < 0) return problema("NTRECHOS", "o número de trechos não pode ser negativo.");
    if (n > kMaxTrechosArquivo)
        return problema("NTRECHOS", "o número de trechos não pode passar de " +
                                        std::to_string(kMaxTrechosArquivo) + ".");
    return std::nullopt;
}

std::optional<ProblemaValor> ValidarCurvaArquivo(const CurvaArquivo& c) {
    if (c.Algoritmo != fitting::AlgPotencial && c.Algoritmo != fitting::AlgPolinomial)
        return problema("ALGORITMO", "o algoritmo deve ser 1 (potencial) ou 2 (polinomial), não " +
                                         std::to_string(c.Algoritmo) + ".");
    if (c.Algoritmo == fitting::AlgPolinomial) {
        // With kGrauSemCurva at -1, a degree of -1 passes, 0 and -2 are refused, and any degree
        // above fitting::kMaxGrauPolinomio is refused.
        if ((c.Grau < 1 && c.Grau != kGrauSemCurva) || c.Grau > fitting::kMaxGrauPolinomio)
            return problema("GRAU", "o grau do polinômio deve estar entre 1 e 8.");
        for (size_t j = 0; j < c.ParmPoli.size(); ++j)
            if (!std::isfinite(c.ParmPoli[j]) || std::fabs(c.ParmPoli[j]) > kMaxCoeficiente) {
                static const std::string nomes[] = {"PARMPOLI0", "PARMPOLI1", "PARMPOLI2",
                                                    "PARMPOLI3", "PARMPOLI4", "PARMPOLI5",
                                                    "PARMPOLI6", "PARMPOLI7", "PARMPOLI8"};
                // The key carries the coefficient's index, so j = 3 gives PARMPOLI3. An index of 9
                // or more falls back to the bare PARMPOLI key, so only indices 0 to 8 read the
                // table.
                return ProblemaValor{j < 9 ? nomes[j] : "PARMPOLI",
                                     "o coeficiente " + shortest(c.ParmPoli[j]) +
                                         " está fora dos limites (até 1E+30 em valor absoluto)."};
            }
    } else {
        if (!std::isfinite(c.H0) || std::fabs(c.H0) > kMaxH0Metros)
            return problema("H0", "h0 = " + shortest(c.H0) +
                                      " m está fora dos limites (de -10000 a 10000 m).");
        if (!std::isfinite(c.K) || c.K <= 0 || c.K > kMaxK)
            return problema("K", "K = " + shortest(c.K) + " deve ser positivo e até 1E+12.");
        if (!std::isfinite(c.M) || c.M <= 0 || c.M > kMaxM)
            return problema("M", "o expoente m = " + shortest(c.M) +
                                     " deve ser maior que 0 e no máximo 20.");
        if (!std::isfinite(c.R) || std::fabs(c.R) > kMaxR)
            return problema("R", "R = " + shortest(c.R) + " está fora dos limites (de -10 a 10).");
    }
    if (c.Espessura < kMinEspessura || c.Espessura > kMaxEspessura)
        return problema("ESPESSURA", "a espessura da linha deve estar entre 1 e 20, não " +
                                         std::to_string(c.Espessura) + ".");
    return std::nullopt;
}

} // namespace tarvo::curves

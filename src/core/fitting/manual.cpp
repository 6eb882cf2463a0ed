/*
 * Edits the power-law parameters of an Analise's segments, either by refitting with a typed h0 or
 * from typed trial curves, checking before writing. FixarH0 checks every entry, then sets H0 and
 * calls CalcularAjusteFixo. If that throws, it restores H0, A, N, R and the extrapolations. A
 * trial row passes VerificarTentativa before AplicarTentativa or RetracarTentativa writes it and
 * calls RegistrarAlteracao. TabelaTentativas only keeps rows, newest first.
 */
#include "fitting/manual.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::fitting {

double MenorCotaTrecho(const TTrecho& t) {
    // Starting from CotaMin means a segment with no rows yields CotaMin.
    double menor = t.CotaMin;
    for (const auto& p : t.Pontos) menor = std::min(menor, p.Cota);
    return menor;
}

void VerificarH0Fixo(const TTrecho& t, int k, double h0) {
    if (t.Algoritmo != AlgPotencial) throw Error(msg::kH0SoPotencial, msg::kCaptionErro);
    if (!std::isfinite(h0))
        throw Error("Trecho " + std::to_string(k) + ": h0 não é um número válido.", msg::kCaptionErro);
    if (t.Pontos.empty()) return;  // nothing to refit: the refit leaves it undefined
    const double menor = MenorCotaTrecho(t);
    // h0 is in metres and stages are in cm: a lowest stage of 85 cm requires h0 < 0.85.
    if (!(h0 < menor / 100.0))
        throw Error("Trecho " + std::to_string(k) + ": h0 = " + fixed(h0, 2) +
                        " m não fica abaixo da menor cota do trecho (" + shortest(menor) +
                        " cm = " + shortest(menor / 100.0) +
                        " m); a curva com h0 fixo não pode ser calculada. Digite um h0 menor.",
                    msg::kCaptionErro);
}

void FixarH0(Analise& a, const std::vector<std::optional<double>>& h0PorTrecho) {
    const int n = a.NumTrechos();
    // Segments are numbered from 1; their entries sit at index k−1.
    for (int k = 1; k <= n; ++k) {
        const TTrecho& t = a.Trecho(k);
        if (t.Algoritmo != AlgPotencial) continue;
        const size_t i = static_cast<size_t>(k - 1);
        // A missing entry for a power-law segment, past the vector's end or empty, is refused
        // before anything changes.
        if (i >= h0PorTrecho.size() || !h0PorTrecho[i])
            throw Error("Trecho " + std::to_string(k) + ": falta o valor de h0.", msg::kCaptionErro);
        VerificarH0Fixo(t, k, *h0PorTrecho[i]);
    }
    // keep everything the refit touches, to put it back on a failure
    std::vector<TTrecho> antes = a.Trechos;
    const auto extrapAntes = a.Extrapolacoes;
    const bool feitaAntes = a.ExtrapolacaoFeita;
    try {
        for (int k = 1; k <= n; ++k) {
            TTrecho& t = a.Trecho(k);
            if (t.Algoritmo == AlgPotencial) t.H0 = *h0PorTrecho[static_cast<size_t>(k - 1)];
        }
        a.CalcularAjusteFixo();
    } catch (...) {
        for (int k = 1; k <= n; ++k) {
            TTrecho& t = a.Trecho(k);
            const TTrecho& v = antes[static_cast<size_t>(k - 1)];
            t.H0 = v.H0;
            t.A = v.A;
            t.N = v.N;
            t.R = v.R;
        }
        a.Extrapolacoes = extrapAntes;
        a.ExtrapolacaoFeita = feitaAntes;
        throw;
    }
}

void TabelaTentativas::Carregar(const Analise& a) {
    linhas_.clear();
    for (int k = 1; k <= a.NumTrechos(); ++k) {
        const TTrecho& t = a.Trecho(k);
        // Row fields in order: segment number, colour, k, m, h0.
        linhas_.push_back({k, t.Cor, t.A, t.N, t.H0});
    }
}

void TabelaTentativas::Inserir(const CurvaTentativa& c) {
    // Inserting at the front keeps the newest first; the resize drops the eleventh, oldest row.
    linhas_.insert(linhas_.begin(), c);
    if (linhas_.size() > kMaxLinhas) linhas_.resize(kMaxLinhas);
}

void VerificarTentativa(const Analise& a, const CurvaTentativa& c) {
    const TTrecho& t = a.Trecho(c.Trecho);
    if (t.Algoritmo != AlgPotencial) throw Error(msg::kTresParametrosSoPotencial, msg::kCaptionErro);
    if (!std::isfinite(c.A) || !std::isfinite(c.N) || !std::isfinite(c.H0))
        throw Error("Os parâmetros k, m e h0 devem ser números válidos.", msg::kCaptionErro);
    // Both CotaMin and the lowest row are tested, since a row may lie below CotaMin.
    if (!(c.H0 < t.CotaMin / 100.0) || !(c.H0 < MenorCotaTrecho(t) / 100.0))
        throw Error(msg::kH0ManualInvalido, msg::kCaptionErro);
    // the curve must be drawable over the segment's stages
    TTrecho prova = t;
    prova.A = c.A;
    prova.N = c.N;
    prova.H0 = c.H0;
    // The curve is tried at the lowest stage and at 1% of the range above CotaMax: for stages
    // 50–250 cm, at 50 and 252 cm.
    for (double h : {MenorCotaTrecho(t), t.CotaMax + (t.CotaMax - t.CotaMin) / 100.0}) {
        auto q = VazaoCalculadaOpcional(prova, h);
        // The check fails when h/100 is not above h0 or when k·d^m is not finite.
        if (!q || !std::isfinite(*q))
            throw Error("A curva com k = " + shortest(c.A) + ", m = " + shortest(c.N) + " e h0 = " +
                            shortest(c.H0) + " não pode ser calculada na cota " + shortest(h) +
                            " cm.",
                        msg::kCaptionErro);
    }
}

void AplicarTentativa(Analise& a, const CurvaTentativa& c) {
    VerificarTentativa(a, c);
    TTrecho& t = a.Trecho(c.Trecho);
    t.A = c.A;
    t.N = c.N;
    t.H0 = c.H0;
    // Masking keeps the low 24 bits, the BGR bytes, and drops the top byte.
    t.Cor = c.Cor & 0xFFFFFFu;
    a.RegistrarAlteracao();
}

void RetracarTentativa(Analise& a, const CurvaTentativa& c) {
    TTrecho& t = a.Trecho(c.Trecho);
    // A polynomial segment skips the check and keeps its parameters; only its colour changes.
    if (t.Algoritmo == AlgPotencial) {
        VerificarTentativa(a, c);
        t.A = c.A;
        t.N = c.N;
        t.H0 = c.H0;
    }
    t.Cor = c.Cor & 0xFFFFFFu;
    a.RegistrarAlteracao();
}

std::vector<uint32_t> CoresTrechos(const Analise& a) {
    std::vector<uint32_t> out;
    for (const auto& t : a.Trechos) out.push_back(t.Cor);
    return out;
}

void RestaurarCores(Analise& a, const std::vector<uint32_t>& cores) {
    // Entries beyond the shorter of the two lists are ignored.
    for (size_t i = 0; i < cores.size() && i < a.Trechos.size(); ++i) a.Trechos[i].Cor = cores[i];
}

} // namespace tarvo::fitting

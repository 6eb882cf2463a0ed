/*
 * Evaluates a segment's curve at a stage and builds a few per-segment texts.
 * VazaoCalculadaOpcional chooses the power law or the polynomial by Algoritmo and returns nothing
 * outside the curve's domain. VazaoCalculada wraps it, raising a Portuguese error instead.
 * AvaliarPolinomio uses the centred form whenever PoliEscala > 0.
 */
#include "fitting/trecho.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::fitting {

double AvaliarPolinomio(const TTrecho& t, double h) {
    // The degree is capped at 9, the last coefficient index, so indexing stays within the arrays.
    const int grau = std::min(t.Grau, kNumCoeficientes - 1);
    if (grau < 0) return 0.0;
    if (t.PoliEscala > 0) {
        // Horner on the centred, scaled stage: |u| ≤ 1 over the fitted range,
        // so no term dwarfs the result.
        const double u = (h - t.PoliCentro) / t.PoliEscala;
        double q = t.PoliCentrado[static_cast<size_t>(grau)];
        // Horner's scheme: for degree 2, the result is (c2·u + c1)·u + c0.
        for (int j = grau - 1; j >= 0; --j) q = q * u + t.PoliCentrado[static_cast<size_t>(j)];
        return q;
    }
    // The raw form builds the powers h^j one multiplication at a time.
    double q = t.ParmPoli[0];
    double p = 1;
    for (int j = 1; j <= grau; ++j) {
        p *= h;
        q += t.ParmPoli[j] * p;
    }
    return q;
}

std::optional<double> VazaoCalculadaOpcional(const TTrecho& t, double h) {
    if (t.Algoritmo == AlgPotencial) {
        // The stage goes from cm to m: h = 150 and H0 = 0.3 give d = 1.2 and Q = A·1.2^N; a d that
        // is zero, negative or NaN yields nothing.
        const double d = h / 100.0 - t.H0;
        if (!(d > 0)) return std::nullopt;
        return t.A * std::exp(t.N * std::log(d));
    }
    if (t.Algoritmo == AlgPolinomial) {
        if (t.Grau < 0) return std::nullopt;
        return AvaliarPolinomio(t, h);
    }
    // An Algoritmo that is neither 1 nor 2 yields a discharge of 0.
    return 0.0;
}

bool ForaDoAjuste(const TTrecho& t, const db::Medida& m) {
    // The negated test also counts NaN discharges as left out.
    return t.Algoritmo == AlgPotencial && !(m.Vazao > 0);
}

std::vector<size_t> LinhasForaDoAjuste(const TTrecho& t) {
    std::vector<size_t> v;
    for (size_t i = 0; i < t.Pontos.size(); ++i)
        if (ForaDoAjuste(t, t.Pontos[i])) v.push_back(i);
    return v;
}

double VazaoCalculada(const TTrecho& t, double h) {
    auto q = VazaoCalculadaOpcional(t, h);
    if (!q) {
        if (t.Algoritmo == AlgPolinomial)
            throw Error("O polinômio do trecho não foi ajustado (sistema singular): não há curva "
                        "para calcular a vazão na cota " + shortest(h) + " cm.",
                        "Erro");
        throw Error("A cota " + shortest(h) + " cm não está acima de h0 = " + shortest(t.H0) +
                        " m: a curva potencial não está definida nessa cota.",
                    "Erro");
    }
    return *q;
}

std::string DescricaoAlgoritmo(const TTrecho& t) {
    if (t.Algoritmo == AlgPotencial) return "Potencial (QELM)";
    return "Polinomial, grau " + std::to_string(t.Grau);
}

std::string CorHtml(uint32_t cor) {
    char buf[16];
    // The colour's low byte is red, so the bytes are written in reverse order of storage.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF);
    return buf;
}

} // namespace tarvo::fitting

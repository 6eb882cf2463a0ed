#include "fitting/trecho.h"

#include <cmath>
#include <cstdio>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::fitting {

std::optional<double> VazaoCalculadaOpcional(const TTrecho& t, double h) {
    if (t.Algoritmo == AlgPotencial) {
        const double d = h / 100.0 - t.H0;
        if (!(d > 0)) return std::nullopt;
        return t.A * std::exp(t.N * std::log(d));
    }
    if (t.Algoritmo == AlgPolinomial) {
        double q = t.ParmPoli[0];
        double p = 1;
        const int grau = std::min(t.Grau, kNumCoeficientes - 1);
        for (int j = 1; j <= grau; ++j) {
            p *= h;
            q += t.ParmPoli[j] * p;
        }
        return q;
    }
    return 0.0;
}

double VazaoCalculada(const TTrecho& t, double h) {
    auto q = VazaoCalculadaOpcional(t, h);
    if (!q)
        throw Error("A cota " + shortest(h) + " cm não está acima de h0 = " + shortest(t.H0) +
                        " m: a curva potencial não está definida nessa cota.",
                    "Erro");
    return *q;
}

std::string DescricaoAlgoritmo(const TTrecho& t) {
    if (t.Algoritmo == AlgPotencial) return "Potencial (QELM)";
    return "Polinomial, grau " + std::to_string(t.Grau);
}

std::string CorHtml(uint32_t cor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", cor & 0xFF, (cor >> 8) & 0xFF, (cor >> 16) & 0xFF);
    return buf;
}

} // namespace tarvo::fitting

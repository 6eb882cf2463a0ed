// The cost of the fit diagnostics next to the fit itself: a power-law segment
// of 3000 gaugings (stages 1000 to 2000 cm, initial h0 0 cm, so the h0 search
// evaluates 1000 candidates), fitted, then diagnosed (spread of ln Q, h0
// interval, bands, sign and runs tests, deviation figures). Prints the fit
// time, the diagnostics time and their ratio; goal: diagnostics at most 20 %
// of the fit, so a fit with diagnostics stays interactive. Stages in whole
// centimetres, then in tenths (nearly every row a stage of its own).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "fitting/ajuste.h"
#include "fitting/diagnostico.h"

using namespace tarvo;
using Clock = std::chrono::steady_clock;

namespace {

double segundos(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

bool rodar(int linhas, double resolucao, int repeticoes) {
    std::mt19937_64 g(20240607);
    std::uniform_real_distribution<double> u(1000.0, 2000.0), e(-0.04, 0.04);
    fitting::TTrecho t;
    t.Algoritmo = fitting::AlgPotencial;
    double qmin = 1e300;
    for (int i = 0; i < linhas; ++i) {
        db::Medida m;
        m.Numero = i + 1;
        m.Cota = std::round(u(g) / resolucao) * resolucao;
        m.Vazao = 8.0 * std::pow(m.Cota / 100 - 9.4, 1.65) * (1 + e(g));
        m.Data = Date{1970 + i % 50, 1 + i % 12, 1 + i % 28};
        t.CotaMin = std::min(t.CotaMin, m.Cota);
        t.CotaMax = std::max(t.CotaMax, m.Cota);
        if (m.Vazao < qmin) qmin = m.Vazao, t.CotaInic = m.Cota;
        t.Pontos.push_back(m);
    }
    double ajuste = 1e30, diagnostico = 1e30;
    fitting::TTrecho feito;
    fitting::DiagnosticoTrecho d;
    size_t faixas = 0;
    for (int k = 0; k < repeticoes; ++k) {
        feito = t;
        feito.H0 = 0;
        auto t0 = Clock::now();
        fitting::AjustarTrecho(feito, false);
        ajuste = std::min(ajuste, segundos(t0));
        t0 = Clock::now();
        d = fitting::DiagnosticarTrecho(feito, false);
        faixas = fitting::FaixasTrecho(feito, d).size();
        diagnostico = std::min(diagnostico, segundos(t0));
    }
    const double razao = diagnostico / ajuste;
    std::printf("\n%d medições, cotas em passos de %g cm, %d candidatos de h0\n", linhas, resolucao,
                feito.Busca.Candidatos);
    std::printf("  ajuste       %9.3f ms   h0=%.2f m  k=%.6g  m=%.6g  R=%.9f\n", ajuste * 1e3, feito.H0, feito.A,
                feito.N, feito.R);
    std::printf("  diagnóstico  %9.3f ms   s=%.5f  h0 95%%: [%s, %s]  %zu pontos de faixa  %zu avisos\n",
                diagnostico * 1e3, d.SigmaLnQ.value_or(NAN),
                d.H0Inferior ? std::to_string(*d.H0Inferior).c_str() : "aberto",
                d.H0Superior ? std::to_string(*d.H0Superior).c_str() : "aberto", faixas, d.Avisos.size());
    std::printf("  razão diagnóstico/ajuste: %.1f %% (meta: até 20 %%) %s\n", razao * 100,
                razao <= 0.20 ? "ok" : "ACIMA DA META");
    return razao <= 0.20;
}

} // namespace

int main() {
    bool ok = rodar(3000, 1.0, 5);
    ok = rodar(3000, 0.1, 3) && ok;
    return ok ? 0 : 1;
}

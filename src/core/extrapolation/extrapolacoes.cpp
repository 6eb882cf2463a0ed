/*
 * Builds the record of one extrapolation by each of the three methods and, for a station analysis,
 * appends it as the next extrapolation. Each method first runs its Verificar checks, then
 * novoRegistro sets the 30 stages, then Stevens and Manning fill the area and conveyance factor
 * through CalcularValoresDiversos, and the discharges come last. Manning is split into
 * PrepararManning and ConcluirManning so that K can be chosen between the two calls. The analysis
 * wrappers resolve segment s with TrechoParaExtrapolar and only append once the whole record is
 * built, so a refusal leaves the analysis unchanged.
 */
#include "extrapolation/extrapolacoes.h"

#include <cmath>
#include <string>

#include "common/error.h"

namespace tarvo::extrapolation {

namespace {

// A fresh record of method m with the 30 stages from the segment's highest
// stage to the target.
fitting::tExtrapolacao novoRegistro(int metodo, const fitting::TTrecho& t, double alvo,
                                    uint32_t cor, int numeroTrecho) {
    fitting::tExtrapolacao q;
    q.Metodo = metodo;
    q.Cor = cor;
    q.Definida = true;
    q.Trecho = numeroTrecho;
    // The stages run from the segment's own highest stage up to the target; the discharges are
    // left for each method to fill.
    const auto cotas = CotasExtrapoladas(t.CotaMax, alvo);
    for (int i = 0; i < kNumPontosExtrapolados; ++i) q.PontosExtrapolados[i].Cota = cotas[i];
    return q;
}

} // namespace

// The record's point array and the stage array have one length, so the loops over
// kNumPontosExtrapolados can index both.
static_assert(fitting::kPontosExtrapolacao == kNumPontosExtrapolados);

std::vector<double> CalcularValoresDiversos(const std::vector<db::Ponto>& pontos,
                                            const std::vector<db::Medida>& medidas,
                                            fitting::tExtrapolacao& q) {
    // The measurement factors depend only on the measurement stages and the section, not on the
    // record.
    std::vector<double> fatorMedicao = CalcularFatorMedicao(pontos, medidas);
    std::array<double, kNumPontosExtrapolados> cotas{};
    // The stages are copied into a plain array because the geometry routine takes one.
    for (int j = 0; j < kNumPontosExtrapolados; ++j) cotas[j] = q.PontosExtrapolados[j].Cota;
    const GeometriaExtrapolada g = CalcularGeometriaExtrapolada(pontos, cotas);
    q.AreaMolhada = g.AreaMolhada;
    q.FatorConducao = g.FatorConducao;
    return fatorMedicao;
}

fitting::tExtrapolacao ExtrapolacaoLogaritmica(const fitting::TTrecho& trecho, double cotaMaxAjuste,
                                               double alvo, uint32_t cor, int numeroTrecho) {
    // The checks come before anything is built: the segment must use algorithm 1 and the target
    // must lie above the highest stage of the whole curve set.
    VerificarLogaritmica(trecho.Algoritmo, alvo, cotaMaxAjuste);
    fitting::tExtrapolacao q =
        novoRegistro(fitting::ExtrapLogaritmica, trecho, alvo, cor, numeroTrecho);
    for (auto& p : q.PontosExtrapolados) {
        // The stage is in centimetres and h0 in metres, so the stage is divided by 100 first:
        // stage 350 cm with h0 = 1.2 m gives a base of 2.3.
        const double base = p.Cota / 100.0 - trecho.H0;
        // Written as a negated comparison so that a NaN base is refused too.
        if (!(base > 0))
            throw Error("Não é possível fazer a extrapolação logarítmica: na cota " +
                            textoNumero(p.Cota) + " cm, cota/100 − h0 = " + textoNumero(base) +
                            " não é positivo e não tem logaritmo (h0 = " + textoNumero(trecho.H0) +
                            " m).",
                        msg::kCaptionErro);
        // exp(N·ln base) is base raised to N; with A = 10, N = 2 and base 2.3 the discharge is
        // 52.9.
        p.Vazao = trecho.A * std::exp(trecho.N * std::log(base));
    }
    return q;
}

fitting::tExtrapolacao ExtrapolacaoStevens(const fitting::TTrecho& trecho,
                                           const std::vector<db::Ponto>& pontos,
                                           const std::vector<db::Medida>& medidas, double alvo,
                                           uint32_t cor, int numeroTrecho,
                                           std::vector<double>* fatorMedicao, RetaStevens* reta) {
    // The banks are read first, so a station without section points is refused before the stage
    // checks.
    const Margens m = MargensParaMetodo(pontos, "Stevens");
    VerificarStevens(alvo, trecho.CotaMax, m.Menor);
    fitting::tExtrapolacao q = novoRegistro(fitting::ExtrapStevens, trecho, alvo, cor, numeroTrecho);
    std::vector<double> fm = CalcularValoresDiversos(pontos, medidas, q);
    const RetaStevens r = AjustarRetaStevens(medidas, fm);
    for (int j = 0; j < kNumPontosExtrapolados; ++j)
        q.PontosExtrapolados[j].Vazao = (q.FatorConducao[j] - r.c) / r.b;
    // The factors are moved out only after the line has used them; either output may be skipped.
    if (fatorMedicao) *fatorMedicao = std::move(fm);
    if (reta) *reta = r;
    return q;
}

PreparoManning PrepararManning(const fitting::TTrecho& trecho, const std::vector<db::Ponto>& pontos,
                               const std::vector<db::Medida>& medidas, double alvo, uint32_t cor,
                               int numeroTrecho) {
    PreparoManning p;
    p.MargensSecao = MargensParaMetodo(pontos, "Manning");
    // The same stage rules as Stevens: above the segment's highest stage and not above the lower
    // bank.
    VerificarManning(alvo, trecho.CotaMax, p.MargensSecao.Menor);
    p.Registro = novoRegistro(fitting::ExtrapManning, trecho, alvo, cor, numeroTrecho);
    p.FatorMedicao = CalcularValoresDiversos(pontos, medidas, p.Registro);
    // The K of each measurement and the ranges are what the user chooses K from before
    // ConcluirManning.
    p.K = CalcularKMedicao(medidas, p.FatorMedicao);
    return p;
}

fitting::tExtrapolacao ConcluirManning(const PreparoManning& preparo, double k) {
    // The prepared record is copied, so one preparation can be concluded again with another K.
    fitting::tExtrapolacao q = preparo.Registro;
    for (int j = 0; j < kNumPontosExtrapolados; ++j)
        q.PontosExtrapolados[j].Vazao = k * q.FatorConducao[j];
    q.KManning = k;
    return q;
}

const fitting::TTrecho& TrechoParaExtrapolar(const fitting::Analise& analise, int s) {
    // Segments are counted from 1: with three segments, s = 0 or s = 4 is refused.
    if (s < 1 || s > static_cast<int>(analise.Trechos.size()))
        throw Error("Trecho " + std::to_string(s) + " inexistente: a análise tem " +
                        std::to_string(analise.Trechos.size()) + " trecho(s).",
                    msg::kCaptionAtencao);
    return analise.Trechos[static_cast<size_t>(s - 1)];
}

namespace {
int acrescentar(fitting::Analise& analise, fitting::tExtrapolacao q) {
    return analise.AcrescentarExtrapolacao(std::move(q));
}
} // namespace

int ExtrapolarLogaritmica(fitting::Analise& analise, int s, double alvo, uint32_t cor) {
    const auto& t = TrechoParaExtrapolar(analise, s);
    // The record is built in full before it is appended, so a thrown refusal leaves the analysis
    // untouched.
    return acrescentar(analise, ExtrapolacaoLogaritmica(t, analise.CotaMaxAjuste, alvo, cor, s));
}

int ExtrapolarStevens(fitting::Analise& analise, int s, double alvo, uint32_t cor) {
    const auto& t = TrechoParaExtrapolar(analise, s);
    return acrescentar(analise, ExtrapolacaoStevens(t, analise.PontosSecao, analise.Medidas, alvo,
                                                    cor, s));
}

// Preparing changes nothing in the analysis; only the ConcluirManning overload that takes the
// analysis appends.
PreparoManning PrepararManning(const fitting::Analise& analise, int s, double alvo, uint32_t cor) {
    const auto& t = TrechoParaExtrapolar(analise, s);
    return PrepararManning(t, analise.PontosSecao, analise.Medidas, alvo, cor, s);
}

int ConcluirManning(fitting::Analise& analise, const PreparoManning& preparo, double k) {
    return acrescentar(analise, ConcluirManning(preparo, k));
}

} // namespace tarvo::extrapolation

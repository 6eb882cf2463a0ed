/*
 * Holds the checks and numeric pieces the three extrapolation methods share: the spacing of the 30
 * stages, the refusals of a target stage, the banks a method needs, the conveyance factor of each
 * measurement and of each extrapolated stage, the Stevens line and the Manning K of each
 * measurement. Every refusal is a tarvo::Error carrying the message and the caption the user sees.
 * Stages are in centimetres and are divided by 100 before any geometry.
 */
#include "extrapolation/metodos.h"

#include <cmath>

#include "common/error.h"
#include "common/numtext.h"

namespace tarvo::extrapolation {

std::string textoNumero(double v) { return shortest(v); }

std::array<double, kNumPontosExtrapolados> CotasExtrapoladas(double cotaMax, double alvo) {
    std::array<double, kNumPontosExtrapolados> h{};
    // Thirty stages span 29 steps, so the first is cotaMax and the last the target: from 300 to
    // 590 the step is 10, giving 300, 310, …, 590.
    const double passo = (alvo - cotaMax) / 29.0;
    for (int i = 1; i <= kNumPontosExtrapolados; ++i) {
        double v = cotaMax + passo * (i - 1);
        // The sum of 29 steps is the target itself; rounding must not push a
        // whole stage down to the centimetre below when truncated.
        const double inteiro = std::round(v);
        if (std::fabs(v - inteiro) <= 1e-9 * std::max(1.0, std::fabs(v))) v = inteiro;
        // Truncation drops any fraction, so 305.7 becomes 305; after the snap above,
        // 589.9999999999 becomes 590 and not 589.
        h[i - 1] = std::trunc(v);
    }
    return h;
}

void VerificarLogaritmica(int algoritmo, double alvo, double cotaMaxAjuste) {
    if (algoritmo != 1) throw Error(msg::kAlgoritmoLog, msg::kCaptionErro);
    // The target must lie strictly above the highest stage of the whole curve set, not only above
    // the segment's own.
    if (!(alvo > cotaMaxAjuste)) throw Error(msg::kCotaLog, msg::kCaptionAtencaoExcl);
}

void VerificarStevens(double alvo, double cotaMaxTrecho, double margemInferior) {
    if (!(alvo > cotaMaxTrecho)) throw Error(msg::kCotaStevens, msg::kCaptionAtencaoExcl);
    // A target equal to the lower bank is accepted; only one above it is refused.
    if (alvo > margemInferior) throw Error(msg::kMargemStevens, msg::kCaptionAtencaoExcl);
}

void VerificarManning(double alvo, double cotaMaxTrecho, double margemInferior) {
    if (!(alvo > cotaMaxTrecho)) throw Error(msg::kCotaManning, msg::kCaptionAtencaoExcl);
    if (alvo > margemInferior) throw Error(msg::kMargemManning, msg::kCaptionAtencaoExcl);
}

Margens MargensParaMetodo(const std::vector<db::Ponto>& pontos, const char* metodo) {
    auto m = CalcularMargens(pontos);
    if (!m)
        throw Error(std::string("A estação não tem seção transversal: a extrapolação pelo método de ") +
                        metodo + " precisa dos pontos da seção.",
                    msg::kCaptionAtencaoExcl);
    // A section without points gives no banks, and the refusal names the method asking for them.
    return *m;
}

std::vector<double> CalcularFatorMedicao(const std::vector<db::Ponto>& pontos,
                                         const std::vector<db::Medida>& medidas) {
    std::vector<double> f;
    f.reserve(medidas.size());
    for (const auto& m : medidas) {
        const Geometria g = CARGEO(pontos, m.Cota / 100.0);
        // A positive measured area replaces the section's computed one, while the hydraulic radius
        // always comes from the section: a measured 45 m2 gives 45·R^0.666.
        const double area = (m.Area && *m.Area > 0) ? *m.Area : g.Area;
        f.push_back(FatorConducao(area, g.RaioHidraulico));
    }
    return f;
}

GeometriaExtrapolada CalcularGeometriaExtrapolada(
    const std::vector<db::Ponto>& pontos, const std::array<double, kNumPontosExtrapolados>& cotas) {
    GeometriaExtrapolada r;
    for (int j = 0; j < kNumPontosExtrapolados; ++j) {
        const Geometria g = CARGEO(pontos, cotas[j] / 100.0);
        r.AreaMolhada[j] = g.Area;
        r.FatorConducao[j] = FatorConducao(g.Area, g.RaioHidraulico);
    }
    return r;
}

RetaStevens AjustarRetaStevens(const std::vector<db::Medida>& medidas,
                               const std::vector<double>& fatorMedicao) {
    double sqx = 0, sqq = 0, sq = 0, sx = 0;
    // When the two lists differ in length, only their common leading part is paired.
    const size_t n = std::min(medidas.size(), fatorMedicao.size());
    for (size_t i = 0; i < n; ++i) {
        const double q = medidas[i].Vazao, x = fatorMedicao[i];
        sqx += q * x;
        sqq += q * q;
        sq += q;
        sx += x;
    }
    const double nn = static_cast<double>(n);
    // This is n·Σq² − (Σq)², which is zero for an empty list, for one measurement, and whenever
    // all discharges are equal.
    const double den = nn * sqq - sq * sq;
    if (den == 0 || !std::isfinite(den))
        throw Error("Não é possível extrapolar pelo método de Stevens: a reta do fator de condução "
                    "sobre a vazão fica indefinida, pois as medições não têm ao menos duas vazões "
                    "distintas.",
                    msg::kCaptionAtencaoExcl);
    RetaStevens r;
    // Least squares of factor on discharge: points (10, 30) and (20, 50) give den = 100, b = 2 and
    // c = 10, and 2·10 + 10 = 30.
    r.b = (nn * sqx - sq * sx) / den;
    r.c = (sqq * sx - sq * sqx) / den;
    // The discharge is the factor less c divided by b, so a zero slope leaves no discharge to
    // compute.
    if (r.b == 0 || !std::isfinite(r.b) || !std::isfinite(r.c))
        throw Error("Não é possível extrapolar pelo método de Stevens: a reta do fator de condução "
                    "sobre a vazão tem inclinação nula e não dá vazão alguma.",
                    msg::kCaptionAtencaoExcl);
    return r;
}

KManningMedicoes CalcularKMedicao(const std::vector<db::Medida>& medidas,
                                  const std::vector<double>& fatorMedicao) {
    KManningMedicoes k;
    const size_t n = std::min(medidas.size(), fatorMedicao.size());
    k.KMedicao.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& m = medidas[i];
        // A zero factor would make that measurement's K infinite, so the whole preparation is
        // refused, naming the measurement.
        if (fatorMedicao[i] == 0)
            throw Error("Não é possível extrapolar pelo método de Manning: a medição " +
                            textoNumero(m.Numero) + " (cota " + textoNumero(m.Cota) +
                            " cm) tem fator de condução nulo; a seção não tem água nessa cota.",
                        msg::kCaptionAtencaoExcl);
        // The K that reproduces the measurement: a discharge of 150 over a factor of 5 gives 30.
        const double ki = m.Vazao / fatorMedicao[i];
        k.KMedicao.push_back(ki);
        // The K and stage ranges widen with each measurement, starting from the values
        // KManningMedicoes begins with.
        if (ki > k.KMax) k.KMax = ki;
        if (ki < k.KMin) k.KMin = ki;
        if (m.Cota > k.CotaMax) k.CotaMax = m.Cota;
        if (m.Cota < k.CotaMin) k.CotaMin = m.Cota;
    }
    return k;
}

} // namespace tarvo::extrapolation

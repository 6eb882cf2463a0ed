#pragma once
// The pieces of the three extrapolation methods that need no segment record:
// the 30 stages, the stage checks with their messages, the conveyance factor
// of every measurement, the Stevens line and the Manning coefficients of the
// measurements. Every refusal is a tarvo::Error carrying the message and the
// caption the user sees; nothing is changed when one is raised.
#include <array>
#include <string>
#include <vector>

#include "db/records.h"
#include "extrapolation/geometria.h"

namespace tarvo::extrapolation {

inline constexpr int kNumPontosExtrapolados = 30;

enum Metodo : int { Logaritmico = 1, Stevens = 2, Manning = 3 };

// Messages of the extrapolation commands.
namespace msg {
inline constexpr const char* kSemTrecho = "Deve ser selecionado um trecho para extrapolação!";
inline constexpr const char* kSemCor = "Selecione uma cor para traçado da extrapolação!";
inline constexpr const char* kAlgoritmoLog = "Algoritmo não permite extrapolação logarítmica";
inline constexpr const char* kCotaLog = "Cota a ser extrapolada menor que a maior cota das medições !";
inline constexpr const char* kCotaStevens = "Cota a ser extrapolada é menor que a maior cota da seleção!";
inline constexpr const char* kMargemStevens = "Cota a ser extrapolada é maior que a menor margem !";
inline constexpr const char* kCotaManning = "Cota a ser extrapolada é menor que a maior cota da seleção !";
inline constexpr const char* kMargemManning =
    "Não pode ser feita extrapolação!\nCota a ser extrapolada é maior que a menor margem !";
inline constexpr const char* kCaptionAtencao = "Atenção";
inline constexpr const char* kCaptionAtencaoExcl = "Atenção!";
inline constexpr const char* kCaptionErro = "Erro";
} // namespace msg

// The 30 stages (cm) from a segment's highest stage C to the target T: each the
// integer part of C + (T − C)/29·(i − 1), so the first is C and the last T,
// both truncated. A value that is a whole number but for rounding counts as
// that whole number.
std::array<double, kNumPontosExtrapolados> CotasExtrapoladas(double cotaMax, double alvo);

// Stage checks. Each throws the method's message when the target is refused.
// Logarithmic: the segment must be a power law and the target lie strictly
// above the highest stage of the whole curve set.
void VerificarLogaritmica(int algoritmo, double alvo, double cotaMaxAjuste);
// Stevens and Manning: the target must lie strictly above the segment's own
// highest stage and not above the lower bank.
void VerificarStevens(double alvo, double cotaMaxTrecho, double margemInferior);
void VerificarManning(double alvo, double cotaMaxTrecho, double margemInferior);

// The lower bank of a section, or the refusal of a method that needs a section
// when the station has none.
Margens MargensParaMetodo(const std::vector<db::Ponto>& pontos, const char* metodo);

// Conveyance factor of every measurement of the list, in list order: the
// measurement's own area when it is greater than 0, otherwise the section's
// area at its stage, times the section's R^0.666 at its stage.
std::vector<double> CalcularFatorMedicao(const std::vector<db::Ponto>& pontos,
                                         const std::vector<db::Medida>& medidas);

// Area and conveyance factor of the section at each of the 30 stages (cm).
struct GeometriaExtrapolada {
    std::array<double, kNumPontosExtrapolados> AreaMolhada{};
    std::array<double, kNumPontosExtrapolados> FatorConducao{};
};
GeometriaExtrapolada CalcularGeometriaExtrapolada(
    const std::vector<db::Ponto>& pontos, const std::array<double, kNumPontosExtrapolados>& cotas);

// Least-squares line X = b·Q + c of the conveyance factor X on the discharge Q
// over every measurement of the list. Refused with a message when the line is
// undefined (fewer than two distinct discharges) or flat (b = 0), since the
// discharges are read back through it as (X − c)/b.
struct RetaStevens {
    double b = 0;
    double c = 0;
};
RetaStevens AjustarRetaStevens(const std::vector<db::Medida>& medidas,
                               const std::vector<double>& fatorMedicao);

// The Manning coefficient that reproduces each measurement, K_i = Q_i / X_i,
// with the ranges of K and of the stage over the list (the K chart). Refused
// with a message naming the measurement when its conveyance factor is 0.
struct KManningMedicoes {
    std::vector<double> KMedicao;
    double KMin = 10000.0, KMax = -10000.0;
    double CotaMin = 10000.0, CotaMax = -10000.0;
};
KManningMedicoes CalcularKMedicao(const std::vector<db::Medida>& medidas,
                                  const std::vector<double>& fatorMedicao);

// Text of a number for messages: shortest form, decimal point.
std::string textoNumero(double v);

} // namespace tarvo::extrapolation

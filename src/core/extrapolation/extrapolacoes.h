#pragma once
// The three ways of extending a fitted segment above its highest stage, each
// producing the 30-point record of one extrapolation:
//   logarithmic  the segment's own power law prolonged;
//   Stevens      discharge read from the least-squares line of the section's
//                conveyance factor A·R^0.666 on the measured discharges;
//   Manning      Q = K·A·R^0.666 with a K the user chooses, helped by the K
//                that reproduces each measurement.
//
// Inputs are plain: the segment, the station's section points (qu_ponto1
// order) and the station's measurement list in list order (every measurement
// of the list takes part, whatever segment it belongs to). The routines draw
// nothing and change nothing outside what they return; a refusal is a
// tarvo::Error with the message and caption the user sees. The caller adds
// the record to the analysis (it becomes extrapolation number
// NumExtrapolacoes + 1) and draws it.
#include <cstdint>
#include <vector>

#include "db/records.h"
#include "extrapolation/metodos.h"
#include "fitting/analise.h"
#include "fitting/extrapolacao.h"
#include "fitting/trecho.h"

namespace tarvo::extrapolation {

// Fills AreaMolhada and FatorConducao of an extrapolation whose 30 stages are
// already set, and returns the conveyance factor of every measurement of the
// list (FatorMedicao, by list position from 0).
std::vector<double> CalcularValoresDiversos(const std::vector<db::Ponto>& pontos,
                                            const std::vector<db::Medida>& medidas,
                                            fitting::tExtrapolacao& q);

// Logarithmic extrapolation of a power-law segment up to `alvo` (cm).
// cotaMaxAjuste is the highest stage of the whole curve set (CotaMaxAjuste);
// the points start at the segment's own CotaMax. A stage at or below the
// segment's datum (the logarithm of a non-positive number) is refused with a
// message naming the stage.
fitting::tExtrapolacao ExtrapolacaoLogaritmica(const fitting::TTrecho& trecho, double cotaMaxAjuste,
                                               double alvo, uint32_t cor, int numeroTrecho = 0);

// Stevens extrapolation up to `alvo` (cm), at most the lower bank of the
// section. fatorMedicao, when given, receives the measurements' conveyance
// factors and reta the line used.
fitting::tExtrapolacao ExtrapolacaoStevens(const fitting::TTrecho& trecho,
                                           const std::vector<db::Ponto>& pontos,
                                           const std::vector<db::Medida>& medidas, double alvo,
                                           uint32_t cor, int numeroTrecho = 0,
                                           std::vector<double>* fatorMedicao = nullptr,
                                           RetaStevens* reta = nullptr);

// Manning runs in two steps around the choice of K: PrepararManning checks the
// stage, sets the 30 stages and the geometry, and computes the K of every
// measurement (KMedicao, with the ranges of the K chart); ConcluirManning then
// writes the discharges K·A·R^0.666 and KManning.
struct PreparoManning {
    fitting::tExtrapolacao Registro;   // stages, areas and factors filled; no discharges yet
    std::vector<double> FatorMedicao;  // conveyance factor of each measurement of the list
    KManningMedicoes K;                // K_i of each measurement and the chart ranges
    Margens MargensSecao;
};
PreparoManning PrepararManning(const fitting::TTrecho& trecho, const std::vector<db::Ponto>& pontos,
                               const std::vector<db::Medida>& medidas, double alvo, uint32_t cor,
                               int numeroTrecho = 0);
fitting::tExtrapolacao ConcluirManning(const PreparoManning& preparo, double k);

// ---- the same on a station analysis: segment s (from 1) of the curve set,
// the analysis's measurement list and section. On success the record becomes
// the analysis's next extrapolation (its number is returned) and
// ExtrapolacaoFeita is set; on a refusal the analysis is unchanged.
int ExtrapolarLogaritmica(fitting::Analise& analise, int s, double alvo, uint32_t cor);
int ExtrapolarStevens(fitting::Analise& analise, int s, double alvo, uint32_t cor);
PreparoManning PrepararManning(const fitting::Analise& analise, int s, double alvo, uint32_t cor);
int ConcluirManning(fitting::Analise& analise, const PreparoManning& preparo, double k);

// Segment s of an analysis, or the refusal naming it when there is none.
const fitting::TTrecho& TrechoParaExtrapolar(const fitting::Analise& analise, int s);

} // namespace tarvo::extrapolation

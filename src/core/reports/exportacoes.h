#pragma once
// The three spreadsheet exports fed from the database and from a station
// analysis: turn what the analysis holds into the plain data of the layouts
// (planilhas.h) and write the files.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "db/datamodule.h"
#include "fitting/extrapolacao.h"
#include "fitting/trecho.h"
#include "reports/planilhas.h"

namespace tarvo::reports {

// "     &Exportar medições": the station's measurements (qu_medida1) to an
// Excel 5.0/95 file; forced points are left out.
void exportarMedicoesEstacao(db::TDM& dm, int64_t idEstacao, const std::filesystem::path& arquivo);

// What the workbook shows of a fitted segment: its parameters, extremes and
// every row of its data set with the discharge its curve gives there, and its
// diagnostics (`temSecao`: the station has cross-section points).
TrechoPlanilha trechoPlanilha(const fitting::TTrecho& t, bool temSecao = false);

// The data of "Salvar dados" for a station under analysis: the station
// summary read now, the analysis's measurement list with the station's
// forced-point rows merged in by number (the sheet "Medidas" lists them),
// and the segments of the curve set.
DadosPlanilhaEstacao dadosPlanilhaEstacao(db::TDM& dm, int64_t idEstacao,
                                          const std::vector<db::Medida>& medidasAnalise,
                                          const std::vector<fitting::TTrecho>& trechos);

// The extrapolated points of one extrapolation record.
ExtrapolacaoPlanilha extrapolacaoPlanilha(int64_t codigoEstacao, const fitting::tExtrapolacao& e);

} // namespace tarvo::reports

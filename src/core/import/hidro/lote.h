#pragma once
// The queries of the Hidro batch import over the in-memory copy of a Hidro
// file: the stations offered, the measurements a set of options selects and
// the profiles of a station.
#include <cstdint>
#include <vector>

#include "import/hidro/hidrodb.h"

namespace tarvo::import::hidro {

// Stations with a measurement or a profile (every such row, duplicates
// included), by code; those whose river is not in the river table too, with
// rioDefinido false.
std::vector<EstacaoHidro> estacoesLote(ArquivoHidro& h);

// The ticks of the import options.
struct OpcoesCarga {
    bool importado = false, permanente = false, novo = false, removido = false;
    bool bruto = false, consistido = false;
};
// The measurements of a station the options select, by number: imported or
// not as ticked, permanent and/or new, never duplicates; consistency level 0
// always, 1 with "Dado bruto", 2 with "Dado consistido".
std::vector<MedicaoHidro> medicoesLote(ArquivoHidro& h, int64_t est, const OpcoesCarga& o);
// Every profile of a station that has verticals, by date.
std::vector<PerfilHidro> perfisLote(ArquivoHidro& h, int64_t est);

} // namespace tarvo::import::hidro

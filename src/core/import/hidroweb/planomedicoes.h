#pragma once
// The gaugings of a HidroWeb table put through the import plan shared by every
// measurement import (import/plano.h): which are written, under which number,
// and which are skipped, with the report shown before anything is written.
#include <string>
#include <vector>

#include "import/hidroweb/tabela.h"
#include "import/plano.h"

namespace tarvo::import::hidroweb {

struct PlanoMedicoes {
    std::string arquivo;             // table the gaugings come from
    int nivel = 2;
    std::vector<Medicao> linhas;     // the level's rows, in the order given to the plan
    PlanoImportacao plano;           // indices refer to `linhas`
};

// The plan for the gaugings of one consistency level. The rows go to the plan
// in date order (then time, then file order), so where numbers repeat the
// earliest gauging keeps its own. A discharge of 0 (a gauge reading, not a
// gauging) counts as no discharge. Only true copies (same date, stage,
// discharge, area and velocity) are skipped as repetitions: the summaries list
// distinct gaugings of the same day, stage and discharge. `onde` of each row
// is "linha N".
PlanoMedicoes planoMedicoes(const std::vector<Medicao>& lidas, int nivel,
                            const std::string& arquivo);

} // namespace tarvo::import::hidroweb

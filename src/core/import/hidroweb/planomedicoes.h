#pragma once
// Which gaugings of a HidroWeb table go into the station, and why the others
// do not: rows without stage or discharge and exact copies are skipped, and
// distinct gaugings that repeat a number get new numbers. The import shows
// this plan (to be confirmed) before it writes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"
#include "import/hidroweb/tabela.h"

namespace tarvo::import::hidroweb {

struct MedicaoPlano {
    long linha = 0;
    int32_t numero = 0;               // number given to it in the station
    Date data;
    double cota = 0, vazao = 0;
    std::optional<double> area, velocidade;
};

struct MedicaoPulada {
    long linha = 0;
    std::optional<int32_t> numero;    // NumMedicao as in the file
    Date data;
    std::string motivo;               // "sem cota", "sem vazão", "cópia exata da linha 12"
};

struct MedicaoRenumerada {
    long linha = 0;
    std::optional<int32_t> de;        // number in the file (none when empty)
    int32_t para = 0;                 // number given
    Date data;
};

struct PlanoMedicoes {
    std::string arquivo;              // table the gaugings come from
    int nivel = 2;
    std::vector<MedicaoPlano> importar;   // in date order
    std::vector<MedicaoPulada> puladas;   // in file order
    std::vector<MedicaoRenumerada> renumeradas;
};

// The plan for the gaugings of one consistency level. A row without stage, or
// without a positive discharge (a gauge reading only), is skipped, and so is a
// row repeating every value of an earlier one (date, time, stage, discharge,
// area, width, velocity, depth) under another number. Gaugings are taken in
// date order (then time, then number, then file order); the first of a number
// keeps it, later ones with the same number, or with none, get the numbers
// after the highest one of the file.
PlanoMedicoes planoMedicoes(const std::vector<Medicao>& lidas, int nivel,
                            const std::string& arquivo);

} // namespace tarvo::import::hidroweb

#pragma once
// Reader of the measurement summary text file (.cop): the station code on the
// first line, then one measurement per line: the date "dd/mm/yy" or
// "dd/mm/yyyy" from column 1, followed by a blank, then the number, stage,
// discharge, mean velocity and wetted area, all on that line.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "common/date.h"

namespace tarvo::import {

struct MedicaoCOP {
    long linha = 0;        // line of the file where the measurement starts
    Date data;
    int32_t numero = 0;
    double cota = 0;       // stage, cm
    double vazao = 0;      // discharge, m3/s
    double velocidade = 0; // mean velocity, m/s
    double area = 0;       // wetted area, m2
    uint64_t fim = 0;      // bytes of the file read once this measurement is read
};

struct ArquivoCOP {
    int64_t codigo = 0;
    std::vector<MedicaoCOP> medicoes;
    uint64_t tamanho = 0;  // bytes of text (up to the end-of-file mark)
};

// The year of a two-digit year of the text files: from 00 up to the last two
// digits of `anoReferencia` it is 20yy, above them 19yy.
int anoDoSeculo(int yy, int anoReferencia);
// The current year (of the system clock, UTC).
int anoAtual();

// Reads a whole .cop text. `arquivo` names the file in the messages;
// two-digit years follow anoDoSeculo with `anoReferencia` (0: the current
// year). Empty lines are skipped; character 26 ends the text. Throws
// tarvo::Error naming the file, the line and the field of the first fault
// (bad number, bad date, a field missing).
ArquivoCOP lerCOP(std::istream& in, const std::string& arquivo, int anoReferencia = 0);

} // namespace tarvo::import

#pragma once
// Reader of the cross-section text file (.sec): the station code on the first
// line, then one point per line: exactly a distance and an elevation.
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace tarvo::import {

struct PontoSEC {
    long linha = 0;   // line of the file where the point starts
    double x = 0;     // distance along the section, m
    double y = 0;     // elevation on the stage scale, cm
    uint64_t fim = 0; // bytes of the file read once this point is read
};

struct ArquivoSEC {
    int64_t codigo = 0;
    std::vector<PontoSEC> pontos; // in the order of the file
    uint64_t tamanho = 0;
};

// Reads a whole .sec text; as lerCOP for empty lines, character 26 and errors.
ArquivoSEC lerSEC(std::istream& in, const std::string& arquivo);

} // namespace tarvo::import

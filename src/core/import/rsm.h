#pragma once
// Reader of the DNAEE measurement summary file (.rsm): records of exactly 64
// bytes, no header, little-endian integers and 48-bit reals.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "common/date.h"

namespace tarvo::import {

constexpr size_t kTamanhoRegistroRSM = 64;

struct RegistroRSM {
    long registro = 0;     // 1-based position of the record in the file
    int16_t numero = 0;    // measurement number (signed)
    int16_t dia = 0, mes = 0, ano = 0; // as stored
    Date data;             // the date they make
    double cota = 0;
    double vazao = 0;
    double area = 0;
    double velocidade = 0;
    uint64_t fim = 0;      // bytes of the file read once this record is read
};

struct ArquivoRSM {
    std::string codigoTexto; // the code's characters as stored (blanks included)
    int64_t codigo = 0;
    std::vector<RegistroRSM> registros; // every record of the file, first and last included
    uint64_t tamanho = 0;
};

// The 48-bit real at p (6 bytes): exponent byte with bias 129 (0 means 0),
// 39-bit fraction in bytes 1 to 5 (byte 1 least significant), sign in the top
// bit of byte 5.
double real48(const unsigned char* p);
// Signed 16-bit little-endian integer at p.
int16_t int16le(const unsigned char* p);

// The date of a record: a year below 100 is 2000 + year below 10 and 1900 +
// year from 10 on; a year from 100 on stays. Nothing when it makes no valid
// day (negative years and years above 9999 included).
std::optional<Date> dataRSM(int dia, int mes, int ano);
// "dd/mm/yyyy" as the record gives it (day and month with a leading zero
// below 10, year right-aligned in 4 characters), cut to 10 characters.
std::string textoDataRSM(int dia, int mes, int ano);

// Reads a whole .rsm file. Throws tarvo::Error naming the file, the record and
// the field of the first fault: empty file, incomplete record, code that is not
// a decimal integer, date that is not a valid day.
ArquivoRSM lerRSM(std::istream& in, const std::string& arquivo);

} // namespace tarvo::import

/*
 * Produces the bytes of DNAEE .rsm files: codificaReal48 turns a double into a 6-byte 48-bit real,
 * registroRSM places a RegistroTeste's 16-bit integers and reals at fixed offsets of one 64-byte
 * record, and arquivoRSM joins such records with nothing between them.
 */
#pragma once
// Builds DNAEE measurement summary files (.rsm) for the tests: 64-byte records
// with the station code, number, date and the four 48-bit reals in place.
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tarvo::test {

// Byte 0 is the binary exponent plus 129, bytes 1 to 5 hold 39 fraction bits low byte first, and
// the top bit of byte 5 is the sign; 1.0 gives 129 followed by five zero bytes.
inline std::array<unsigned char, 6> codificaReal48(double v) {
    std::array<unsigned char, 6> b{};
    if (v == 0) return b;
    bool neg = v < 0;
    int e = 0;
    double m = std::frexp(std::abs(v), &e) * 2; // 1 <= m < 2
    --e;
    auto f = static_cast<uint64_t>(std::llround((m - 1) * std::ldexp(1.0, 39)));
    // Rounding can carry the fraction up to 2^39 when m is just below 2; the value is then
    // 2^(e+1), so the fraction restarts at 0 and the exponent goes up by one.
    if (f >> 39) {
        f = 0;
        ++e;
    }
    b[0] = static_cast<unsigned char>(e + 129);
    for (int i = 1; i <= 4; ++i) b[i] = static_cast<unsigned char>(f >> (8 * (i - 1)));
    b[5] = static_cast<unsigned char>((f >> 32) & 0x7F) | (neg ? 0x80 : 0);
    return b;
}

struct RegistroTeste {
    int numero;
    int dia, mes, ano;
    double cota, vazao, area, velocidade;
};

inline std::string registroRSM(const std::string& codigo, const RegistroTeste& r) {
    std::string s(64, '\0');
    s[0] = 'X'; // not read
    s[1] = static_cast<char>(codigo.size());
    for (size_t i = 0; i < codigo.size() && i < 8; ++i) s[2 + i] = codigo[i];
    auto i16 = [&](size_t at, int v) {
        s[at] = static_cast<char>(v & 0xFF);
        s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    auto r48 = [&](size_t at, double v) {
        auto b = codificaReal48(v);
        for (int i = 0; i < 6; ++i) s[at + i] = static_cast<char>(b[i]);
    };
    // Little-endian; a negative number such as -25536 is written as 0x40 0x9C, the bytes of 40000.
    i16(10, r.numero);
    for (size_t i = 12; i < 20; ++i) s[i] = '\x5a'; // not read
    i16(20, r.dia);
    i16(22, r.mes);
    i16(24, r.ano);
    r48(28, r.cota);
    r48(34, r.vazao);
    r48(40, r.area);
    for (size_t i = 46; i < 58; ++i) s[i] = '\x7f'; // not read
    r48(58, r.velocidade);
    return s;
}

inline std::string arquivoRSM(const std::string& codigo, std::initializer_list<RegistroTeste> regs) {
    std::string s;
    for (auto& r : regs) s += registroRSM(codigo, r);
    return s;
}

} // namespace tarvo::test

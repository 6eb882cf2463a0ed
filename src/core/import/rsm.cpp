/*
 * Reads a .rsm file in blocks of 64 bytes, decoding each block's fields at fixed offsets (number,
 * day, month, year, stage, discharge, area, velocity) into a RegistroRSM appended in file order.
 * The station code comes from the first block only, which is still kept as a record. real48 and
 * int16le decode the stored numbers, and dataRSM widens two-digit years before checking the day.
 * The first short block, bad code or impossible date ends the read with an Error.
 */
#include "import/rsm.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/error.h"
#include "common/numtext.h"
#include "import/textscan.h"

namespace tarvo::import {

double real48(const unsigned char* p) {
    int e = p[0];
    // A zero exponent byte gives 0 whatever the other five bytes hold.
    if (e == 0) return 0.0;
    uint64_t f = static_cast<uint64_t>(p[5] & 0x7F) << 32 | static_cast<uint64_t>(p[4]) << 24 |
                 static_cast<uint64_t>(p[3]) << 16 | static_cast<uint64_t>(p[2]) << 8 | p[1];
    // The 39-bit fraction over 2^39 is below 1, so m lies in [1, 2); with exponent 130 and a zero
    // fraction the value is 1.0 · 2^(130−129) = 2.0.
    double m = 1.0 + std::ldexp(static_cast<double>(f), -39);
    double v = std::ldexp(m, e - 129);
    return (p[5] & 0x80) ? -v : v;
}

int16_t int16le(const unsigned char* p) {
    // The bytes are joined as unsigned before the narrowing, so a high byte with its top bit set
    // yields a negative number, as in two's complement.
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

std::string textoDataRSM(int dia, int mes, int ano) {
    auto doisDigitos = [](int v) {
        std::string s = v < 10 ? "0" : "";
        s += std::to_string(v);
        return s;
    };
    // Year 5 becomes 2005 and year 87 becomes 1987; from 100 on the year is left as stored.
    if (ano < 100) ano = ano < 10 ? ano + 2000 : ano + 1900;
    std::string a = std::to_string(ano);
    // Year 999 becomes " 999", so the text keeps its width of 10.
    if (a.size() < 4) a.insert(0, 4 - a.size(), ' ');
    std::string t = doisDigitos(dia) + "/" + doisDigitos(mes) + "/" + a;
    // A year of five digits would make the text 11 long; the cut drops its last character.
    return t.substr(0, 10);
}

std::optional<Date> dataRSM(int dia, int mes, int ano) {
    // A negative year would turn into a year of the 1990s or 2000s, and a year
    // of five digits would lose its last digit when the text is cut: neither is
    // a date of a measurement, so both are refused.
    if (ano < 0) return std::nullopt;
    // Same widening as textoDataRSM, so the date matches the text shown for the record.
    if (ano < 100) ano = ano < 10 ? ano + 2000 : ano + 1900;
    Date d{ano, mes, dia};
    if (!d.valid()) return std::nullopt;
    return d;
}

namespace {

// Byte 1 holds the code's length and its characters start at byte 2, so 8 characters end just
// before the measurement number at offset 10.
int64_t codigoRSM(const unsigned char* r, const std::string& arquivo, std::string& texto) {
    const char* campo = "código da estação";
    size_t n = r[1];
    if (n > 8)
        throw Error(localizacao(arquivo, "registro", 1, campo) + ": o comprimento " +
                    std::to_string(n) + " passa de 8 caracteres.");
    texto.assign(reinterpret_cast<const char*>(r + 2), n);
    // Leading blanks allowed, nothing after the digits.
    std::string_view t = texto;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    // " 123" passes; "12 3" and "123 " are refused.
    bool ok = !t.empty() && t.back() != ' ' && t.find_first_of(" \t\r\n") == std::string_view::npos;
    auto v = ok ? parseInteger(t) : std::nullopt;
    if (!v)
        throw Error(localizacao(arquivo, "registro", 1, campo) + ": " + citado(texto) +
                    " não é um número inteiro válido.");
    // The value is returned as int64_t but must fit 32 bits.
    if (*v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        throw Error(localizacao(arquivo, "registro", 1, campo) + ": o código " + mostra(texto) +
                    " está fora do intervalo aceito.");
    return *v;
}

} // namespace

ArquivoRSM lerRSM(std::istream& in, const std::string& arquivo) {
    ArquivoRSM a;
    unsigned char r[kTamanhoRegistroRSM];
    long n = 0;
    for (;;) {
        in.read(reinterpret_cast<char*>(r), kTamanhoRegistroRSM);
        auto lidos = static_cast<size_t>(in.gcount());
        // A short read at the end sets only eof and fail, so this throws only on a hard read
        // error.
        if (in.bad()) throw Error("Não foi possível ler o arquivo \"" + arquivo + "\".");
        if (lidos == 0) break;
        ++n;
        a.tamanho += lidos;
        // The running total is checked after it is updated, so the error counts the bytes of the
        // truncated block.
        if (lidos < kTamanhoRegistroRSM)
            throw Error(localizacao(arquivo, "registro", n, "") + ": registro incompleto (" +
                        std::to_string(lidos) + " de " + std::to_string(kTamanhoRegistroRSM) +
                        " bytes); o arquivo está truncado.");
        if (n == 1) a.codigo = codigoRSM(r, arquivo, a.codigoTexto);
        RegistroRSM g;
        g.registro = n;
        g.numero = int16le(r + 10);
        g.dia = int16le(r + 20);
        g.mes = int16le(r + 22);
        g.ano = int16le(r + 24);
        auto d = dataRSM(g.dia, g.mes, g.ano);
        if (!d)
            throw Error(localizacao(arquivo, "registro", n, "data") + ": dia " +
                        std::to_string(g.dia) + ", mês " + std::to_string(g.mes) + ", ano " +
                        std::to_string(g.ano) + " não formam uma data válida.");
        g.data = *d;
        g.cota = real48(r + 28);
        g.vazao = real48(r + 34);
        g.area = real48(r + 40);
        g.velocidade = real48(r + 58);
        // Since every kept record is whole, fim after record n is 64 · n.
        g.fim = a.tamanho;
        a.registros.push_back(g);
    }
    if (n == 0) throw Error("Arquivo \"" + arquivo + "\": o arquivo está vazio, sem nenhum registro.");
    return a;
}

} // namespace tarvo::import

/*
 * Reads a .cop measurement text into ArquivoCOP. lerCOP fixes the reference year and hands
 * lerArquivoEstacao a per-line callback, which reads the date through leData and then the number,
 * stage, discharge, velocity and area, in that order. Two-digit years go through anoDoSeculo.
 */
#include "import/cop.h"

#include <chrono>

#include "import/textscan.h"

namespace tarvo::import {

int anoDoSeculo(int yy, int anoReferencia) {
    // For example, with reference 2025, yy 25 gives 2025 and yy 26 gives 1926.
    return yy <= anoReferencia % 100 ? 2000 + yy : 1900 + yy;
}

int anoAtual() {
    using namespace std::chrono;
    return static_cast<int>(year_month_day(floor<days>(system_clock::now())).year());
}

namespace {

bool digito(char c) { return c >= '0' && c <= '9'; }

// The date at the start of the current line: "dd/mm/yy" or "dd/mm/yyyy",
// ended by a blank (or the end of the line, which the number then misses).
Date leData(TextScanner& s, long linha, int anoReferencia) {
    std::string_view t = s.palavra();
    bool forma = (t.size() == 8 || t.size() == 10) && digito(t[0]) && digito(t[1]) &&
                 t[2] == '/' && digito(t[3]) && digito(t[4]) && t[5] == '/';
    // Positions 6 onward must all be digits: two for "yy", four for "yyyy".
    for (size_t i = 6; forma && i < t.size(); ++i) forma = digito(t[i]);
    if (!forma) {
        // An empty word is shown through fixo(10) rather than as an empty quotation.
        std::string_view mostrado = t.empty() ? s.fixo(10) : t;
        s.erro(linha, 0, "data",
               citado(mostrado) +
                   " não é uma data na forma dd/mm/aa ou dd/mm/aaaa seguida de um espaço, "
                   "no início da linha");
    }
    auto num = [&](size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
    // Ten characters hold a four-digit year built from two pairs: "2019" gives 20*100+19.
    int ano = t.size() == 8 ? anoDoSeculo(num(6), anoReferencia) : num(6) * 100 + num(8);
    Date d{ano, num(3), num(0)};
    if (!d.valid()) s.erro(linha, 0, "data", citado(t) + " não é uma data válida");
    return d;
}

} // namespace

ArquivoCOP lerCOP(std::istream& in, const std::string& arquivo, int anoReferencia) {
    // An anoReferencia of 0 means the year of the system clock, taken once for the whole file.
    const int ref = anoReferencia ? anoReferencia : anoAtual();
    return lerArquivoEstacao(in, arquivo, &ArquivoCOP::medicoes,
                             [ref](TextScanner& s, MedicaoCOP& m) {
                                 m.data = leData(s, m.linha, ref);
                                 m.numero = s.inteiro("número da medição");
                                 m.cota = s.real("cota");
                                 m.vazao = s.real("vazão");
                                 m.velocidade = s.real("velocidade");
                                 m.area = s.real("área");
                             });
}

} // namespace tarvo::import

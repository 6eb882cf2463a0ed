#include "import/cop.h"

#include <cctype>

#include "import/textscan.h"

namespace tarvo::import {

int anoDoSeculo(int yy) { return yy < 21 ? 2000 + yy : 1900 + yy; }

namespace {

bool digito(char c) { return c >= '0' && c <= '9'; }

// The 8 characters "dd/mm/yy" at the start of the current line.
Date leData(TextScanner& s, long linha) {
    std::string_view t = s.fixo(8);
    bool forma = t.size() == 8 && digito(t[0]) && digito(t[1]) && t[2] == '/' && digito(t[3]) &&
                 digito(t[4]) && t[5] == '/' && digito(t[6]) && digito(t[7]);
    if (!forma)
        s.erro(linha, 0, "data",
               citado(t) + " não é uma data na forma dd/mm/aa nas colunas 1 a 8");
    auto num = [&](size_t i) { return (t[i] - '0') * 10 + (t[i + 1] - '0'); };
    Date d{anoDoSeculo(num(6)), num(3), num(0)};
    if (!d.valid()) s.erro(linha, 0, "data", citado(t) + " não é uma data válida");
    return d;
}

} // namespace

ArquivoCOP lerCOP(std::istream& in, const std::string& arquivo) {
    return lerArquivoEstacao(in, arquivo, &ArquivoCOP::medicoes, [](TextScanner& s, MedicaoCOP& m) {
        m.data = leData(s, m.linha);
        m.numero = s.inteiro("número da medição", m.linha);
        m.cota = s.real("cota", m.linha);
        m.vazao = s.real("vazão", m.linha);
        m.velocidade = s.real("velocidade", m.linha);
        m.area = s.real("área", m.linha);
    });
}

} // namespace tarvo::import

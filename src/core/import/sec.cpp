#include "import/sec.h"

#include "import/textscan.h"

namespace tarvo::import {

ArquivoSEC lerSEC(std::istream& in, const std::string& arquivo) {
    TextScanner s(in, arquivo);
    ArquivoSEC r;
    r.tamanho = s.tamanho();
    r.codigo = leCodigoEstacao(s);
    while (s.pulaLinhasVazias()) {
        PontoSEC p;
        p.linha = s.linha();
        p.x = s.real("distância", p.linha);
        p.y = s.real("cota", p.linha);
        s.pulaRestoDaLinha();
        p.fim = s.posicao();
        r.pontos.push_back(p);
    }
    return r;
}

} // namespace tarvo::import

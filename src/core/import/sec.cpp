#include "import/sec.h"

#include "import/textscan.h"

namespace tarvo::import {

ArquivoSEC lerSEC(std::istream& in, const std::string& arquivo) {
    return lerArquivoEstacao(in, arquivo, &ArquivoSEC::pontos, [](TextScanner& s, PontoSEC& p) {
        p.x = s.real("distância", p.linha);
        p.y = s.real("cota", p.linha);
    });
}

} // namespace tarvo::import

/*
 * Reads a .sec file through lerArquivoEstacao, taking from each non-empty line a distance and an
 * elevation and refusing any further field.
 */
#include "import/sec.h"

#include "import/textscan.h"

namespace tarvo::import {

ArquivoSEC lerSEC(std::istream& in, const std::string& arquivo) {
    return lerArquivoEstacao(in, arquivo, &ArquivoSEC::pontos, [](TextScanner& s, PontoSEC& p) {
        p.x = s.real("distância");
        p.y = s.real("cota");
        s.exigeFimDaLinha("cada linha deve ter só uma distância e uma cota");
    });
}

} // namespace tarvo::import

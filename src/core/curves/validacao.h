#pragma once
// The values of a curve file checked before anything is built from them: a
// file that reads as numbers can still hold a segment no fit would give (a
// degree of 0, an exponent of 1e308, a line 100000 pixels wide). Each check
// names the key at fault so the reader can say where it is.
#include <optional>
#include <string>

#include "curves/curvefile.h"

namespace tarvo::curves {

inline constexpr int kMaxTrechosArquivo = 100;
// The degree stored for a polynomial segment whose fit failed: it loads
// without a curve. Any other degree below 1 (a constant) is refused.
inline constexpr int kGrauSemCurva = -1;

struct ProblemaValor {
    std::string chave;     // the key at fault ("ALGORITMO", "M", ...)
    std::string problema;  // what is wrong with it, in Portuguese
};

// NTRECHOS: from 0 to kMaxTrechosArquivo.
std::optional<ProblemaValor> ValidarNumeroTrechos(long long n);

// One segment as read: ALGORITMO 1 or 2; a polynomial of degree 1 to 8 (or
// kGrauSemCurva) with
// coefficients of a sane size; a power law with finite h0 (|h0| up to 10 km),
// K > 0, M in (0, 20] and a finite R; ESPESSURA from 1 to 20. The checks run
// in the order of the keys in the file.
std::optional<ProblemaValor> ValidarCurvaArquivo(const CurvaArquivo& c);

} // namespace tarvo::curves

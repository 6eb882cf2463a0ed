// Any bytes given to the curve-file reader either give segments whose values
// pass the load checks, or a tarvo::Error naming the file; nothing else may
// happen, and no input may take long.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "curves/curvefile.h"
#include "curves/validacao.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    for (char sep : {'.', ','}) {
        try {
            auto a = tarvo::curves::LerTextoCurvas(texto, "fuzz.crv", sep);
            if (a.Curvas.size() > static_cast<size_t>(tarvo::curves::kMaxTrechosArquivo)) std::abort();
            for (const auto& c : a.Curvas) {
                if (tarvo::curves::ValidarCurvaArquivo(c)) std::abort();
                if (c.Algoritmo == 2 && c.ParmPoli.size() != static_cast<size_t>(c.Grau) + 1) std::abort();
            }
        } catch (const tarvo::Error& e) {
            const std::string m = e.what();
            if (m.rfind("Arquivo \"fuzz.crv\"", 0) != 0 && m != tarvo::curves::msg::kSemCodigo)
                std::abort();
        }
    }
    return 0;
}

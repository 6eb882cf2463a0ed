// Any bytes given to the HidroWeb table reader either give rows or a
// tarvo::Error naming the file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/error.h"
#include "import/hidroweb/tabela.h"

using namespace tarvo::import::hidroweb;

namespace {
void finito(const std::optional<double>& v) {
    // An absent value passes; a present one must be finite.
    if (v && !std::isfinite(*v)) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto c = lerTabelaTexto(std::string(reinterpret_cast<const char*>(data), size), "fuzz.csv");
        // Line numbers must strictly increase, starting above 0.
        long antes = 0;
        for (auto& m : c.medicoes) {
            if (m.linha <= antes) std::abort();
            antes = m.linha;
            finito(m.cota);
            finito(m.vazao);
        }
        for (auto& l : c.levantamentos)
            for (auto& v : l.verticais)
                if (!std::isfinite(v.distancia) || !std::isfinite(v.cota)) std::abort();
    } catch (const tarvo::Error& e) {
        // The file name may appear anywhere in the message.
        if (std::string(e.what()).find("fuzz.csv") == std::string::npos) std::abort();
    }
    return 0;
}

// Any bytes given to the .cop reader either give measurements that make sense
// or a tarvo::Error; nothing else may happen.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "common/error.h"
#include "import/cop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        // Measurements are checked in file order.
        auto a = tarvo::import::lerCOP(in, "fuzz.cop");
        // Both start where the first measurement must come after them: an end offset above 0 and a
        // line above 1.
        uint64_t antes = 0;
        long linha = 1;
        for (auto& m : a.medicoes) {
            if (!m.data.valid() || m.data.year < 1921 || m.data.year > 2020) std::abort();
            if (!std::isfinite(m.cota) || !std::isfinite(m.vazao) || !std::isfinite(m.velocidade) ||
                !std::isfinite(m.area))
                std::abort();
            // Each measurement must end strictly after the previous one, within the size the
            // reader reports, and on a later line.
            if (m.fim <= antes || m.fim > a.tamanho || m.linha <= linha) std::abort();
            antes = m.fim;
            linha = m.linha;
        }
        if (a.tamanho > size) std::abort();
    } catch (const tarvo::Error& e) {
        // rfind at position 0 is a prefix test: the message must start with the file's name in
        // quotes.
        if (std::string(e.what()).rfind("Arquivo \"fuzz.cop\"", 0) != 0) std::abort();
    }
    return 0;
}

// Any bytes given to the .sec reader either give points or a tarvo::Error.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "common/error.h"
#include "import/sec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        auto a = tarvo::import::lerSEC(in, "fuzz.sec");
        uint64_t antes = 0;
        for (auto& p : a.pontos) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) std::abort();
            // End offsets must rise strictly and stay within the reported size. Starting from 0
            // also rejects a first point that ends at offset 0.
            if (p.fim <= antes || p.fim > a.tamanho) std::abort();
            antes = p.fim;
        }
    } catch (const tarvo::Error& e) {
        // An error is accepted only when its message begins with the quoted name that was passed
        // to lerSEC.
        if (std::string(e.what()).rfind("Arquivo \"fuzz.sec\"", 0) != 0) std::abort();
    }
    return 0;
}

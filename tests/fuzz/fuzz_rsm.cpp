// Any bytes given to the .rsm reader either give one measurement per whole
// 64-byte record or a tarvo::Error.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "common/error.h"
#include "import/rsm.h"

// The input bytes become one in-memory stream, so the reader sees exactly the fuzzer's data,
// including an empty input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        auto a = tarvo::import::lerRSM(in, "fuzz.rsm");
        // A read counts as good only when the input is a nonzero multiple of 64 bytes with one
        // record per block. For example, 192 bytes must give 3 records, while 0 or 100 bytes must
        // throw.
        if (size == 0 || size % 64 != 0 || a.registros.size() != size / 64) std::abort();
        for (auto& r : a.registros) {
            if (!r.data.valid()) std::abort();
            if (!std::isfinite(r.cota) || !std::isfinite(r.vazao) || !std::isfinite(r.area) ||
                !std::isfinite(r.velocidade))
                std::abort();
            // Each record must end at its record number times 64, so record 2 ends at byte 128.
            if (r.fim != static_cast<uint64_t>(r.registro) * 64) std::abort();
        }
        if (a.codigoTexto.size() > 8) std::abort();
    } catch (const tarvo::Error& e) {
        if (std::string(e.what()).rfind("Arquivo \"fuzz.rsm\"", 0) != 0) std::abort();
    }
    return 0;
}

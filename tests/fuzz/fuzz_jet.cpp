// Any bytes given as a .mdb file to the Hidro reader either open (and list
// their stations) or give a tarvo::Error naming the file: libmdb must never be
// let into a page it cannot walk.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "common/error.h"
#include "import/hidro/hidrodb.h"

namespace {
std::string arquivoTemporario() {
    char nome[] = "/tmp/fuzz-jet-XXXXXX";
    int fd = mkstemp(nome);
    if (fd < 0) std::abort();
    close(fd);
    return nome;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string arq = arquivoTemporario();
    FILE* f = std::fopen(arq.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    try {
        auto h = tarvo::import::hidro::ArquivoHidro::abrir(arq);
        for (auto& e : h.ado_estacaoHidro()) {
            h.ado_totalMedicoes(e.codigo);
            h.ado_perfisHidro(e.codigo);
        }
        h.ado_rioHidro();
    } catch (const tarvo::Error& e) {
        const std::string m = e.what();
        if (m.find(arq) == std::string::npos) std::abort();
    }
    return 0;
}

// Any bytes given to the initialisation-file reader give sections and keys
// that the index finds, and whose text reads back to the same sections, keys
// and values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/inifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const auto ini = tarvo::IniFile::parse(texto);
    for (const auto& s : ini.sections()) {
        if (!ini.hasSection(s.name)) std::abort();
        for (const auto& e : s.entries)
            if (!ini.hasKey(s.name, e.key) || ini.read(s.name, e.key, "\x01") != e.value) std::abort();
    }
    const auto de_novo = tarvo::IniFile::parse(ini.text());
    if (de_novo.sections().size() != ini.sections().size()) std::abort();
    for (size_t i = 0; i < ini.sections().size(); ++i) {
        const auto& a = ini.sections()[i];
        const auto& b = de_novo.sections()[i];
        if (a.name != b.name || a.entries.size() != b.entries.size()) std::abort();
        for (size_t j = 0; j < a.entries.size(); ++j)
            if (a.entries[j].key != b.entries[j].key || a.entries[j].value != b.entries[j].value)
                std::abort();
    }
    return 0;
}

// Reading large initialisation and curve files: 20 000 and 100 000 keys, in
// one section and spread over many. Prints the times; goal: 100 000 keys
// read in well under a second (the reader is linear in the file's size).
#include <chrono>
#include <cstdio>
#include <string>

#include "common/error.h"
#include "common/inifile.h"
#include "curves/curvefile.h"

using namespace tarvo;
using Clock = std::chrono::steady_clock;

static double segundos(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

int main() {
    for (int chaves : {20000, 100000}) {
        std::string umaSecao = "[A]\r\n", muitas;
        for (int i = 0; i < chaves; ++i) {
            umaSecao += "CHAVE" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
            if (i % 10 == 0) muitas += "[S" + std::to_string(i) + "]\r\n";
            muitas += "CHAVE" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
        }
        auto t0 = Clock::now();
        auto ini = IniFile::parse(umaSecao);
        const double a = segundos(t0);
        t0 = Clock::now();
        auto ini2 = IniFile::parse(muitas);
        const double b = segundos(t0);
        // A curve file with that many keys in its segment sections.
        std::string curvas = "[ESTACAO]\r\nCODIGO=1\r\n[CURVA_1]\r\n";
        for (int i = 0; i < chaves; ++i) curvas += "X" + std::to_string(i) + "=1\r\n";
        curvas += "SQL=cota > 0\r\nALGORITMO=2\r\nGRAU=1\r\nPARMPOLI0=1\r\nPARMPOLI1=1\r\nCOR=clRed\r\n";
        t0 = Clock::now();
        const auto arq = curves::LerTextoCurvas(curvas, "bench.crv", '.');
        const double c = segundos(t0);
        std::printf("%6d chaves: uma seção %.3f s, muitas seções %.3f s, arquivo de curvas %.3f s (%zu %zu %zu)\n",
                    chaves, a, b, c, ini.sections().size(), ini2.sections().size(), arq.Curvas.size());
    }
    return 0;
}

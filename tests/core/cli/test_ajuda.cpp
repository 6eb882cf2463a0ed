// tarvo --help, tarvo COMMAND --help and tarvo --version.
#include <gtest/gtest.h>

#include "testsupport.h"

using namespace tarvo;

// Each case must exit 0, print every listed fragment and never report an unknown option, including
// the case that also carries --bogus.
TEST(CommandHelp, EveryCommandPrintsItsUsageWithUnitsAndExitsZero) {
    struct Caso {
        const char* args;
        std::vector<const char*> contem;
    } casos[] = {
        {"fit --help", {"uso: tarvo fit --data DIR", "início da busca", "de h0, em cm", "m³/s"}},
        // --help wins over whatever else is on the line, even a wrong option
        {"fit --data /nao/existe --power 0 --bogus --help", {"uso: tarvo fit"}},
        {"extrapolate --help", {"uso: tarvo extrapolate", "--to STAGE_CM", "cota final", "em cm"}},
        {"geometry -h", {"uso: tarvo geometry", "cota em cm", "m²"}},
        {"import --help", {"uso: tarvo import cop|sec|rsm", "cota (cm)", "vazão (m³/s)"}},
        {"hidro --help", {"uso: tarvo hidro stations", "Cotas em cm"}},
        {"export --help", {"uso: tarvo export measurements", "cota final em cm"}},
        {"init --help", {"uso: tarvo init DIR"}},
        {"demo --help", {"uso: tarvo demo DIR"}},
        {"stations --help", {"uso: tarvo stations --data DIR"}},
        {"--help", {"uso: tarvo COMANDO", "tarvo COMANDO --help", "tarvo --version"}},
    };
    for (const auto& c : casos) {
        std::string out;
        EXPECT_EQ(test::runTarvo(c.args, &out), 0) << c.args << "\n" << out;
        // The fragments include units such as cm, m³/s and m², so each usage text has to name the
        // units of its stages and flows.
        for (const char* t : c.contem) EXPECT_NE(out.find(t), std::string::npos) << c.args << ": " << t << "\n" << out;
        EXPECT_EQ(out.find("opção desconhecida"), std::string::npos) << out;
    }
}

TEST(CommandHelp, VersionAndUsageErrors) {
    std::string out;
    EXPECT_EQ(test::runTarvo("--version", &out), 0);
    // rfind at position 0 checks that the output starts with this prefix.
    EXPECT_EQ(out.rfind("tarvo (Curva Tarvo) ", 0), 0u) << out;
    // Output longer than the prefix plus a newline means a version text follows the name.
    EXPECT_GT(out.size(), std::string("tarvo (Curva Tarvo) \n").size());
    // the usage errors keep their exit code
    EXPECT_EQ(test::runTarvo("", &out), 2);
    EXPECT_EQ(test::runTarvo("fit --bogus", &out), 2);
    EXPECT_NE(out.find("opção desconhecida: --bogus"), std::string::npos) << out;
    EXPECT_EQ(test::runTarvo("nada", &out), 2);
}

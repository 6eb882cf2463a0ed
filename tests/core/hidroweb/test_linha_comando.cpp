// tarvo import hidroweb and tarvo official on a small bundle written by the
// test: listing, simulation, import, exit codes and the messages of refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "db/datamodule.h"
#include "estacaodump.h"
#include "hidrowebfixture.h"
#include "testsupport.h"

using namespace tarvo;
using hwfix::latin1;

namespace {

// Each test gets a fresh temporary directory holding a package built from the hidrowebfixture
// texts and a data directory created by tarvo init, so rows written by one test never reach
// another.
class LinhaComando : public ::testing::Test {
protected:
    void SetUp() override {
        pacote = (dir / "Medicoes_convencionais.zip").string();
        // The three fixture texts are turned from UTF-8 into Latin-1 by latin1 before packing, so
        // the import runs on Latin-1 bytes.
        test::writeFile(pacote, hwfix::pacote(latin1(hwfix::resumoUtf8()),
                                              latin1(hwfix::perfilUtf8()),
                                              latin1(hwfix::curvasUtf8())));
        dados = dir / "dados";
        std::filesystem::create_directory(dados);
        // ASSERT in SetUp ends the test here if init fails, so no command runs against a data
        // directory that was never created.
        ASSERT_EQ(test::runTarvo("init '" + dados.string() + "'"), 0);
    }
    int roda(const std::string& args, std::string* saida) {
        return test::runTarvo(args, saida);
    }
    // Opens a new TDM on each call and returns hwfix::conteudo of it; two equal results are how
    // the tests show that a command wrote nothing.
    std::string conteudo() {
        db::TDM dm;
        dm.open(dados);
        return hwfix::conteudo(dm);
    }
    test::TempDir dir;
    std::string pacote;
    std::filesystem::path dados;
};

} // namespace

TEST_F(LinhaComando, ListSimulateImportAndDeviations) {
    std::string s;
    // Listing reads only the package, with no --data: per level it gives rows read, importable,
    // skipped and renumbered counts with the first and last date, and one entry per survey.
    ASSERT_EQ(roda("import hidroweb '" + pacote + "' --list --json", &s), 0) << s;
    EXPECT_NE(s.find("\"station\":37340000"), std::string::npos) << s;
    EXPECT_NE(s.find("{\"level\":1,\"rows\":4,\"importable\":2,\"skipped\":2,\"renumbered\":1,"
                     "\"first\":\"1997-08-08\",\"last\":\"1997-08-09\"}"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("{\"survey\":2,\"date\":\"1986-05-19\",\"level\":2,\"number\":1,"
                     "\"section_type\":2,\"verticals\":3,\"width\":165}"),
              std::string::npos)
        << s;

    const std::string data = " --data '" + dados.string() + "'";
    // Taken before any import, so the dry run below can be shown to have left the data directory
    // as it was.
    const std::string vazio = conteudo();
    ASSERT_EQ(roda("import hidroweb '" + pacote + "'" + data +
                       " --level 1 --survey 1 --create-station --dry-run --json",
                   &s),
              0)
        << s;
    EXPECT_NE(s.find("{\"station\":37340000,\"gaugings\":{\"imported\":2,\"skipped\":[{\"where\":"
                     "\"linha 17\""),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("\"survey\":{\"points\":5},\"official_curves\":3,\"station_created\":true,"
                     "\"dry_run\":true}"),
              std::string::npos)
        << s;
    EXPECT_EQ(conteudo(), vazio);

    // This import uses level 2, not the level 1 of the dry run, and --name becomes the new
    // station's description in the content dump.
    ASSERT_EQ(roda("import hidroweb '" + pacote + "'" + data +
                       " --level 2 --create-station --name 'POSTO TESTE'",
                   &s),
              0)
        << s;
    EXPECT_NE(s.find("medições de nível 2: 3 importadas"), std::string::npos) << s;
    auto depois = conteudo();
    EXPECT_NE(depois.find("37340000|POSTO TESTE|null|"), std::string::npos) << depois;

    // official prints each curve as level, validity period, stage range in cm, curve label and
    // equation, with commas as decimal marks.
    ASSERT_EQ(roda("official" + data + " --station 37340000", &s), 0) << s;
    EXPECT_NE(s.find("nível 2\t24/04/1969 a 10/05/1974\tcota 0 a 550 cm\tcurva 01/\t"
                     "Q = 20,2285 (H - 0,47)^2,37"),
              std::string::npos)
        << s;
    ASSERT_EQ(roda("official" + data + " --station 37340000 --deviations", &s), 0) << s;
    // 1969-07-10, 82 cm, 1.71 m3/s: Q = 20.2285 (0.82 - 0.47)^2.37 = 1.6426...
    const double qc = 20.2285 * std::pow(0.35, 2.37);
    // The expected percentage is built like the output: relative difference of the curve flow qc
    // from the measured 1.71 m3/s, times 100, two decimals, then every '.' turned into ',' to
    // match the comma decimals.
    char esperado[64];
    std::snprintf(esperado, sizeof esperado, "%.2f%%", (qc - 1.71) / 1.71 * 100);
    std::string e = esperado;
    for (char& c : e)
        if (c == '.') c = ',';
    EXPECT_NE(s.find("180\t10/07/1969\t82\t1.71\tnível 2 24/04/1969 a 10/05/1974 curva 01/\t"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find(e), std::string::npos) << e << "\n" << s;
}

TEST_F(LinhaComando, RefusalsExitWithCodeAndMessage) {
    const std::string data = " --data '" + dados.string() + "'";
    std::string ruim = latin1(hwfix::resumoUtf8());
    ruim.replace(ruim.find("11/07/1969"), 10, "31/02/1969");
    // Given in place of the zip; the refusal expected for it is the parse error, not a failure to
    // open, so this loose CSV is read.
    auto arquivoRuim = (dir / "ResumoDescarga_C_37340000.csv").string();
    test::writeFile(arquivoRuim, ruim);

    struct Caso {
        const char* nome;
        std::string args;
        int codigo;
        const char* trecho;
    } casos[] = {
        {"sem --level", "import hidroweb '" + pacote + "'" + data, 2, "falta a opção --level"},
        {"nível 3", "import hidroweb '" + pacote + "'" + data + " --level 3", 2, "--level deve ser"},
        {"estação desconhecida", "import hidroweb '" + pacote + "'" + data + " --level 2", 1,
         "Use --create-station"},
        {"data impossível", "import hidroweb '" + arquivoRuim + "'" + data + " --level 2 --create-station",
         1, "linha 13, campo Data: \"31/02/1969\" não é uma data válida"},
        {"levantamento 9",
         "import hidroweb '" + pacote + "'" + data + " --level 2 --survey 9 --create-station", 1,
         "O levantamento 9 não existe: o arquivo traz 2 levantamentos"},
        {"estação sem cadastro em official", "official" + data + " --station 1", 1,
         "A estação de código 1 não existe"},
    };
    // One snapshot serves all cases: each refusal, traced by its name, must leave the content
    // equal to it.
    const std::string antes = conteudo();
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string s;
        EXPECT_EQ(roda(c.args, &s), c.codigo) << s;
        EXPECT_NE(s.find(c.trecho), std::string::npos) << s;
        EXPECT_EQ(conteudo(), antes);
    }
}

// The command-line face: tarvo geometry and tarvo extrapolate on a small data
// directory filled through the core's own insert routines.
#include <gtest/gtest.h>

#include "db/datamodule.h"
#include "testsupport.h"

using namespace tarvo;

namespace {

struct Comando : ::testing::Test {
    test::TempDir dir;
    int64_t est = 0;

    void SetUp() override {
        db::TDM dm;
        dm.open(dir.path());
        db::Estacao e;
        e.Codigo = 123;
        e.Descricao = "PONTE VELHA";
        est = dm.insertEstacao(e);
        // V-section, banks at 800 and 760 cm, bottom at 0.
        for (auto [x, y] : {std::pair{0.0, 800.0}, {40.0, 0.0}, {80.0, 760.0}})
            dm.insertPonto(db::Ponto{double(est), x, y, 0, {}});
    }

    int tarvo(const std::string& args, std::string* out) {
        return test::runCommand(test::tarvoTool().string() + " " + args + " --data '" +
                                    dir.path().string() + "' 2>&1",
                                out);
    }
};

} // namespace

TEST_F(Comando, GeometriaEmJson) {
    std::string out;
    ASSERT_EQ(tarvo("geometry --station 123 --stage 100 --json", &out), 0) << out;
    // Half-widths at 1 m: 40·100/800 = 5 and 40·100/760.
    const double b = 5 + 40.0 * 100 / 760;
    EXPECT_NE(out.find("{\"stage\":100,\"area\":"), std::string::npos) << out;
    EXPECT_NE(out.find("\"top_width\":" + std::to_string(b).substr(0, 6)), std::string::npos) << out;
    EXPECT_NE(out.find("\"hydraulic_radius\":"), std::string::npos);
    EXPECT_NE(out.find("\"wetted_perimeter\":"), std::string::npos);
}

TEST_F(Comando, GeometriaRecusas) {
    std::string out;
    EXPECT_EQ(tarvo("geometry --station 999 --stage 100", &out), 1);
    EXPECT_NE(out.find("Estação 999 não encontrada."), std::string::npos) << out;
    EXPECT_EQ(tarvo("geometry --station 123 --stage abc", &out), 2);
    EXPECT_EQ(tarvo("geometry --station 123", &out), 2);
}

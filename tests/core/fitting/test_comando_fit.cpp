// tarvo fit on a small data directory filled through the core's insert
// routines: JSON output, mandatory points written and removed, exclusions,
// curve files, refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "db/datamodule.h"
#include "testsupport.h"

using namespace tarvo;

namespace {

// Fixture: each test gets a fresh temporary data directory holding one station, code 555, with
// seven gaugings that lie exactly on a power law.
struct ComandoFit : ::testing::Test {
    test::TempDir dir;
    // Holds the id returned by insertEstacao, which is distinct from the code 555 that the command
    // lines use.
    int64_t est = 0;

    void SetUp() override {
        db::TDM dm;
        dm.open(dir.path());
        db::Estacao e;
        e.Codigo = 555;
        e.Descricao = "PASSAGEM";
        est = dm.insertEstacao(e);
        // Numero is read before the increment and Data after it, so gauging k gets month k+1:
        // gaugings 1 to 7 fall in February to August 2000.
        int n = 1;
        for (double h : {60.0, 80.0, 100.0, 150.0, 200.0, 260.0, 330.0}) {
            db::Medida m;
            m.Estacao = double(est);
            m.Numero = n++;
            m.Cota = h;
            // The discharges follow Q = 5·(h − 0.3 m)^1.4 with no scatter, so the fitted h0 can be
            // checked exactly.
            m.Vazao = 5 * std::pow(h / 100 - 0.3, 1.4);
            m.Data = Date{2000, n, 1};
            dm.insertMedida(m);
        }
    }

    // Runs the fit command against this fixture's directory, with the path in single quotes, and
    // returns its exit status with the output written to out.
    int tarvo(const std::string& args, std::string* out) {
        return test::runTarvo("fit --data '" + dir.path().string() + "' " + args, out);
    }

    // Reopens the database and counts the gaugings still flagged as mandatory points, to check
    // that a run leaves none behind.
    int obrigatorios() {
        db::TDM dm;
        dm.open(dir.path());
        auto st = dm.db().prepare("select count(*) from medida where ponto_obrigatorio <> 0");
        st.step();
        return int(st.getInt(0));
    }
};

} // namespace

TEST_F(ComandoFit, PotencialEmJson) {
    std::string out;
    // The stage-from 80 filter drops gauging 1 (60 cm), leaving six gaugings; stage 400, discharge
    // 10.5 and weight 2 adds two rows, so 6 + 2 = 8 points, and the stage maximum becomes 400.
    ASSERT_EQ(tarvo("--station 555 --power 0 --stage-from 80 --mandatory 400:10.5:2 --json", &out), 0) << out;
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // this prefix.
    EXPECT_EQ(out.rfind("{\"station\":555,\"segments\":[{\"number\":1,\"algorithm\":\"power\",\"h0\":", 0), 0u)
        << out;
    for (const char* k : {"\"k\":", "\"m\":", "\"r\":", "\"stage_min\":80,", "\"stage_max\":400,",
                          "\"stage_initial\":80,", "\"points\":8,", "\"deviations\":[{\"number\":2,"})
        EXPECT_NE(out.find(k), std::string::npos) << k << "\n" << out;
    EXPECT_EQ(out.find("\"degree\""), std::string::npos);
    // Both mandatory-point rows are listed, after the gaugings, then removed.
    EXPECT_NE(out.find("{\"number\":10000,\"stage\":400,\"discharge\":10.5,"), std::string::npos) << out;
    EXPECT_NE(out.find("{\"number\":10001,\"stage\":400,"), std::string::npos) << out;
    EXPECT_EQ(obrigatorios(), 0);
}

TEST_F(ComandoFit, PolinomioExclusaoECurvas) {
    std::string out;
    const auto curvas = (dir / "c.txt").string();
    ASSERT_EQ(tarvo("--station 555 --poly 2 --exclude stage:140:210 --exclude date:01/06/2000:31/12/2000"
                    " --save '" + curvas + "' --json",
                    &out),
              0)
        << out;
    EXPECT_NE(out.find("\"algorithm\":\"polynomial\",\"degree\":2,\"coefficients\":["), std::string::npos) << out;
    // The stage filter removes gaugings 4 and 5 (150 and 200 cm); the date filter removes 5 to 7
    // (June to August); gaugings 1 to 3 remain.
    EXPECT_NE(out.find("\"points\":3,"), std::string::npos) << out;  // 4 and 5 by stage, 5..7 by date
    EXPECT_EQ(out.find("\"h0\""), std::string::npos);
    std::string lido;
    ASSERT_EQ(tarvo("--curves '" + curvas + "' --json", &lido), 0) << lido;
    // Reloaded without the exclusion: same coefficients, all seven gaugings.
    const auto coef = [](const std::string& s) {
        // Takes the text from the coefficients key up to the first closing bracket, so the two
        // runs are compared as printed text.
        const auto a = s.find("\"coefficients\":");
        return s.substr(a, s.find(']', a) - a);
    };
    EXPECT_EQ(coef(lido), coef(out));
    EXPECT_NE(lido.find("\"points\":7,"), std::string::npos) << lido;
}

TEST_F(ComandoFit, Recusas) {
    std::string out;
    // One gauging only: nothing fitted, error.
    EXPECT_EQ(tarvo("--station 555 --power 0 --stage-from 300", &out), 1) << out;
    EXPECT_NE(out.find("menos de 2 pontos"), std::string::npos) << out;
    EXPECT_EQ(tarvo("--station 555 --poly 9", &out), 1);
    EXPECT_NE(out.find("Grau do polinômio deve estar entre 1 e 8"), std::string::npos) << out;
    // 70 cm is not below the lowest stage of 60 cm.
    EXPECT_EQ(tarvo("--station 555 --power 70", &out), 1);
    EXPECT_NE(out.find("Valor de h0 deve ser inferior à menor cota da estação!"), std::string::npos) << out;
    EXPECT_EQ(tarvo("--station 555 --power 0 --mandatory 100:5:1", &out), 1);
    EXPECT_NE(out.find("Peso do ponto deve ser maior que 1!"), std::string::npos) << out;
    // Exit status 2 marks usage errors (an unknown exclusion kind, two algorithms at once); status
    // 1 marks refusals based on the data, such as an unknown station.
    EXPECT_EQ(tarvo("--station 555 --power 0 --exclude depth:1:2", &out), 2);
    EXPECT_EQ(tarvo("--station 555 --power 0 --poly 2", &out), 2);
    EXPECT_EQ(tarvo("--station 999 --power 0", &out), 1);
    // Numbers that are not finite or do not fit are usage errors naming the
    // option, never SQL text or a wrapped-around integer.
    for (const char* opcoes : {"--power 0 --stage-from -inf", "--power 0 --stage-to nan",
                               "--power 0 --discharge-from 1e300", "--power 99999999999",
                               "--power 0 --mandatory inf:5:2", "--power 0 --mandatory 100:5:99999999999"}) {
        EXPECT_EQ(tarvo(std::string("--station 555 ") + opcoes, &out), 2) << opcoes;
        EXPECT_EQ(out.find("no such column"), std::string::npos) << out;
        EXPECT_NE(out.find("--"), std::string::npos) << out;
    }
    // The failed runs above, including those with mandatory points, must not leave any flagged
    // rows behind.
    EXPECT_EQ(obrigatorios(), 0);
}

TEST_F(ComandoFit, DiagnosticoEAvisos) {
    std::string out;
    ASSERT_EQ(tarvo("--station 555 --power 0 --refine-h0 --json", &out), 0) << out;
    for (const char* k : {"\"diagnostics\":{\"n\":7,\"sigma_lnq\":", "\"h0_interval_m\":[",
                          "\"sign_test\":{\"positive\":", "\"runs_test\":{\"runs\":",
                          "\"mean_deviation_pct\":", "\"median_abs_deviation_pct\":", "\"within_5pct\":1,",
                          "\"within_10pct\":1,", "\"warnings\":["})
        EXPECT_NE(out.find(k), std::string::npos) << k << "\n" << out;
    // The data follow Q = 5·(h − 0.3)^1.4 exactly: the grid finds h0 and
    // the refinement keeps it.
    EXPECT_NE(out.find("\"h0\":0.3,"), std::string::npos) << out;

    // Three gaugings: the statistics are undefined, and the warning says why.
    ASSERT_EQ(tarvo("--station 555 --power 0 --stage-to 100 --json", &out), 0) << out;
    // stage-to 100 keeps 60, 80 and 100 cm, so n = 3.
    EXPECT_NE(out.find("\"diagnostics\":{\"n\":3,\"sigma_lnq\":null,\"h0_interval_m\":null,"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\"warnings\":[\"poucos_pontos\"]"), std::string::npos) << out;
    ASSERT_EQ(tarvo("--station 555 --power 0 --stage-to 100", &out), 0) << out;
    EXPECT_NE(out.find("  Atenção: menos de 4 pontos no ajuste"), std::string::npos) << out;
    EXPECT_NE(out.find("s(ln Q) = indefinido"), std::string::npos) << out;

    // A polynomial: n, the deviation figures and warnings, no power-law tests.
    ASSERT_EQ(tarvo("--station 555 --poly 2 --json", &out), 0) << out;
    EXPECT_NE(out.find("\"diagnostics\":{\"n\":7,\"mean_deviation_pct\":"), std::string::npos) << out;
    EXPECT_EQ(out.find("sign_test"), std::string::npos) << out;
    // The centre and scale are the midpoint and half the range of the stages 60 to 330 cm: (60 +
    // 330)/2 = 195 and (330 − 60)/2 = 135.
    EXPECT_NE(out.find("\"center\":195,\"scale\":135,\"centred_coefficients\":["), std::string::npos) << out;

    // Refining h0 only applies to a power law, so combining it with a polynomial is a usage error.
    EXPECT_EQ(tarvo("--station 555 --poly 2 --refine-h0", &out), 2) << out;
}

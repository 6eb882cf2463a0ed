// The command-line face: tarvo geometry and tarvo extrapolate on a small data
// directory filled through the core's own insert routines.
#include <gtest/gtest.h>

#include <cmath>

#include "common/numtext.h"
#include "db/datamodule.h"
#include "testsupport.h"

using namespace tarvo;

namespace {

// SetUp fills the temporary directory through its own data module, which closes when SetUp
// returns, so each tool run opens the directory on its own.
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
        // Measurements on Q = 10·(h/100 − 0.2)^1.6, from 50 to 250 cm.
        int n = 1;
        // Nine measurements, numbered 1 to 9, at 50, 75, …, 250 cm. h/100 − 0.2 is already 0.3 at
        // 50 cm, so the log in vazao is defined.
        for (double h = 50; h <= 250; h += 25) {
            db::Medida m;
            m.Estacao = double(est);
            m.Numero = n++;
            m.Cota = h;
            m.Vazao = vazao(h);
            dm.insertMedida(m);
        }
    }

    // Computes 10·(h/100 − 0.2)^1.6 through exp and log; at 300 cm that is 10·2.8^1.6.
    static double vazao(double h) { return 10 * std::exp(1.6 * std::log(h / 100 - 0.2)); }

    // A curve file of one power-law segment over all the station's measurements.
    std::string curvas() {
        const auto p = dir / "curvas.txt";
        // The segment's SQL selects this station's rows that are not copies. H0, K and M repeat
        // the parameters vazao uses, which is why the discharge at 300 cm is compared with
        // vazao(300).
        test::writeFile(p, "[ESTACAO]\r\nCODIGO=123\r\n\r\n[CURVAS]\r\nNTRECHOS=1\r\n\r\n"
                           "[CURVA_1]\r\nSQL=estacao = " + std::to_string(est) +
                           " and ponto_obrigatorio = 0\r\nTIPO=2\r\nALGORITMO=1\r\nH0=0.2"
                           "\r\nK=10\r\nM=1.6\r\nR=1\r\nESPESSURA=2\r\nCOR=clRed\r\n");
        return "--curves '" + p.string() + "'";
    }

    // The JSON object of point i (from 0) of an extrapolation's output.
    static std::string ponto(const std::string& out, int i) {
        // Moves from the points array to the (i+1)-th point object and returns it up to its first
        // closing brace. An index past the last point gives empty text.
        size_t pos = out.find("\"points\":[");
        for (int k = 0; k <= i && pos != std::string::npos; ++k) pos = out.find("{\"stage\":", pos + 1);
        if (pos == std::string::npos) return {};
        return out.substr(pos, out.find('}', pos) - pos + 1);
    }
    // Value of a key inside a point's object.
    static double valor(const std::string& obj, const std::string& chave) {
        const size_t p = obj.find("\"" + chave + "\":");
        if (p == std::string::npos) return NAN;
        // Skips the key's two quotes and the colon, so for "stage" the value starts 5 + 3
        // characters after p. A missing key, or a value that is not a number such as null, gives
        // NaN.
        const size_t b = p + chave.size() + 3;
        const size_t e = obj.find_first_of(",}", b);
        return parseNumber(obj.substr(b, e - b)).value_or(NAN);
    }

    long long linhasObrigatorias() {
        db::TDM dm;
        dm.open(dir.path());
        // Counts rows stored as mandatory copies; the extrapolation tests expect none to be left
        // behind.
        auto st = dm.db().prepare("SELECT count(*) FROM Medida WHERE Ponto_obrigatorio <> 0");
        st.step();
        return st.getInt(0);
    }

    int tarvo(const std::string& args, std::string* out) {
        // Appends --data with the fixture's directory after the given arguments.
        return test::runTarvo(args + " --data '" + dir.path().string() + "'", out);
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

TEST_F(Comando, ExtrapolacaoLogaritmicaEmJson) {
    std::string out;
    ASSERT_EQ(tarvo("extrapolate " + curvas() + " --segment 1 --method log --to 300 --json", &out), 0)
        << out;
    // rfind at position 0 returning 0 means the output starts with this text. The log method has
    // no k, which is printed as null.
    EXPECT_EQ(out.rfind("{\"method\":\"log\",\"segment\":1,\"k\":null,\"points\":[", 0), 0u) << out;
    // There are exactly 30 points: index 29 exists and index 30 does not.
    EXPECT_EQ(ponto(out, 30), "");
    // These stages fit 29 steps of 50/29 ≈ 1.72 cm from 250 with the fraction dropped, e.g. 251.72
    // gives 251 and 253.45 gives 253.
    const int cotas[] = {250, 251, 253, 255, 256};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(valor(ponto(out, i), "stage"), cotas[i]);
    const auto ultimo = ponto(out, 29);
    EXPECT_EQ(valor(ultimo, "stage"), 300);
    EXPECT_DOUBLE_EQ(valor(ultimo, "discharge"), vazao(300));
    // The log method reports no section values, so area and conveyance are null.
    EXPECT_NE(ultimo.find("\"area\":null,\"conveyance\":null"), std::string::npos) << ultimo;
    EXPECT_EQ(linhasObrigatorias(), 0);
}

TEST_F(Comando, ExtrapolacoesPelaSecao) {
    std::string out;
    ASSERT_EQ(tarvo("extrapolate " + curvas() + " --segment 1 --method stevens --to 760 --json", &out),
              0)
        << out;
    EXPECT_EQ(out.rfind("{\"method\":\"stevens\",\"segment\":1,\"k\":null,", 0), 0u) << out;
    auto p = ponto(out, 29);
    // Stevens reaches 760 cm, the lower bank, while 761 is refused in ExtrapolacaoRecusas.
    EXPECT_EQ(valor(p, "stage"), 760);
    EXPECT_GT(valor(p, "area"), 0);
    EXPECT_GT(valor(p, "conveyance"), 0);

    ASSERT_EQ(tarvo("extrapolate " + curvas() + " --segment 1 --method manning --to 700 --k 20 --json",
                    &out),
              0)
        << out;
    EXPECT_EQ(out.rfind("{\"method\":\"manning\",\"segment\":1,\"k\":20,", 0), 0u) << out;
    for (int i : {0, 17, 29}) {
        p = ponto(out, i);
        // For Manning each discharge equals the given k (20) times that point's conveyance.
        EXPECT_DOUBLE_EQ(valor(p, "discharge"), 20 * valor(p, "conveyance"));
    }
}

// Refusals by the stage and segment rules exit 1, and argument errors exit 2. Manning and log
// refuse 250 because it equals the highest measured stage, so the target must lie above it. The
// curve file has one segment, so segment 2 does not exist.
TEST_F(Comando, ExtrapolacaoRecusas) {
    struct {
        std::string args;
        int codigo;
        const char* mensagem;
    } casos[] = {
        {"--segment 1 --method stevens --to 761", 1,
         "Cota a ser extrapolada é maior que a menor margem !"},
        {"--segment 1 --method manning --to 250 --k 20", 1,
         "Cota a ser extrapolada é menor que a maior cota da seleção !"},
        {"--segment 1 --method log --to 250", 1,
         "Cota a ser extrapolada menor que a maior cota das medições !"},
        {"--segment 2 --method log --to 300", 1, "Trecho 2 inexistente"},
        {"--segment 1 --method manning --to 300", 2, "--k"},
        {"--segment 1 --method cubic --to 300", 2, "cubic"},
        {"--segment 0 --method log --to 300", 2, "trecho"},
        {"--segment 99999999999 --method log --to 300", 2, "número de trecho inválido: 99999999999"},
        {"--segment 1 --method log --to inf", 2, "--to"},
        {"--segment 1 --method manning --to 300 --k nan", 2, "--k"},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(tarvo("extrapolate " + curvas() + " " + c.args, &out), c.codigo);
        EXPECT_NE(out.find(c.mensagem), std::string::npos) << out;
    }
    // None of the refused runs left mandatory rows behind.
    EXPECT_EQ(linhasObrigatorias(), 0);
}

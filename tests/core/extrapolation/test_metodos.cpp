// Stages, stage checks, conveyance factors of the measurements, the Stevens
// line and the Manning coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/error.h"
#include "casos.h"
#include "extrapolation/metodos.h"

using namespace tarvo;
using namespace tarvo::extrapolation;

namespace {

// At 1 m of water this V holds 5 m² under a perimeter of 2·√26 m; at 2 m, the full 20 m width, it
// holds 20 m².
std::vector<db::Ponto> secaoV() {
    // V-section: 0 to 20 m wide, bottom at 0 cm, banks at 200 cm.
    return {db::Ponto{1, 0, 200, 1, {}}, db::Ponto{1, 10, 0, 2, {}}, db::Ponto{1, 20, 200, 3, {}}};
}

using test::medida;
using test::recusa;

} // namespace

TEST(CotasExtrapoladas, ExemploDe250a300) {
    // Thirty stages from C to T, each C + i·(T − C)/29 truncated: 250 + 3·1.724 = 255.17 gives
    // 255, and index 28 gives 298.27, which is 298.
    auto h = CotasExtrapoladas(250, 300);
    const double inicio[] = {250, 251, 253, 255, 256};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(h[i], inicio[i]) << i;
    EXPECT_EQ(h[28], 298);
    EXPECT_EQ(h[29], 300);
}

TEST(CotasExtrapoladas, IgualAAritmeticaInteiraExata) {
    // For whole stages the truncated value is (29·C + (T − C)·(i − 1)) div 29;
    // rounding of the floating steps must never cost a centimetre.
    for (int c : {0, 37, 250, 1234}) {
        // Four starting stages and 1500 targets each, with all 30 points checked against the
        // integer formula.
        for (int t = c + 1; t <= c + 1500; ++t) {
            auto h = CotasExtrapoladas(c, t);
            for (int i = 1; i <= 30; ++i) {
                const long exato = (29L * c + long(t - c) * (i - 1)) / 29;
                ASSERT_EQ(h[i - 1], double(exato)) << "C=" << c << " T=" << t << " i=" << i;
            }
        }
    }
}

// recusa yields the refusal's message and caption, or an empty pair when nothing is raised.
// Arguments are (algorithm, target, top) for the logarithmic check and (target, top, lower bank)
// for the other two; the target must exceed the top, and the bank itself is allowed.
TEST(VerificacoesDeCota, MensagensELimites) {
    using P = std::pair<std::string, std::string>;
    struct {
        const char* nome;
        std::function<void()> f;
        P esperado;
    } casos[] = {
        {"log polinomial", [] { VerificarLogaritmica(2, 500, 300); },
         {msg::kAlgoritmoLog, "Erro"}},
        {"log no limite", [] { VerificarLogaritmica(1, 300, 300); },
         {"Cota a ser extrapolada menor que a maior cota das medições !", "Atenção!"}},
        {"log 1 cm acima", [] { VerificarLogaritmica(1, 301, 300); }, {}},
        {"stevens na cota maxima", [] { VerificarStevens(300, 300, 800); },
         {"Cota a ser extrapolada é menor que a maior cota da seleção!", "Atenção!"}},
        {"stevens na margem", [] { VerificarStevens(800, 300, 800); }, {}},
        {"stevens acima da margem", [] { VerificarStevens(801, 300, 800); },
         {"Cota a ser extrapolada é maior que a menor margem !", "Atenção!"}},
        {"manning na cota maxima", [] { VerificarManning(300, 300, 800); },
         {"Cota a ser extrapolada é menor que a maior cota da seleção !", "Atenção!"}},
        {"manning na margem", [] { VerificarManning(800, 300, 800); }, {}},
        {"manning acima da margem", [] { VerificarManning(801, 300, 800); },
         {"Não pode ser feita extrapolação!\nCota a ser extrapolada é maior que a menor margem !",
          "Atenção!"}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(recusa(c.f), c.esperado);
    }
}

TEST(FatorMedicao, AreaPropriaOuGeometrica) {
    const auto pontos = secaoV();
    const std::vector<db::Medida> medidas = {
        medida(1, 100, 3.0),          // no area: the section's 5 m2
        medida(2, 100, 3.0, 0.0),     // area 0: the same
        medida(3, 100, 3.0, 8.0),     // own area, radius of the section
        medida(4, 0, 0.5, 2.0),       // at the lowest point: no radius, no factor
    };
    // Area comes from the measurement when it is present and nonzero, else from the section; the
    // hydraulic radius always comes from the section at the measurement's stage.
    const auto f = CalcularFatorMedicao(pontos, medidas);
    ASSERT_EQ(f.size(), 4u);
    // Section radius at 1 m: 5/(2·√26) ≈ 0.49 m.
    const double r = 5.0 / (2 * std::sqrt(26.0));
    EXPECT_DOUBLE_EQ(f[0], 5.0 * std::exp(0.666 * std::log(r)));
    EXPECT_DOUBLE_EQ(f[1], f[0]);
    EXPECT_DOUBLE_EQ(f[2], 8.0 * std::exp(0.666 * std::log(r)));
    EXPECT_EQ(f[3], 0.0);
}

TEST(FatorMedicao, GeometriaDosPontosExtrapolados) {
    auto cotas = CotasExtrapoladas(100, 200);
    auto g = CalcularGeometriaExtrapolada(secaoV(), cotas);
    // At 100 cm the V holds 5 m², and at 200 cm, filled to its banks, 20 m².
    EXPECT_DOUBLE_EQ(g.AreaMolhada[0], 5.0);
    EXPECT_DOUBLE_EQ(g.AreaMolhada[29], 20.0);
    for (int j = 0; j < 30; ++j) {
        auto geo = CARGEO(secaoV(), cotas[j] / 100.0);
        EXPECT_DOUBLE_EQ(g.FatorConducao[j], FatorConducao(geo.Area, geo.RaioHidraulico));
    }
}

TEST(RetaStevens, MinimosQuadradosERecusas) {
    // X = 2·Q + 1 exactly.
    std::vector<db::Medida> m = {medida(1, 10, 1), medida(2, 20, 2), medida(3, 30, 4)};
    // A least-squares fit of X on Q through (1, 3), (2, 5) and (4, 9), which lie exactly on slope
    // 2 and intercept 1.
    auto r = AjustarRetaStevens(m, {3, 5, 9});
    EXPECT_NEAR(r.b, 2.0, 1e-12);
    EXPECT_NEAR(r.c, 1.0, 1e-12);

    const std::string indefinida = "Não é possível extrapolar pelo método de Stevens: a reta do fator "
                                   "de condução sobre a vazão fica indefinida, pois as medições não "
                                   "têm ao menos duas vazões distintas.";
    const std::string plana = "Não é possível extrapolar pelo método de Stevens: a reta do fator "
                              "de condução sobre a vazão tem inclinação nula e não dá vazão alguma.";
    // Two equal discharges, or none at all, give the undefined refusal; constant factors give a
    // zero slope, refused because the discharge (X − c)/b would divide by zero.
    EXPECT_EQ(recusa([&] { AjustarRetaStevens({medida(1, 10, 2), medida(2, 20, 2)}, {3, 5}); }),
              std::make_pair(indefinida, std::string("Atenção!")));
    EXPECT_EQ(recusa([&] { AjustarRetaStevens({}, {}); }).first, indefinida);
    EXPECT_EQ(recusa([&] { AjustarRetaStevens(m, {4, 4, 4}); }).first, plana);
}

TEST(KManning, CoeficientesFaixasERecusa) {
    std::vector<db::Medida> m = {medida(7, 120, 10), medida(8, 90, 6), medida(9, 150, 12)};
    // K = Q/X: 10/5 = 2, 6/2 = 3, 12/8 = 1.5. The limits are the extremes over the list, so
    // CotaMin is 90 although that measurement is listed second.
    auto k = CalcularKMedicao(m, {5, 2, 8});
    EXPECT_EQ(k.KMedicao, (std::vector<double>{2, 3, 1.5}));
    EXPECT_EQ(k.KMin, 1.5);
    EXPECT_EQ(k.KMax, 3);
    EXPECT_EQ(k.CotaMin, 90);
    EXPECT_EQ(k.CotaMax, 150);

    // A zero factor is refused, naming the measurement's number and stage.
    auto e = recusa([&] { CalcularKMedicao(m, {5, 0, 8}); });
    EXPECT_EQ(e.first, "Não é possível extrapolar pelo método de Manning: a medição 8 (cota 90 cm) "
                       "tem fator de condução nulo; a seção não tem água nessa cota.");
    EXPECT_EQ(e.second, "Atenção!");
}

// Cross-section geometry at a stage and the banks of a section.
#include <gtest/gtest.h>

#include <cmath>

#include "extrapolation/geometria.h"

using namespace tarvo;
using namespace tarvo::extrapolation;

namespace {

std::vector<db::Ponto> secao(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<db::Ponto> p;
    for (auto [x, y] : xy) p.push_back(db::Ponto{1, x, y, 0, std::nullopt});
    return p;
}

struct Caso {
    const char* nome;
    std::vector<db::Ponto> pontos;
    double h; // metres
    double area, largura, perimetro;
};

} // namespace

TEST(Geometria, CasosDeSecao) {
    const double v26 = std::sqrt(26.0);
    const Caso casos[] = {
        {"V", secao({{0, 200}, {10, 0}, {20, 200}}), 1.0, 5, 10, 2 * v26},
        // An island rising above the water: its stretch drops out of the area,
        // the width and the perimeter.
        {"ilha", secao({{0, 200}, {5, 0}, {10, 200}, {15, 0}, {20, 200}}), 1.0, 5, 10,
         4 * std::sqrt(2.5 * 2.5 + 1)},
        // Outermost vertices lying on the water line: the ends move inward.
        {"margens na linha d'agua", secao({{0, 100}, {5, 100}, {10, 0}, {15, 100}, {20, 100}}), 1.0,
         5, 10, 2 * v26},
        // Vertical walls.
        {"retangular", secao({{0, 300}, {0, 0}, {10, 0}, {10, 300}}), 1.0, 10, 10, 12},
        // First point already under water: closed by a vertical line there.
        {"primeiro ponto molhado", secao({{0, 50}, {10, 0}, {20, 200}}), 1.0, 10, 15,
         std::sqrt(100 + 0.25) + v26},
        // Last point under water, the same on the other side.
        {"ultimo ponto molhado", secao({{0, 200}, {10, 0}, {20, 50}}), 1.0, 10, 15,
         v26 + std::sqrt(100 + 0.25)},
        // A flat stretch lying exactly at the stage inside the water (a bar
        // just reaching the surface): left out of width and perimeter.
        {"banco na linha d'agua", secao({{0, 200}, {5, 0}, {10, 100}, {12, 100}, {17, 0}, {22, 200}}),
         1.0, 7.5, 15, 2 * std::sqrt(7.25) + 2 * v26},
        // At or below the lowest point there is no water.
        {"cota no ponto mais baixo", secao({{0, 200}, {10, 0}, {20, 200}}), 0.0, 0, 0, 0},
        {"fundo plano na cota", secao({{0, 200}, {5, 0}, {15, 0}, {20, 200}}), 0.0, 0, 0, 0},
        {"abaixo do fundo", secao({{0, 200}, {10, 0}, {20, 200}}), -1.0, 0, 0, 0},
        {"sem pontos", {}, 1.0, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Geometria g = CARGEO(c.pontos, c.h);
        EXPECT_NEAR(g.Area, c.area, 1e-12);
        EXPECT_NEAR(g.LarguraSuperior, c.largura, 1e-12);
        EXPECT_NEAR(g.Perimetro, c.perimetro, 1e-12);
        if (c.perimetro > 0)
            EXPECT_NEAR(g.RaioHidraulico, c.area / c.perimetro, 1e-12);
        else
            EXPECT_EQ(g.RaioHidraulico, 0.0);
    }
}

TEST(Geometria, SecaoEmVConfereComOsValoresDeReferencia) {
    auto g = CARGEO(secao({{0, 200}, {10, 0}, {20, 200}}), 100 / 100.0);
    EXPECT_DOUBLE_EQ(g.Area, 5.0);
    EXPECT_DOUBLE_EQ(g.LarguraSuperior, 10.0);
    EXPECT_NEAR(g.Perimetro, 10.198, 5e-4);
    EXPECT_NEAR(g.RaioHidraulico, 0.490, 5e-4);
    // Crossings are inserted where the profile meets the stage.
    auto v = ContornoMolhado(secao({{0, 200}, {10, 0}, {20, 200}}), 1.0);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_DOUBLE_EQ(v[0].x, 5.0);
    EXPECT_DOUBLE_EQ(v[2].x, 15.0);
}

TEST(Geometria, FatorDeConducaoUsaOExpoenteDecimal) {
    EXPECT_DOUBLE_EQ(FatorConducao(5.0, 0.5), 5.0 * std::exp(0.666 * std::log(0.5)));
    EXPECT_NE(FatorConducao(5.0, 0.5), 5.0 * std::pow(0.5, 2.0 / 3.0));
    // No water, no conveyance: never a NaN.
    EXPECT_EQ(FatorConducao(0.0, 0.0), 0.0);
    EXPECT_EQ(FatorConducao(3.0, 0.0), 0.0);
    EXPECT_EQ(FatorConducao(3.0, -1.0), 0.0);
}

TEST(Geometria, Margens) {
    struct { const char* nome; std::vector<db::Ponto> p; double meio, esq, dir, menor; } casos[] = {
        {"V", secao({{0, 200}, {10, 0}, {20, 180}}), 10, 200, 180, 180},
        {"esquerda mais baixa", secao({{0, 150}, {10, 0}, {20, 180}}), 10, 150, 180, 150},
        // Lowest point shared: the farthest one is the middle; a point at that
        // very distance belongs to neither bank.
        {"empate no fundo", secao({{0, 300}, {5, 0}, {10, 0}, {10, 500}, {15, 250}}), 10, 300, 250,
         250},
        // Lowest point at an end: that side reads 0, so the lower bank is 0.
        {"fundo no inicio", secao({{0, 0}, {10, 100}, {20, 200}}), 0, 0, 200, 0},
        {"fundo no fim", secao({{0, 200}, {10, 100}, {20, 0}}), 20, 200, 0, 0},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto m = CalcularMargens(c.p);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Meio, c.meio);
        EXPECT_EQ(m->Esquerda, c.esq);
        EXPECT_EQ(m->Direita, c.dir);
        EXPECT_EQ(m->Menor, c.menor);
    }
    EXPECT_FALSE(CalcularMargens({}));
}

// A section whose points were typed out of distance order is computed as the
// profile it describes: the same geometry as the points typed in order.
TEST(Geometria, PontosForaDeOrdemValemComoOrdenados) {
    const auto ordenada = secao({{0, 400}, {5, 100}, {10, 0}, {15, 150}, {20, 400}});
    const auto digitada = secao({{0, 400}, {10, 0}, {20, 400}, {5, 100}, {15, 150}});
    // water at 2 m meets the banks at 10/3 m and 16 m
    const double area = 5.0 / 3 * 0.5 + 5 * 1.5 + 5 * 1.25 + 1 * 0.25;
    for (double h : {0.5, 1.2, 2.0, 3.9}) {
        SCOPED_TRACE(h);
        Geometria a = CARGEO(digitada, h), b = CARGEO(ordenada, h);
        EXPECT_DOUBLE_EQ(a.Area, b.Area);
        EXPECT_DOUBLE_EQ(a.LarguraSuperior, b.LarguraSuperior);
        EXPECT_DOUBLE_EQ(a.Perimetro, b.Perimetro);
    }
    EXPECT_NEAR(CARGEO(digitada, 2.0).Area, area, 1e-12);
    EXPECT_NEAR(CARGEO(digitada, 2.0).LarguraSuperior, 16 - 10.0 / 3, 1e-12);

    // Points at the same distance keep their given order: the walls of a
    // rectangular channel typed top down on the left, bottom up on the right.
    const auto canal = secao({{10, 0}, {0, 300}, {10, 300}, {0, 0}});
    const auto emOrdem = EmOrdemDeDistancia(canal);
    std::vector<std::pair<double, double>> xy;
    for (const auto& p : emOrdem) xy.emplace_back(p.X, p.Y);
    EXPECT_EQ(xy, (std::vector<std::pair<double, double>>{{0, 300}, {0, 0}, {10, 0}, {10, 300}}));
    Geometria g = CARGEO(canal, 1.0);
    EXPECT_NEAR(g.Area, 10, 1e-12);
    EXPECT_NEAR(g.Perimetro, 12, 1e-12);
}

// The section geometry against published real sections: a 1000-vertical survey
// of the Rio Negro with the geometric table its source system printed, and an
// author's profile with the stage–area table computed from it. Skipped when the
// shared data folder is absent.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "common/numtext.h"
#include "extrapolation/geometria.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::extrapolation;

namespace {

// Rows of a comma-separated file after its header, split into fields.
std::vector<std::vector<std::string>> linhasCsv(const std::filesystem::path& p, char sep) {
    std::ifstream in(p);
    std::vector<std::vector<std::string>> out;
    std::string linha;
    std::getline(in, linha);
    while (std::getline(in, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.empty()) continue;
        std::vector<std::string> campos;
        std::stringstream ss(linha);
        std::string c;
        while (std::getline(ss, c, sep)) campos.push_back(c);
        out.push_back(campos);
    }
    return out;
}

// A number written with a decimal comma or point.
double num(std::string s) {
    for (auto& ch : s)
        if (ch == ',') ch = '.';
    auto v = parseNumber(s);
    EXPECT_TRUE(v) << s;
    return v.value_or(NAN);
}

std::filesystem::path pasta() {
    auto d = test::sharedDir();
    if (!d) return {};
    auto p = *d / "data" / "ana_hidroweb_portovelho_manaus";
    return std::filesystem::exists(p) ? p : std::filesystem::path{};
}

} // namespace

TEST(DadosReais, SecaoDoRioNegroConfereComATabelaDoLevantamento) {
    const auto dir = pasta();
    if (dir.empty()) GTEST_SKIP() << "pasta de dados compartilhados ausente";
    std::vector<db::Ponto> pontos;
    for (auto& c : linhasCsv(dir / "paricatuba_14911000_perfil_2020-02-13_verticais.csv", ','))
        pontos.push_back(db::Ponto{1, num(c[1]), num(c[2]), 0, {}});
    ASSERT_EQ(pontos.size(), 1000u);

    int niveis = 0, niveisBaixos = 0, areaBoa = 0, larguraBoa = 0, perimetroBoa = 0;
    for (auto& c : linhasCsv(dir / "paricatuba_14911000_perfil_2020-02-13_elementos_geometricos.csv",
                             ',')) {
        const double cota = num(c[1]), s = num(c[2]), p = num(c[3]), l = num(c[4]);
        if (s <= 0) continue;
        const Geometria g = CARGEO(pontos, cota / 100.0);
        ++niveis;
        auto perto = [](double a, double b) { return std::fabs(a - b) <= std::max(0.01 * b, 5.0); };
        areaBoa += perto(g.Area, s);
        // Above 18 m the printed widths run some 90 m short of the surveyed
        // verticals (the table's own bank handling); the width and perimeter
        // are compared below that.
        if (cota < 1800) {
            ++niveisBaixos;
            larguraBoa += perto(g.LarguraSuperior, l);
            perimetroBoa += perto(g.Perimetro, p);
        }
        EXPECT_GE(g.RaioHidraulico, 0);
    }
    ASSERT_GT(niveis, 560);
    // The printed table comes from another program; a handful of levels near
    // the bottom and the banks differ by more than 1 %.
    EXPECT_GE(areaBoa, niveis - 5);
    EXPECT_GE(larguraBoa, niveisBaixos - 10);
    EXPECT_GE(perimetroBoa, niveisBaixos - 10);

    // At the water level of the survey day the measured area was 85 118 m2.
    const Geometria g = CARGEO(pontos, 24.43);
    EXPECT_NEAR(g.Area, 85118, 0.01 * 85118);
    // Both banks reach above that level; the lower bank bounds extrapolation.
    auto m = CalcularMargens(pontos);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Menor, std::min(m->Esquerda, m->Direita));
    EXPECT_GT(m->Menor, 2443);
}

TEST(DadosReais, PerfilDeManausConfereComATabelaCotaArea) {
    const auto dir = pasta();
    if (dir.empty()) GTEST_SKIP() << "pasta de dados compartilhados ausente";
    std::vector<db::Ponto> pontos;
    for (auto& c : linhasCsv(dir / "perfilManaus.csv", ';'))
        pontos.push_back(db::Ponto{1, num(c[0]), num(c[1]) * 100, 0, {}});  // metres to cm
    ASSERT_GT(pontos.size(), 1000u);
    auto tabela = linhasCsv(dir / "CotaArea.csv", ';');
    ASSERT_EQ(tabela.size(), 41u);
    for (auto& c : tabela) {
        const double cota = num(c[0]), area = num(c[1]);
        // The table was integrated by another program: a couple of m2 in
        // 50 000 to 100 000 m2 apart at some levels.
        EXPECT_NEAR(CARGEO(pontos, cota).Area, area, 2.0) << "cota " << cota << " m";
    }
}

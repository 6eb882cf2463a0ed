// Real gaugings and a real cross-section (ANA HidroWeb, station 58110002,
// Jacareí) written out as .cop and .sec files and imported: every usable row
// arrives with its values, and the file holding both consistency levels, whose
// measurement numbers repeat, is refused whole (so is the raw level with its
// one repeated number).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/numtext.h"
#include "db/datamodule.h"
#include "import/fileimport.h"
#include "testsupport.h"

using namespace tarvo;

namespace {

std::vector<std::vector<std::string>> csv(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string c;
        while (std::getline(ss, c, ',')) f.push_back(c);
        f.resize(13);
        rows.push_back(f);
    }
    return rows;
}

struct Gauging {
    int numero;
    Date data;
    double cota, vazao, area, vel;
};

} // namespace

TEST(DadosReais, JacareiGaugingsAndSection) {
    auto shared = test::sharedDir();
    if (!shared) GTEST_SKIP() << "sem a pasta de dados compartilhados";
    auto pasta = *shared / "data" / "ana_hidroweb_58110002_jacarei";
    auto resumo = csv(pasta / "resumo_descarga_58110002.csv");
    ASSERT_GT(resumo.size(), 100u);

    // Columns: EstacaoCodigo, NivelConsistencia, Data, Hora, NumMedicao, Cota,
    // Vazao, AreaMolhada, Largura, VelMedia, ...; the two-digit years of the
    // file format reach 1921..2020 only.
    // The raw level itself gives number 77 to two gaugings; the second is left out.
    std::vector<Gauging> nivel1, todos;
    std::set<int> numeros1;
    for (auto& r : resumo) {
        if (r[5].empty() || r[6].empty()) continue;
        auto d = Date::fromIso(r[2]);
        ASSERT_TRUE(d) << r[2];
        if (d->year > 2020) continue;
        Gauging g{static_cast<int>(*parseInteger(r[4])), *d, *parseNumber(r[5]), *parseNumber(r[6]),
                  parseNumber(r[7]).value_or(0), parseNumber(r[9]).value_or(0)};
        todos.push_back(g);
        if (r[1] == "1" && numeros1.insert(g.numero).second) nivel1.push_back(g);
    }
    ASSERT_GT(nivel1.size(), 50u);
    ASSERT_GT(todos.size(), nivel1.size());

    auto escreve = [](const std::vector<Gauging>& gs) {
        std::string s = "58110002 JACAREI\r\n";
        for (auto& g : gs) {
            char data[16];
            std::snprintf(data, sizeof data, "%02d/%02d/%02d", g.data.day, g.data.month, g.data.year % 100);
            s += std::string(data) + " " + std::to_string(g.numero) + " " + shortest(g.cota) + " " +
                 shortest(g.vazao) + " " + shortest(g.vel) + " " + shortest(g.area) + "\r\n";
        }
        return s;
    };
    test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    db::Estacao e;
    e.Codigo = 58110002;
    e.Descricao = "JACAREI";
    int64_t id = dm.insertEstacao(e);

    // Both consistency levels: numbers repeat, nothing is imported.
    test::writeFile(dir / "todos.cop", escreve(todos));
    try {
        import::ImportaDadosCOP(dm, (dir / "todos.cop").string(), {});
        ADD_FAILURE() << "sem erro";
    } catch (const db::PostError& err) {
        EXPECT_NE(std::string(err.what()).find("Já existe medida com esta numeração!"), std::string::npos);
    }
    EXPECT_TRUE(dm.qu_medida1(id).empty());

    // One level: every gauging arrives as it was.
    test::writeFile(dir / "nivel1.cop", escreve(nivel1));
    auto r = import::ImportaDadosCOP(dm, (dir / "nivel1.cop").string(), {});
    EXPECT_EQ(r.inseridos, static_cast<long>(nivel1.size()));
    std::map<int, Gauging> porNumero;
    for (auto& g : nivel1) porNumero[g.numero] = g;
    auto medidas = dm.qu_medida1(id);
    ASSERT_EQ(medidas.size(), nivel1.size());
    for (auto& m : medidas) {
        auto& g = porNumero.at(static_cast<int>(m.Numero));
        EXPECT_EQ(m.Data, g.data);
        EXPECT_EQ(m.Cota, g.cota);
        EXPECT_EQ(m.Vazao, g.vazao);
        EXPECT_EQ(m.Area, g.area);
        EXPECT_EQ(m.Velocidade, g.vel);
    }

    // The first surveyed section: columns survey_id, ordem_no_arquivo, Distancia_m, Cota_cm.
    std::string sec = "58110002\r\n";
    std::vector<std::pair<double, double>> pts;
    for (auto& v : csv(pasta / "perfil_transversal_58110002_verticais.csv")) {
        if (v[0] != "1") continue;
        pts.emplace_back(*parseNumber(v[2]), *parseNumber(v[3]));
        sec += v[2] + "\t" + v[3] + "\r\n";
    }
    ASSERT_GT(pts.size(), 100u);
    test::writeFile(dir / "s.sec", sec);
    EXPECT_EQ(import::ImportaDadosSEC(dm, (dir / "s.sec").string(), {}).inseridos,
              static_cast<long>(pts.size()));
    // the survey lists some verticals out of distance order: stored sorted,
    // verticals at one distance in the file's order
    std::stable_sort(pts.begin(), pts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto pontos = dm.qu_ponto1(id);
    ASSERT_EQ(pontos.size(), pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(pontos[i].X, pts[i].first);
        EXPECT_EQ(pontos[i].Y, pts[i].second);
    }
}

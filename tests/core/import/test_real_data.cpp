// Real gaugings and a real cross-section (ANA HidroWeb, station 58110002,
// Jacareí) written out as .cop and .sec files and imported: every gauging
// arrives once with its values, also from the file holding both consistency
// levels, whose measurement numbers repeat (the repeated numbers get new ones,
// the repeated gaugings are left out).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "common/numtext.h"
#include "db/datamodule.h"
#include "import/cop.h"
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
    // Vazao, AreaMolhada, Largura, VelMedia, ...; two-digit years of the file
    // format reach the hundred years up to the current one.
    const int atual = import::anoAtual();
    std::vector<Gauging> nivel1, todos;
    for (auto& r : resumo) {
        if (r[5].empty() || r[6].empty()) continue;
        auto d = Date::fromIso(r[2]);
        ASSERT_TRUE(d) << r[2];
        if (d->year > atual || d->year <= atual - 100) continue;
        Gauging g{static_cast<int>(*parseInteger(r[4])), *d, *parseNumber(r[5]), *parseNumber(r[6]),
                  parseNumber(r[7]).value_or(0), parseNumber(r[9]).value_or(0)};
        todos.push_back(g);
        if (r[1] == "1") nivel1.push_back(g);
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

    // Every gauging (date, stage, discharge) once, with the values of its
    // first row, each under a number of its own.
    auto confere = [&](const std::vector<Gauging>& gs, const std::string& nome) {
        SCOPED_TRACE(nome);
        using Chave = std::tuple<Date, double, double>;
        std::map<Chave, Gauging> primeiro;
        std::set<int> numeros;
        size_t numerosRepetidos = 0;
        for (auto& g : gs) {
            primeiro.emplace(Chave{g.data, g.cota, g.vazao}, g);
            if (!numeros.insert(g.numero).second) ++numerosRepetidos;
        }
        test::writeFile(dir / nome, escreve(gs));
        auto r = import::ImportaDadosCOP(dm, (dir / nome).string(), {});
        EXPECT_EQ(r.inseridos, static_cast<long>(primeiro.size()));
        EXPECT_EQ(r.plano.pulados.size(), gs.size() - primeiro.size());
        EXPECT_GT(numerosRepetidos, 0u);  // the real files do repeat numbers
        auto medidas = dm.qu_medida1(id);
        ASSERT_EQ(medidas.size(), primeiro.size());
        std::set<double> gravados;
        for (auto& m : medidas) {
            EXPECT_TRUE(gravados.insert(m.Numero).second) << m.Numero;
            ASSERT_TRUE(m.Data);
            auto it = primeiro.find(Chave{*m.Data, m.Cota, m.Vazao});
            ASSERT_NE(it, primeiro.end()) << m.Data->iso();
            EXPECT_EQ(m.Area, it->second.area);
            EXPECT_EQ(m.Velocidade, it->second.vel);
        }
    };
    confere(todos, "todos.cop");
    confere(nivel1, "nivel1.cop");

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

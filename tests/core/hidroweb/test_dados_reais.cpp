// Real HidroWeb downloads (ANA stations 37340000 and 58110002 Jacareí): the
// bundle, the single-table zips and the loose CSVs give the same station;
// the gaugings, surveys and official curves arrive as the converted tables
// beside them say. Skipped without the shared data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/numtext.h"
#include "curves/oficial.h"
#include "estacaodump.h"
#include "import/hidroweb/hidroweb.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::import::hidroweb;

namespace {

// Reads a converted table: the header row names the columns, and each later row becomes a map from
// column name to text. Fields are split at every comma, and quotes are not treated specially.
std::vector<std::map<std::string, std::string>> csv(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<std::map<std::string, std::string>> rows;
    std::string line;
    std::vector<std::string> cab;
    auto campos = [](const std::string& l) {
        std::vector<std::string> f;
        std::stringstream ss(l);
        std::string c;
        while (std::getline(ss, c, ',')) f.push_back(c);
        // getline does not yield a final empty field, so "a,b," would give only a and b without
        // this step. The empty field is appended here.
        if (!l.empty() && l.back() == ',') f.push_back("");
        return f;
    };
    std::getline(in, line);
    // Strips the CR of a CRLF line ending, so the last column name and value match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    cab = campos(line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto f = campos(line);
        // Short rows are padded with empty fields and long rows are cut to the header's width, so
        // every column name is present in each map.
        f.resize(cab.size());
        std::map<std::string, std::string> r;
        for (size_t i = 0; i < cab.size(); ++i) r[cab[i]] = f[i];
        rows.push_back(r);
    }
    return rows;
}

// The gaugings of a level an import should keep, from the converted table:
// stage and a positive discharge, one of each set of rows equal in date,
// stage, discharge, area and velocity. Sorted (date, stage, discharge) triples.
std::multiset<std::tuple<std::string, double, double>>
esperadas(const std::filesystem::path& resumo, const std::string& nivel) {
    // Holds the key (date, stage, discharge, area, velocity) of each row already taken, so only
    // the first row of each equal set counts.
    std::set<std::vector<std::string>> vistas;
    std::multiset<std::tuple<std::string, double, double>> out;
    for (auto& r : csv(resumo)) {
        if (r["NivelConsistencia"] != nivel || r["Cota"].empty() || r["Vazao"].empty()) continue;
        double q = *parseNumber(r["Vazao"]);
        // A zero or negative discharge is dropped, as with the gauge readings that have Q 0.
        if (q <= 0) continue;
        std::vector<std::string> chave;
        for (auto* k : {"Data", "Cota", "Vazao", "AreaMolhada", "VelMedia"})
            chave.push_back(r[k]);
        if (!vistas.insert(chave).second) continue;
        // This is a multiset: two rows equal in date, stage and discharge but differing in area or
        // velocity both stay.
        out.emplace(r["Data"], *parseNumber(r["Cota"]), q);
    }
    return out;
}

// Reads the stored gaugings back as (ISO date, stage, discharge). Comparing them with esperadas
// therefore needs the converted table's dates to be in ISO form.
std::multiset<std::tuple<std::string, double, double>> gravadas(db::TDM& dm, int64_t codigo) {
    std::multiset<std::tuple<std::string, double, double>> out;
    auto e = dm.estacaoPorCodigo(codigo);
    // A station that was never created gives an empty set.
    if (!e) return out;
    for (auto& m : dm.qu_medida1(e->IdEstacao)) out.emplace(m.Data->iso(), m.Cota, m.Vazao);
    return out;
}

// Each Base has its own temporary folder and database, so imports into one never reach another.
struct Base {
    test::TempDir dir;
    db::TDM dm;
    Base() { dm.open(dir.path()); }
    ResultadoHidroWeb importa(const std::filesystem::path& f, int nivel,
                              std::optional<int> levantamento = std::nullopt) {
        OpcoesHidroWeb o;
        o.nivel = nivel;
        o.levantamento = levantamento;
        // The station is created on the first import, and later imports into the same Base add to
        // it.
        o.criarEstacao = true;
        return importaHidroWeb(dm, f.string(), o);
    }
};

} // namespace

TEST(HidroWebReal, Station37340000BundleAndLooseTablesAgree) {
    auto shared = test::sharedDir();
    if (!shared) GTEST_SKIP() << "sem a pasta de dados compartilhados";
    auto pasta = *shared / "data" / "ana_hidroweb_37340000";
    auto raw = pasta / "raw";

    // Level 2 is done before level 1, each with a fresh pair of databases.
    for (int nivel : {2, 1}) {
        SCOPED_TRACE("nível " + std::to_string(nivel));
        Base pacote, soltos;
        // The bundle and the three loose tables are imported with the same level and survey 4, so
        // their database contents must print identically.
        auto r = pacote.importa(raw / "Medicoes_convencionais.zip", nivel, 4);
        soltos.importa(raw / "ResumoDescarga_C_37340000.csv", nivel);
        soltos.importa(raw / "curvadescarga_C_37340000.csv", nivel);
        soltos.importa(raw / "PerfilTransversal_C_37340000.csv", nivel, 4);
        EXPECT_EQ(hwfix::conteudo(pacote.dm), hwfix::conteudo(soltos.dm));

        auto esperado = esperadas(pasta / "resumo_descarga_37340000.csv", std::to_string(nivel));
        EXPECT_EQ(gravadas(pacote.dm, 37340000), esperado);
        ASSERT_TRUE(r.medicoes);
        EXPECT_EQ(r.curvas, 19);
        if (nivel == 2) {
            // At level 2, every gauging is written, with none skipped or renumbered.
            EXPECT_EQ(r.medicoes->plano.gravar.size(), 324u);
            EXPECT_TRUE(r.medicoes->plano.pulados.empty());
            EXPECT_TRUE(r.medicoes->plano.renumerados.empty());
        } else {
            // 427 raw rows: 11 gauge readings without discharge or stage, 80 exact
            // copies; the copies under the numbers of other gaugings aside, six
            // gaugings still share a number with an earlier one.
            EXPECT_EQ(r.medicoes->plano.gravar.size(), 336u);
            long copias = std::count_if(
                r.medicoes->plano.pulados.begin(), r.medicoes->plano.pulados.end(),
                [](auto& p) { return p.motivo == import::MotivoPulo::Repetida; });
            EXPECT_EQ(copias, 80);
            EXPECT_EQ(r.medicoes->plano.pulados.size(), 91u);
            EXPECT_EQ(r.medicoes->plano.renumerados.size(), 6u);
            std::set<double> numeros;
            // After renumbering, no two written gaugings share a number.
            for (auto& g : r.medicoes->plano.gravar) EXPECT_TRUE(numeros.insert(g.numero).second);
        }
    }
}

TEST(HidroWebReal, Station37340000SurveyAndCurves) {
    auto shared = test::sharedDir();
    if (!shared) GTEST_SKIP() << "sem a pasta de dados compartilhados";
    auto pasta = *shared / "data" / "ana_hidroweb_37340000";
    auto verticais = csv(pasta / "perfil_transversal_37340000_verticais.csv");
    // resumoHidroWeb reads the bundle without importing it. Its survey list is indexed from 0, so
    // survey k is at k - 1.
    auto resumo = resumoHidroWeb((pasta / "raw" / "Medicoes_convencionais.zip").string());
    ASSERT_EQ(resumo.levantamentos.size(), 60u);
    EXPECT_EQ(resumo.curvas.size(), 19u);

    // Survey 4 lists its verticals out of distance order; 6 is the one in dm.
    for (int k : {1, 4, 6, 60}) {
        SCOPED_TRACE("levantamento " + std::to_string(k));
        Base b;
        // Each survey is imported alone into a fresh database, so the station's points are only
        // that survey's points.
        b.importa(pasta / "raw" / "Medicoes_convencionais.zip", 2, k);
        std::vector<std::pair<double, double>> esperado;
        for (auto& v : verticais)
            if (v["survey_id"] == std::to_string(k))
                esperado.emplace_back(*parseNumber(v["Distancia_m"]), *parseNumber(v["Cota_cm"]));
        // stable_sort keeps verticals with equal distances in the order the table lists them, and
        // the stored points must follow that order.
        std::stable_sort(esperado.begin(), esperado.end(),
                         [](auto& a, auto& c) { return a.first < c.first; });
        std::vector<std::pair<double, double>> pontos;
        auto e = b.dm.estacaoPorCodigo(37340000);
        for (auto& p : b.dm.qu_ponto1(e->IdEstacao)) pontos.emplace_back(p.X, p.Y);
        EXPECT_EQ(pontos, esperado);
        EXPECT_EQ(resumo.levantamentos[static_cast<size_t>(k - 1)].verticais, esperado.size());
    }

    // The level-2 segment of 1999-12-23 .. 2013-09-27 above 339 cm, as the
    // site lists it: a = 16.7195, h0 = -0.25 m, n = 2.333.
    auto it = std::find_if(resumo.curvas.begin(), resumo.curvas.end(), [](auto& c) {
        // The segment is found by level, start date and minimum stage, because the same start date
        // can begin more than one segment.
        return c.nivel == 2 && c.inicio == Date{1999, 12, 23} && c.cotaMin == 339.0;
    });
    ASSERT_NE(it, resumo.curvas.end());
    EXPECT_EQ(it->fim, (Date{2013, 9, 27}));
    EXPECT_EQ(it->cotaMax, 600.0);
    EXPECT_EQ(it->numero, "03/03");
    EXPECT_EQ(it->a, 16.7195);
    EXPECT_EQ(it->h0, -0.25);
    EXPECT_EQ(it->n, 2.333);
}

TEST(HidroWebReal, JacareiZipsAndCsvsAgree) {
    auto shared = test::sharedDir();
    if (!shared) GTEST_SKIP() << "sem a pasta de dados compartilhados";
    auto pasta = *shared / "data" / "ana_hidroweb_58110002_jacarei";
    auto raw = pasta / "raw";
    for (int nivel : {2, 1}) {
        SCOPED_TRACE("nível " + std::to_string(nivel));
        Base zips, soltos;
        // Both databases take the survey from the same zip, so only the gaugings and the curves
        // come from different sources.
        auto r = zips.importa(raw / "ResumoDescarga_C_58110002.zip", nivel);
        zips.importa(raw / "curvadescarga_C_58110002.zip", nivel);
        auto p = zips.importa(raw / "PerfilTransversal_C_58110002.zip", nivel, 1);
        soltos.importa(raw / "ResumoDescarga_C_58110002.csv", nivel);
        auto c = soltos.importa(raw / "curvadescarga_C_58110002.csv", nivel);
        soltos.importa(raw / "PerfilTransversal_C_58110002.zip", nivel, 1);
        EXPECT_EQ(hwfix::conteudo(zips.dm), hwfix::conteudo(soltos.dm));
        EXPECT_EQ(gravadas(zips.dm, 58110002),
                  esperadas(pasta / "resumo_descarga_58110002.csv", std::to_string(nivel)));
        // Level 2 writes 94 gaugings and level 1 writes 85.
        EXPECT_EQ(r.medicoes->plano.gravar.size(), nivel == 2 ? 94u : 85u);
        EXPECT_EQ(c.curvas, 28);
        // Survey 1 (2019-09-23) has 263 closely spaced verticals.
        EXPECT_EQ(p.pontos, 263);
    }
    // The edge station: table curves and a reservoir-scale stage.
    Base b;
    auto r = b.importa(raw / "curvadescarga_C_58096000.zip", 2);
    EXPECT_EQ(r.curvas, 2);
    auto curvas = curves::curvasOficiais(b.dm.db(), b.dm.estacaoPorCodigo(58096000)->IdEstacao);
    ASSERT_EQ(curvas.size(), 2u);
    EXPECT_EQ(curvas[0].tipoCurva, 2);
    EXPECT_EQ(curvas[0].tabela.size(), 30u);
    // At the lowest stage (57570) and the highest (57860), the table curve returns exactly its
    // first and last entries.
    EXPECT_DOUBLE_EQ(*curves::vazaoOficial(curvas[0], 57570), curvas[0].tabela.front());
    EXPECT_DOUBLE_EQ(*curves::vazaoOficial(curvas[0], 57860), curvas[0].tabela.back());
}

TEST(HidroWebReal, OfficialDeviationsCommandMatchesHandComputation) {
    auto shared = test::sharedDir();
    if (!shared) GTEST_SKIP() << "sem a pasta de dados compartilhados";
    auto bundle = *shared / "data" / "ana_hidroweb_37340000" / "raw" / "Medicoes_convencionais.zip";
    test::TempDir dir;
    // The data folder is quoted, so a path with spaces reaches the command as a single argument.
    const std::string data = "--data '" + dir.path().string() + "'";
    std::string saida;
    ASSERT_EQ(test::runTarvo("import hidroweb '" + bundle.string() + "' " + data +
                                 " --level 2 --create-station --json",
                             &saida),
              0)
        << saida;
    // The import summary is matched as a JSON prefix: 324 gaugings, nothing skipped or renumbered,
    // no survey, and 19 curves.
    EXPECT_NE(saida.find("{\"station\":37340000,\"gaugings\":{\"imported\":324,\"skipped\":[],"
                         "\"renumbered\":[]},\"survey\":null,\"official_curves\":19"),
              std::string::npos)
        << saida;
    ASSERT_EQ(test::runTarvo("official " + data + " --station 37340000 --deviations --json", &saida),
              0)
        << saida;

    // Gaugings of 1969-1974 under the level-2 curve of 1969-04-24 .. 1974-05-10,
    // 0-550 cm: Q = 20.2285 (H - 0.47)^2.370, H in m.
    db::TDM dm;
    dm.open(dir.path());
    int vistos = 0;
    for (auto& m : dm.qu_medida1(dm.estacaoPorCodigo(37340000)->IdEstacao)) {
        // Only gaugings inside the curve's period are used, and only the first six of them.
        if (*m.Data < Date{1969, 4, 24} || *m.Data > Date{1974, 5, 10} || vistos >= 6) continue;
        // Stages below h0 = 0.47 m are skipped, so the base H - 0.47 is never negative.
        if (m.Cota / 100.0 < 0.47) continue;
        ++vistos;
        // The stage is stored in cm and the curve takes metres. For example, 82 cm gives a base of
        // 0.82 - 0.47 = 0.35 m.
        const double qc = 20.2285 * std::pow(m.Cota / 100.0 - 0.47, 2.370);
        // The deviation is the curve discharge minus the measured discharge, as a percentage of
        // the measured one.
        const double desvio = (qc - m.Vazao) / m.Vazao * 100.0;
        // The number is written the way the command prints it, so the key finds that gauging's
        // object.
        const std::string chave = "{\"number\":" + shortest(m.Numero) + ",";
        auto p = saida.find(chave);
        ASSERT_NE(p, std::string::npos) << chave;
        // The slice runs from the gauging's number up to its "text" field, which holds its curve
        // and deviation.
        auto fimObjeto = saida.find("\"text\"", p);
        auto curva = saida.substr(p, fimObjeto - p);
        EXPECT_NE(curva.find("\"start\":\"1969-04-24\",\"end\":\"1974-05-10\",\"number\":\"01/\""),
                  std::string::npos)
            << curva;
        auto d = curva.find("\"deviation\":");
        ASSERT_NE(d, std::string::npos);
        // 12 is the length of "\"deviation\":", so stod starts at the value itself.
        double lido = std::stod(curva.substr(d + 12));
        EXPECT_NEAR(lido, desvio, 1e-9) << curva;
    }
    EXPECT_EQ(vistos, 6);
    // Gaugings before 1969-04-24 have no official curve.
    EXPECT_NE(saida.find("\"date\":\"1962-05-10\""), std::string::npos);
    // Within the 1962 gauging's object, up to its first '}', the curve must be null.
    auto antes = saida.find("\"date\":\"1962-05-10\"");
    EXPECT_NE(saida.substr(antes, saida.find('}', antes) - antes).find("\"curve\":null"),
              std::string::npos);
}

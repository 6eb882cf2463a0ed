// The shared Hidro-schema fixture, filled with real gaugings and surveys of
// three stations.
#include <gtest/gtest.h>

#include "common/error.h"
#include "db/datamodule.h"
#include "import/hidro/importacao.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::import::hidro;

namespace {
std::optional<std::string> fixture() {
    auto d = tarvo::test::sharedDir();
    if (!d || !std::filesystem::exists(*d / "tools" / "hidro_fixture.mdb")) return std::nullopt;
    return (*d / "tools" / "hidro_fixture.mdb").string();
}
} // namespace

TEST(HidroFixture, ConsultasEImportacoes) {
    auto f = fixture();
    if (!f) GTEST_SKIP() << "hidro_fixture.mdb absent";
    auto h = ArquivoHidro::abrir(*f);
    EXPECT_EQ(h.versaoJet(), 4);

    // 37340000's river is missing from Rio: not offered.
    auto est = h.ado_estacaoHidro();
    ASSERT_EQ(est.size(), 2u);
    EXPECT_EQ(est[0].codigo, 14911000);
    EXPECT_EQ(est[1].codigo, 58110002);
    EXPECT_EQ(est[1].nome, "JACAREÍ");
    EXPECT_EQ(est[1].NomeRio, "RIO PARAÍBA DO SUL");
    EXPECT_EQ(est[1].TotalMedicoes, 200);  // 202 rows, 2 flagged repeated

    auto t = h.ado_totalMedicoes(58110002);
    EXPECT_EQ(t.TotalNovoBruto, 85);
    EXPECT_EQ(t.TotalPermanenteConsistido, 115);
    auto m = h.ado_medicaoHidro(58110002, 0, 1, 1);
    ASSERT_EQ(m.size(), 85u);
    for (size_t i = 1; i < m.size(); ++i) EXPECT_LE(*m[i - 1].NumMedicao, *m[i].NumMedicao);

    // The one survey of Paricatuba: 1000 verticals, in distance order.
    auto perfis = h.ado_perfisHidro(14911000);
    ASSERT_EQ(perfis.size(), 1u);
    EXPECT_EQ(perfis[0].TotPontos, 1000);
    EXPECT_EQ(perfis[0].Data, (Date{2020, 2, 13}));

    tarvo::test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    auto r = importaPerfil(dm, h, 14911000, perfis[0]);
    EXPECT_EQ(r.inseridos, 1000);
    EXPECT_TRUE(r.estacaoCriada);
    EXPECT_EQ(dm.rioPorId(14100000)->Nome, "RIO NEGRO");
    auto p = dm.qu_ponto1(r.idEstacao);
    ASSERT_EQ(p.size(), 1000u);
    for (size_t i = 1; i < p.size(); ++i) EXPECT_LE(p[i - 1].X, p[i].X);
    EXPECT_EQ(p[0].Perfil, static_cast<double>(*perfis[0].RegistroID));

    // Real groups reuse measurement numbers for different gaugings: the copy
    // is refused as a whole, naming them, and the points stay.
    const auto antes = dm.qu_ponto1(r.idEstacao).size();
    try {
        importaMedicoes(dm, h, 14911000, Situacao::Novo, Consistencia::Bruto);
        ADD_FAILURE() << "imported a group with repeated numbers";
    } catch (const db::PostError& e) {
        EXPECT_NE(std::string(e.what()).find("a medição número 29 aparece mais de uma vez"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_TRUE(dm.qu_medida1(r.idEstacao).empty());
    EXPECT_EQ(dm.qu_ponto1(r.idEstacao).size(), antes);
}

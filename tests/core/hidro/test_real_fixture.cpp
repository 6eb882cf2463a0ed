// The shared Hidro-schema fixture, filled with real gaugings and surveys of
// three stations.
#include <gtest/gtest.h>

#include "common/error.h"
#include "db/datamodule.h"
#include "import/hidro/importacao.h"
#include "testsupport.h"

#include <set>
#include <tuple>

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

    // Real groups reuse measurement numbers for different gaugings and hold
    // rows without stage or discharge: every gauging with both arrives once,
    // under a number of its own, and the points stay.
    const auto antes = dm.qu_ponto1(r.idEstacao).size();
    struct Grupo {
        int64_t codigo;
        Situacao s;
        Consistencia c;
        size_t gravadas, puladas, renumeradas;
    } grupos[] = {
        {58110002, Situacao::Novo, Consistencia::Bruto, 85, 0, 2},
        {58110002, Situacao::Permanente, Consistencia::Consistido, 94, 21, 31},
        {14911000, Situacao::Novo, Consistencia::Bruto, 50, 1, 5},
        {37340000, Situacao::Novo, Consistencia::Bruto, 338, 9, 2},  // its river is missing
    };
    for (auto& g : grupos) {
        SCOPED_TRACE(std::to_string(g.codigo) + " " + nomeSituacao(g.s) + " " +
                     nomeConsistencia(g.c));
        // What the group holds, counted here on its own.
        const auto p = parametrosDoGrupo(g.s, g.c);
        using Chave = std::tuple<std::optional<Date>, double, double>;
        std::set<Chave> gaugings;
        for (auto& m : h.ado_medicaoHidro(g.codigo, p.importado, p.temporario, p.nivelConsistencia))
            if (m.Cota && m.Vazao) gaugings.insert(Chave{m.Data, *m.Cota, *m.Vazao});

        auto ri = importaMedicoes(dm, h, g.codigo, g.s, g.c);
        EXPECT_EQ(ri.inseridos, static_cast<long>(gaugings.size()));
        EXPECT_EQ(ri.plano.gravar.size(), g.gravadas);
        EXPECT_EQ(ri.plano.pulados.size(), g.puladas);
        EXPECT_EQ(ri.plano.renumerados.size(), g.renumeradas);
        EXPECT_EQ(ri.plano.relatorio().size(), 1 + g.puladas + g.renumeradas);
        auto medidas = dm.qu_medida1(ri.idEstacao);
        ASSERT_EQ(medidas.size(), gaugings.size());
        std::set<double> numeros;
        for (auto& m : medidas) {
            EXPECT_TRUE(numeros.insert(m.Numero).second) << m.Numero;
            EXPECT_EQ(gaugings.count(Chave{m.Data, m.Cota, m.Vazao}), 1u) << m.Numero;
        }
    }
    // No. 25 of Jacareí's raw group: two gaugings, both kept.
    const auto jacarei = dm.estacaoPorCodigo(58110002)->IdEstacao;
    importaMedicoes(dm, h, 58110002, Situacao::Novo, Consistencia::Bruto);
    size_t vinteCinco = 0;
    for (auto& m : dm.qu_medida1(jacarei))
        if ((m.Data == Date{2001, 7, 6} && m.Cota == 102 && m.Vazao == 122.8) ||
            (m.Data == Date{2002, 1, 24} && m.Cota == 37 && m.Vazao == 59.14))
            ++vinteCinco;
    EXPECT_EQ(vinteCinco, 2u);
    EXPECT_EQ(dm.qu_ponto1(r.idEstacao).size(), antes);
}

// From the database and the fitted segments to the data of the layouts.
#include <gtest/gtest.h>

#include <cmath>

#include "reports/exportacoes.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::reports;

namespace {

db::Medida medida(double est, double numero, double cota, double vazao, double forcado = 0) {
    db::Medida m;
    m.Estacao = est;
    m.Numero = numero;
    m.Cota = cota;
    m.Vazao = vazao;
    m.Ponto_obrigatorio = forcado;
    return m;
}

} // namespace

// The deviations use the curve of each algorithm with its own stage units:
// the power law on stage/100 − H0 (metres), the polynomial on centimetres.
TEST(TrechoPlanilha, CurveValuesOfBothAlgorithms) {
    fitting::TTrecho pot;
    pot.Algoritmo = fitting::AlgPotencial;
    pot.H0 = 0.5;
    pot.A = 10;
    pot.N = 2;
    pot.R = 0.99;
    pot.Pontos = {medida(1, 1, 150, 12), medida(1, 2, 40, 1)}; // 40 cm lies below H0
    const TrechoPlanilha p = trechoPlanilha(pot);
    ASSERT_EQ(p.Medidas.size(), 2u);
    EXPECT_DOUBLE_EQ(*p.Medidas[0].VazaoCalculada, 10.0); // 10·(1.5 − 0.5)²
    EXPECT_NEAR(*desvioPercentual(p.Medidas[0]), -16.6667, 1e-4);
    EXPECT_FALSE(p.Medidas[1].VazaoCalculada.has_value());
    EXPECT_FALSE(desvioPercentual(p.Medidas[1]).has_value());

    fitting::TTrecho poli;
    poli.Algoritmo = fitting::AlgPolinomial;
    poli.Grau = 2;
    poli.ParmPoli = {1, 0.5, 0.01};
    poli.Pontos = {medida(1, 1, 100, 150)};
    const TrechoPlanilha q = trechoPlanilha(poli);
    EXPECT_EQ(q.ParmPoli, (std::vector<double>{1, 0.5, 0.01}));
    EXPECT_DOUBLE_EQ(*q.Medidas[0].VazaoCalculada, 1 + 50 + 100);
}

TEST(DadosPlanilhaEstacao, SummaryAndForcedPointsFromTheDatabase) {
    test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    db::Rio rio{7, "Rio Açu"};
    dm.insertRio(rio);
    db::Estacao e;
    e.Codigo = 4321;
    e.Descricao = "Ponte Açu";
    e.Rio = 7;
    const int64_t id = dm.insertEstacao(e);
    for (const db::Medida& m : {medida(id, 1, 100, 10), medida(id, 2, 200, 40), medida(id, 3, 300, 90),
                                medida(id, 10000, 500, 800, 1)})
        dm.insertMedida(m);

    // The analysis shows measurements 1 and 3 (2 excluded) and knows nothing
    // of the forced point added after it loaded its list.
    const auto todas = dm.qu_medida1(id);
    const std::vector<db::Medida> lista = {todas[0], todas[2]};
    const DadosPlanilhaEstacao d = dadosPlanilhaEstacao(dm, id, lista, {});
    ASSERT_TRUE(d.Estacao.has_value());
    EXPECT_EQ(d.Estacao->codigo, 4321);
    EXPECT_EQ(d.Estacao->nome_rio, "Rio Açu");
    std::vector<double> numeros;
    for (auto& m : d.Medidas) numeros.push_back(m.Numero);
    EXPECT_EQ(numeros, (std::vector<double>{1, 3, 10000}));
    EXPECT_TRUE(d.Trechos.empty());
}

TEST(ExtrapolacaoPlanilha, PointsOfTheRecordInOrder) {
    fitting::tExtrapolacao x;
    x.Metodo = fitting::ExtrapManning;
    x.KManning = 31.5;
    for (int i = 0; i < fitting::kPontosExtrapolacao; ++i) {
        x.PontosExtrapolados[i] = {100.0 + i, 300.0 + i};
        x.AreaMolhada[i] = 50.0 + i;
        x.FatorConducao[i] = 70.0 + i;
    }
    const ExtrapolacaoPlanilha p = extrapolacaoPlanilha(58110002, x);
    EXPECT_EQ(p.Codigo, 58110002);
    EXPECT_EQ(p.Metodo, 3);
    EXPECT_EQ(p.KManning, 31.5);
    EXPECT_EQ(p.Cota[29], 329.0);
    EXPECT_EQ(p.Vazao[0], 100.0);
    EXPECT_EQ(p.AreaMolhada[5], 55.0);
    EXPECT_EQ(p.FatorConducao[29], 99.0);
}

// Manual fitting on the demo station: the fixed-h0 refit (checked before it
// changes anything, R kept, polynomial segments zeroed) and the table of
// trial curves with three typed parameters.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "db/datamodule.h"
#include "db/demo.h"
#include "fitting/analise.h"
#include "fitting/criterios.h"
#include "fitting/manual.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::fitting;

namespace {

struct Manual : ::testing::Test {
    test::TempDir dir;
    db::TDM dm;
    int64_t est = 0;
    std::unique_ptr<Analise> a;

    void SetUp() override {
        dm.open(dir.path());
        est = db::createDemoStation(dm);
        a = std::make_unique<Analise>(dm);
        a->IniciarAnalise(est);
    }

    // Segment over a stage interval (cm), power law (parm = initial h0 cm) or
    // polynomial (parm = degree).
    int trecho(double de, double ate, int algoritmo, int parm, uint32_t cor) {
        PedidoTrecho p;
        p.Limites.push_back({FragmentoCotaInicio(de), "de"});
        p.Limites.push_back({FragmentoCotaFim(ate), "ate"});
        p.Algoritmo = algoritmo;
        p.Parm = parm;
        p.Cor = cor;
        auto r = a->AdicionarTrecho(p);
        EXPECT_TRUE(r.Adicionado);
        return r.Trecho;
    }
};

TEST_F(Manual, FixedH0RefitKeepsRAndZeroesPolynomials) {
    const int k1 = trecho(40, 250, AlgPotencial, 0, 0x0000FF);
    const int k2 = trecho(200, 600, AlgPolinomial, 2, 0x00FF00);
    const TTrecho antes = a->Trecho(k1);
    const auto coef = a->Trecho(k2).ParmPoli;
    ASSERT_GT(antes.H0, 0.0);

    // confirming without edits: h0 rounded to two decimals, as the dialog shows it
    const double h0 = std::round(antes.H0 * 100) / 100;
    FixarH0(*a, {h0, std::nullopt});
    const TTrecho& t = a->Trecho(k1);
    EXPECT_DOUBLE_EQ(t.H0, h0);
    EXPECT_EQ(t.R, antes.R);
    EXPECT_NEAR(t.N, antes.N, 0.05);
    EXPECT_NEAR(t.A, antes.A, 0.05 * antes.A);
    // the refit is the log-log regression with h0 held: its residuals sum to zero
    double soma = 0;
    for (const auto& p : t.Pontos) soma += std::log(p.Vazao) - std::log(t.A) - t.N * std::log(p.Cota / 100 - h0);
    EXPECT_NEAR(soma, 0, 1e-9);
    EXPECT_EQ(a->Trecho(k2).A, 0);
    EXPECT_EQ(a->Trecho(k2).N, 0);
    EXPECT_EQ(a->Trecho(k2).ParmPoli, coef);
}

TEST_F(Manual, FixedH0AtOrAboveTheLowestStageIsRefusedBeforeAnyChange) {
    const int k = trecho(40, 250, AlgPotencial, 0, 0x0000FF);
    const int k2 = trecho(100, 520, AlgPotencial, 0, 0xFF0000);
    ASSERT_EQ(a->ExtrapolacaoFeita, false);
    const TTrecho t1 = a->Trecho(k), t2 = a->Trecho(k2);
    const double menor = MenorCotaTrecho(t2) / 100.0;
    for (double ruim : {menor, menor + 0.5, std::nan("")}) {
        try {
            FixarH0(*a, {t1.H0 - 0.01, ruim});
            FAIL() << "accepted h0 " << ruim;
        } catch (const Error& e) {
            EXPECT_EQ(e.caption(), "Erro");
            if (!std::isnan(ruim)) {
                EXPECT_NE(std::string(e.what()).find("Trecho 2"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("menor cota"), std::string::npos) << e.what();
            }
        }
        // the first segment was not refitted either
        for (auto [k_, orig] : {std::pair{k, &t1}, std::pair{k2, &t2}}) {
            EXPECT_EQ(a->Trecho(k_).H0, orig->H0);
            EXPECT_EQ(a->Trecho(k_).A, orig->A);
            EXPECT_EQ(a->Trecho(k_).N, orig->N);
        }
    }
    // just below is accepted
    EXPECT_NO_THROW(FixarH0(*a, {t1.H0, menor - 0.001}));
}

TEST_F(Manual, TrialTableKeepsTheTenNewestRows) {
    const int k = trecho(40, 520, AlgPotencial, 0, 0x0000FF);
    trecho(100, 300, AlgPotencial, 0, 0x00FF00);
    TabelaTentativas tab;
    tab.Carregar(*a);
    ASSERT_EQ(tab.Tamanho(), 2u);
    EXPECT_EQ(tab.Linha(0).Trecho, 1);
    EXPECT_EQ(tab.Linha(1).Trecho, 2);
    for (int i = 1; i <= 11; ++i) tab.Inserir({k, uint32_t(i), 1.0 * i, 1.5, 0.1});
    ASSERT_EQ(tab.Tamanho(), 10u);
    EXPECT_EQ(tab.Linha(0).A, 11);  // newest first
    EXPECT_EQ(tab.Linha(9).A, 2);   // the first edit is gone, and the loaded rows
}

TEST_F(Manual, TrialParametersAreCheckedThenApplied) {
    const int k = trecho(40, 520, AlgPotencial, 0, 0x0000FF);
    const int kp = trecho(100, 300, AlgPolinomial, 1, 0x00FF00);
    const TTrecho t = a->Trecho(k);
    struct Caso {
        CurvaTentativa c;
        const char* msg;
    } casos[] = {
        {{k, 0x123456, 20, 1.6, t.CotaMin / 100.0}, msg::kH0ManualInvalido},
        {{k, 0x123456, 20, 1.6, t.CotaMin / 100.0 + 1}, msg::kH0ManualInvalido},
        {{kp, 0x123456, 20, 1.6, 0}, msg::kTresParametrosSoPotencial},
        {{k, 0x123456, std::nan(""), 1.6, 0}, nullptr},
        {{k, 0x123456, 20, 1e6, 0}, nullptr},  // overflows over the stages
    };
    for (const auto& c : casos) {
        try {
            AplicarTentativa(*a, c.c);
            ADD_FAILURE() << "accepted k=" << c.c.A << " m=" << c.c.N << " h0=" << c.c.H0;
        } catch (const Error& e) {
            if (c.msg) EXPECT_EQ(std::string(e.what()), c.msg);
        }
        EXPECT_EQ(a->Trecho(k).A, t.A);
        EXPECT_EQ(a->Trecho(k).Cor, t.Cor);
    }
    AplicarTentativa(*a, {k, 0x123456, 21.5, 1.55, 0.05});
    EXPECT_EQ(a->Trecho(k).A, 21.5);
    EXPECT_EQ(a->Trecho(k).N, 1.55);
    EXPECT_EQ(a->Trecho(k).H0, 0.05);
    EXPECT_EQ(a->Trecho(k).Cor, 0x123456u);
    EXPECT_EQ(a->Trecho(k).R, t.R);
    // a polynomial row drawn again takes only the colour
    RetracarTentativa(*a, {kp, 0x00AA00, 5, 5, 5});
    EXPECT_EQ(a->Trecho(kp).Cor, 0x00AA00u);
    EXPECT_EQ(a->Trecho(kp).A, 0);

    auto cores = CoresTrechos(*a);
    AplicarTentativa(*a, {k, 0x00FFFF, 21.5, 1.55, 0.05});
    RestaurarCores(*a, cores);
    EXPECT_EQ(a->Trecho(k).Cor, 0x123456u);
    EXPECT_EQ(a->Trecho(k).A, 21.5);  // parameters stay
}

} // namespace

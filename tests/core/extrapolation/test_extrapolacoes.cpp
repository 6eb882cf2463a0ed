// The three extrapolation methods on a small section and measurement list.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "casos.h"
#include "common/error.h"
#include "db/datamodule.h"
#include "extrapolation/extrapolacoes.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::extrapolation;

namespace {

// V-section 80 m wide: left bank 800 cm, bottom 0 at 40 m, right bank 760 cm.
std::vector<db::Ponto> secao() {
    // The deepest point sits at 40 m, so the left bank reads 800 cm and the right bank 760 cm; 760
    // cm is the lower bank that caps the Stevens and Manning targets, and 761 cm is the first
    // stage they refuse.
    return {db::Ponto{1, 0, 800, 1, {}}, db::Ponto{1, 40, 0, 2, {}}, db::Ponto{1, 80, 760, 3, {}}};
}

using test::medida;

// CotaMax is the stage where logarithmic points begin, whatever top is passed for the whole curve
// set; CotaMin is fixed at 50 because these tests never read it.
fitting::TTrecho potencia(double a, double n, double h0, double cotaMax) {
    fitting::TTrecho t;
    t.Algoritmo = fitting::AlgPotencial;
    t.A = a;
    t.N = n;
    t.H0 = h0;
    t.CotaMax = cotaMax;
    t.CotaMin = 50;
    return t;
}

// Stages are in centimetres, so they are divided by 100 before CARGEO, which takes metres.
double fator(double cota) {
    auto g = CARGEO(secao(), cota / 100.0);
    return FatorConducao(g.Area, g.RaioHidraulico);
}

// The message of the error a call raises; empty when none.
std::string mensagem(const std::function<void()>& f) { return test::recusa(f).first; }

// Measurements whose discharges lie exactly on X = 2·Q + 1.
std::vector<db::Medida> medidasNaReta() {
    std::vector<db::Medida> m;
    int n = 1;
    // Each discharge is (X − 1)/2 for the factor X at its stage, so the Stevens fit must return b
    // = 2 and c = 1. The stages end at 260, the CotaMax the Stevens and Manning tests pass.
    for (double c : {80.0, 120.0, 170.0, 230.0, 260.0}) m.push_back(medida(n++, c, (fator(c) - 1) / 2));
    return m;
}

} // namespace

// Discharge is A·exp(N·ln(h/100 − H0)) at each of the 30 stages from 250 to 300. For example, step
// 50/29 ≈ 1.724 puts index 2 at 250 + 3.45, truncated to 253.
TEST(Logaritmica, ProlongaALeiDePotenciaDoTrecho) {
    auto t = potencia(12.5, 1.7, 0.35, 250);
    // Arguments: the segment, the top of the fitted curves, the target stage, the colour and the
    // segment number, which is copied into Trecho; method 1 is the logarithmic one.
    auto q = ExtrapolacaoLogaritmica(t, 250, 300, 0x0000FF, 2);
    EXPECT_EQ(q.Metodo, 1);
    EXPECT_TRUE(q.Definida);
    EXPECT_EQ(q.Cor, 0x0000FFu);
    EXPECT_EQ(q.Trecho, 2);
    EXPECT_EQ(q.PontosExtrapolados[0].Cota, 250);
    EXPECT_EQ(q.PontosExtrapolados[1].Cota, 251);
    EXPECT_EQ(q.PontosExtrapolados[2].Cota, 253);
    EXPECT_EQ(q.PontosExtrapolados[29].Cota, 300);
    for (auto& p : q.PontosExtrapolados)
        EXPECT_DOUBLE_EQ(p.Vazao, 12.5 * std::exp(1.7 * std::log(p.Cota / 100.0 - 0.35)));
    // The section's fields are left as a fresh record has them.
    EXPECT_EQ(q.AreaMolhada[5], 0);
    EXPECT_EQ(q.FatorConducao[5], 0);
    EXPECT_EQ(q.KManning, 0);
}

TEST(Logaritmica, ComecaNaCotaMaximaDoProprioTrecho) {
    // The target is checked against the whole curve set, the points start at
    // the chosen segment's own top.
    auto q = ExtrapolacaoLogaritmica(potencia(3, 2, 0, 180), 250, 300, 0);
    // The 30 stages spread from the segment's top, 180, up to the target, 300, even though the
    // check used 250.
    EXPECT_EQ(q.PontosExtrapolados[0].Cota, 180);
    EXPECT_EQ(q.PontosExtrapolados[29].Cota, 300);
}

TEST(Logaritmica, Recusas) {
    auto poli = potencia(1, 1, 0, 250);
    poli.Algoritmo = fitting::AlgPolinomial;
    // Only the power law has a logarithmic form, so a polynomial segment is refused before any
    // stage check.
    EXPECT_EQ(mensagem([&] { ExtrapolacaoLogaritmica(poli, 250, 500, 0); }),
              "Algoritmo não permite extrapolação logarítmica");
    // The target must lie strictly above the top passed in; equal stages are refused.
    EXPECT_EQ(mensagem([&] { ExtrapolacaoLogaritmica(potencia(1, 1, 0, 250), 250, 250, 0); }),
              "Cota a ser extrapolada menor que a maior cota das medições !");
    // A datum typed by hand above the segment's top: no logarithm, no NaN.
    EXPECT_EQ(mensagem([&] { ExtrapolacaoLogaritmica(potencia(1, 1, 2.6, 250), 250, 300, 0); }),
              "Não é possível fazer a extrapolação logarítmica: na cota 250 cm, cota/100 − h0 = "
              "-0.10000000000000009 não é positivo e não tem logaritmo (h0 = 2.6 m).");
}

// Stevens fits the line X = b·Q + c through the measurements' conveyance factors, then reads the
// discharge at each stage as (X − c)/b. The optional outputs receive the measurements' factors
// (fm) and the fitted line (reta).
TEST(Stevens, DescargaPelaRetaDoFatorDeConducao) {
    auto medidas = medidasNaReta();
    std::vector<double> fm;
    RetaStevens reta;
    auto q = ExtrapolacaoStevens(potencia(1, 1, 0, 260), secao(), medidas, 700, 0x00FF00, 1, &fm, &reta);
    EXPECT_EQ(q.Metodo, 2);
    EXPECT_TRUE(q.Definida);
    EXPECT_NEAR(reta.b, 2, 1e-9);
    EXPECT_NEAR(reta.c, 1, 1e-9);
    ASSERT_EQ(fm.size(), medidas.size());
    EXPECT_DOUBLE_EQ(fm[2], fator(170));
    EXPECT_EQ(q.PontosExtrapolados[0].Cota, 260);
    EXPECT_EQ(q.PontosExtrapolados[29].Cota, 700);
    // The tolerance absorbs the least-squares round-off in b and c.
    for (auto& p : q.PontosExtrapolados) EXPECT_NEAR(p.Vazao, (fator(p.Cota) - 1) / 2, 1e-6);
    const double h = q.PontosExtrapolados[10].Cota;
    // Unlike the logarithmic method, Stevens fills the conveyance factor and the wet area at every
    // extrapolated stage.
    EXPECT_DOUBLE_EQ(q.FatorConducao[10], fator(h));
    EXPECT_DOUBLE_EQ(q.AreaMolhada[10], CARGEO(secao(), h / 100.0).Area);
    EXPECT_EQ(q.KManning, 0);
}

TEST(Stevens, AreaMedidaEntraComoE) {
    auto medidas = medidasNaReta();
    // Measurement 2, at 120 cm, gets its own area; the hydraulic radius still comes from the
    // section at 1.2 m.
    medidas[1].Area = 99.0;
    std::vector<double> fm;
    ExtrapolacaoStevens(potencia(1, 1, 0, 260), secao(), medidas, 700, 0, 1, &fm);
    const auto g = CARGEO(secao(), 1.2);
    EXPECT_DOUBLE_EQ(fm[1], FatorConducao(99.0, g.RaioHidraulico));
}

TEST(Stevens, Recusas) {
    auto t = potencia(1, 1, 0, 260);
    auto medidas = medidasNaReta();
    // The lower bank is the right one, 760 cm: the bank itself is accepted.
    EXPECT_NO_THROW(ExtrapolacaoStevens(t, secao(), medidas, 760, 0));
    // One centimetre above the lower bank is already refused.
    EXPECT_EQ(mensagem([&] { ExtrapolacaoStevens(t, secao(), medidas, 761, 0); }),
              "Cota a ser extrapolada é maior que a menor margem !");
    // A target equal to CotaMax (260) is refused, the same as for the logarithmic method.
    EXPECT_EQ(mensagem([&] { ExtrapolacaoStevens(t, secao(), medidas, 260, 0); }),
              "Cota a ser extrapolada é menor que a maior cota da seleção!");
    EXPECT_EQ(mensagem([&] { ExtrapolacaoStevens(t, {}, medidas, 500, 0); }),
              "A estação não tem seção transversal: a extrapolação pelo método de Stevens precisa "
              "dos pontos da seção.");
    // One discharge repeated: no line.
    for (auto& m : medidas) m.Vazao = 40;
    // With every discharge equal, the fit has no slope to solve for, and the refusal message
    // contains "indefinida".
    EXPECT_NE(mensagem([&] { ExtrapolacaoStevens(t, secao(), medidas, 500, 0); }).find("indefinida"),
              std::string::npos);
}

TEST(Manning, DoisPassosEmVoltaDaEscolhaDeK) {
    auto medidas = medidasNaReta();
    // Preparing computes K = Q/X for each measurement, its stage range and the banks, but no
    // discharge yet. ConcluirManning then multiplies the chosen K by the conveyance factor at each
    // of the 30 stages.
    auto p = PrepararManning(potencia(1, 1, 0, 260), secao(), medidas, 700, 0xFF0000, 3);
    ASSERT_EQ(p.K.KMedicao.size(), medidas.size());
    for (size_t i = 0; i < medidas.size(); ++i)
        EXPECT_DOUBLE_EQ(p.K.KMedicao[i], medidas[i].Vazao / fator(medidas[i].Cota));
    // The stage range covers the measurements' stages, 80 to 260, not the target.
    EXPECT_EQ(p.K.CotaMin, 80);
    EXPECT_EQ(p.K.CotaMax, 260);
    EXPECT_EQ(p.MargensSecao.Menor, 760);

    auto q = ConcluirManning(p, 25);
    EXPECT_EQ(q.Metodo, 3);
    EXPECT_EQ(q.KManning, 25);
    EXPECT_EQ(q.Trecho, 3);
    for (int j = 0; j < 30; ++j) EXPECT_DOUBLE_EQ(q.PontosExtrapolados[j].Vazao, 25 * q.FatorConducao[j]);
    // K left at 0: thirty points of zero discharge, like any other extrapolation.
    auto zero = ConcluirManning(p, 0);
    for (auto& pt : zero.PontosExtrapolados) EXPECT_EQ(pt.Vazao, 0);
}

TEST(Manning, Recusas) {
    auto t = potencia(1, 1, 0, 260);
    auto medidas = medidasNaReta();
    // Manning's messages differ from Stevens's: a space before the "!" here, and a leading line on
    // the bank refusal.
    EXPECT_EQ(mensagem([&] { PrepararManning(t, secao(), medidas, 260, 0); }),
              "Cota a ser extrapolada é menor que a maior cota da seleção !");
    EXPECT_EQ(mensagem([&] { PrepararManning(t, secao(), medidas, 761, 0); }),
              "Não pode ser feita extrapolação!\nCota a ser extrapolada é maior que a menor margem !");
    // A measurement below the bottom of the section has no conveyance.
    medidas.push_back(medida(44, -10, 0.2));
    EXPECT_EQ(mensagem([&] { PrepararManning(t, secao(), medidas, 500, 0); }),
              "Não é possível extrapolar pelo método de Manning: a medição 44 (cota -10 cm) tem "
              "fator de condução nulo; a seção não tem água nessa cota.");
}

// ---- on a station analysis

TEST(NaAnalise, AcrescentaOuDeixaComoEstava) {
    test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    db::Estacao e;
    e.Codigo = 77;
    e.Descricao = "EST 77";
    // The returned station id tags every point and measurement, so IniciarAnalise finds them.
    const int64_t est = dm.insertEstacao(e);
    for (auto& p : secao()) {
        auto q = p;
        q.Estacao = double(est);
        dm.insertPonto(q);
    }
    for (auto m : medidasNaReta()) {
        m.Estacao = double(est);
        dm.insertMedida(m);
    }
    fitting::Analise a(dm);
    a.IniciarAnalise(est);
    ASSERT_EQ(a.Medidas.size(), 5u);
    ASSERT_EQ(a.PontosSecao.size(), 3u);
    // The one segment is number 1; CotaMaxAjuste 260 is the top the logarithmic check compares
    // against.
    a.Trechos.push_back(potencia(2, 1.5, 0.3, 260));
    a.CotaMaxAjuste = 260;

    // Refusals leave the analysis as it was.
    EXPECT_THROW(ExtrapolarLogaritmica(a, 2, 400, 0), Error);
    EXPECT_THROW(ExtrapolarLogaritmica(a, 1, 260, 0), Error);
    EXPECT_THROW(ExtrapolarStevens(a, 1, 761, 0), Error);
    EXPECT_THROW(PrepararManning(a, 0, 500, 0), Error);
    EXPECT_TRUE(a.Extrapolacoes.empty());
    EXPECT_FALSE(a.ExtrapolacaoFeita);

    // Each call returns the count of extrapolations after it is added: 1, 2, then 3 after
    // ConcluirManning.
    EXPECT_EQ(ExtrapolarLogaritmica(a, 1, 400, 0x10), 1);
    EXPECT_EQ(ExtrapolarStevens(a, 1, 700, 0x20), 2);
    auto preparo = PrepararManning(a, 1, 700, 0x30);
    // Preparing Manning adds nothing; only ConcluirManning appends.
    EXPECT_EQ(a.NumExtrapolacoes(), 2);
    EXPECT_EQ(ConcluirManning(a, preparo, 15), 3);
    EXPECT_TRUE(a.ExtrapolacaoFeita);
    ASSERT_EQ(a.NumExtrapolacoes(), 3);
    for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(a.Extrapolacoes[q].Metodo, q + 1);
        EXPECT_EQ(a.Extrapolacoes[q].Trecho, 1);
        EXPECT_EQ(a.Extrapolacoes[q].Cor, uint32_t(0x10 * (q + 1)));
    }
    // Stevens works on the analysis's own list: the line through it is X = 2·Q + 1.
    const auto& st = a.Extrapolacoes[1];
    // The measurements were read back from the data directory, and the Stevens result still lies
    // on X = 2·Q + 1.
    EXPECT_NEAR(st.PontosExtrapolados[29].Vazao, (st.FatorConducao[29] - 1) / 2, 1e-6);
}

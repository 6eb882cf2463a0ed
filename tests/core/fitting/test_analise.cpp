// The station analysis on a small data directory: segment conditions, the
// fitting run with its mandatory points and refusals, exclusion criteria,
// deviations, curve points and the fixed-h0 refit.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "db/datamodule.h"
#include "fitting/analise.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::fitting;

namespace {

double lei(double h) { return 10 * std::pow(h / 100 - 0.2, 1.5); }

struct AnaliseBase : ::testing::Test {
    test::TempDir dir;
    db::TDM dm;
    int64_t est = 0;
    std::vector<std::pair<std::string, std::string>> avisos;

    void SetUp() override {
        dm.open(dir.path());
        est = novaEstacao(100, "PONTE");
        // Twelve gaugings on Q = 10·(h/100 − 0.2)^1.5, slightly scattered.
        const double cotas[] = {50, 70, 90, 110, 140, 170, 200, 240, 280, 320, 360, 400};
        int n = 1;
        for (double h : cotas) {
            const double f = 1 + ((n % 3) - 1) * 0.02;
            medir(est, n, h, lei(h) * f, Date{2000 + n, 1 + n % 12, 10});
            ++n;
        }
    }

    int64_t novaEstacao(int64_t codigo, const std::string& nome) {
        db::Estacao e;
        e.Codigo = codigo;
        e.Descricao = nome;
        return dm.insertEstacao(e);
    }

    void medir(int64_t estacao, double numero, double cota, double vazao,
               std::optional<Date> data = {}, std::optional<double> area = {}) {
        db::Medida m;
        m.Estacao = double(estacao);
        m.Numero = numero;
        m.Cota = cota;
        m.Vazao = vazao;
        m.Data = data;
        m.Area = area;
        dm.insertMedida(m);
    }

    Analise nova() {
        Analise a(dm);
        a.Avisar = [this](const std::string& m, const std::string& c) { avisos.emplace_back(m, c); };
        return a;
    }

    int contarObrigatorios(int64_t estacao) {
        auto st = dm.db().prepare("select count(*) from medida where estacao = ? and ponto_obrigatorio <> 0");
        st.bind(1, estacao);
        st.step();
        return int(st.getInt(0));
    }

    static PedidoTrecho pedido(int algoritmo, int parm, std::vector<LimiteTrecho> limites = {},
                               std::vector<PontoObrigatorio> obr = {}) {
        PedidoTrecho p;
        p.Algoritmo = algoritmo;
        p.Parm = parm;
        p.Cor = 255;
        p.Limites = std::move(limites);
        p.PontosObrigatorios = std::move(obr);
        return p;
    }
};

std::vector<double> numeros(const std::vector<db::Medida>& v) {
    std::vector<double> out;
    for (auto& m : v) out.push_back(m.Numero);
    return out;
}

} // namespace

TEST(Condicao, TextoDosLimites) {
    // Stage from 100 to 300 cm, segment 2 of station 5.
    const auto c = MontarCriterios({FragmentoCotaInicio(100), FragmentoCotaFim(300)}, 5, 2);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0],
              "((cota >= 100 and ponto_obrigatorio = 0)\r\n and \r\n(cota <= 300 and ponto_obrigatorio = 0)\r\n)"
              " or ( estacao = 5 and ponto_obrigatorio = 2\r\n)");
    // No bound: every real measurement of the station.
    EXPECT_EQ(MontarCriterios({}, 5, 1)[0],
              "( estacao = 5 and ponto_obrigatorio = 0\r\n) or ( estacao = 5 and ponto_obrigatorio = 1\r\n)");
    // Dates typed day first are written month first; numbers in shortest form.
    EXPECT_EQ(FragmentoPeriodoInicio("25/12/1999"), "data >= '12/25/1999' and ponto_obrigatorio = 0");
    EXPECT_EQ(FragmentoPeriodoFim("05/01/2001"), "data <= '01/05/2001' and ponto_obrigatorio = 0");
    EXPECT_EQ(FragmentoVazaoInicio(12.5), "vazao >= 12.5 and ponto_obrigatorio = 0");
    EXPECT_EQ(TextoPontoObrigatorio({150, 30.5, 3}), "0000150.000000030.50003");
    auto p = LerTextoPontoObrigatorio("0000150.000000030.50003");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Cota, 150);
    EXPECT_EQ(p->Vazao, 30.5);
    EXPECT_EQ(p->Peso, 3);
    EXPECT_EQ(ValidarPontoObrigatorio({150, 30, 1}), "Peso do ponto deve ser maior que 1!");
}

TEST_F(AnaliseBase, TrechoPorLimitesDeCotaEData) {
    Analise a = nova();
    a.IniciarAnalise(est);
    const auto r = a.AdicionarTrecho(pedido(
        AlgPotencial, 0,
        {{FragmentoCotaInicio(90), "iniciando na cota 90"}, {FragmentoCotaFim(280), "até a cota 280"}}));
    ASSERT_TRUE(r.Adicionado);
    EXPECT_EQ(r.Validade, (std::vector<std::string>{"iniciando na cota 90", "até a cota 280"}));
    const TTrecho& t = a.Trecho(1);
    EXPECT_EQ(numeros(t.Pontos), (std::vector<double>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(t.CotaMin, 90);
    EXPECT_EQ(t.CotaMax, 280);
    EXPECT_EQ(t.CotaInic, 90);
    EXPECT_EQ(a.CotaMinAjuste, 90);
    EXPECT_EQ(a.CotaMaxAjuste, 280);
    EXPECT_TRUE(a.AjusteFeito);
    EXPECT_NEAR(t.H0, 0.2, 0.1);
    EXPECT_GT(t.R, 0.99);

    // A period bound (dates day first, stored ISO): gaugings of 2003 to 2006.
    const auto r2 = a.AdicionarTrecho(pedido(
        AlgPolinomial, 1,
        {{FragmentoPeriodoInicio("01/01/2003"), "a partir de 01/01/2003"},
         {FragmentoPeriodoFim("31/12/2006"), "até  31/12/2006"}}));
    ASSERT_TRUE(r2.Adicionado);
    EXPECT_EQ(numeros(a.Trecho(2).Pontos), (std::vector<double>{3, 4, 5, 6}));
    EXPECT_EQ(a.NumTrechos(), 2);
}

TEST_F(AnaliseBase, TrechosPorCotasEPorPeriodo) {
    // The stage-interval and period segments of the legacy dialogs.
    Analise a = nova();
    a.IniciarAnalise(est);
    const int k1 = a.CriarTrechoPorCotas(255, 90, 200);
    const int k2 = a.CriarTrechoPorPeriodo("01/01/2003", "31/12/2005", 8388608);
    EXPECT_EQ(numeros(a.Trecho(k1).Pontos), (std::vector<double>{3, 4, 5, 6, 7}));
    EXPECT_EQ(a.Trecho(k1).Tipo, TrechoPorCotas);
    EXPECT_EQ(a.Trecho(k1).CotaMax, 200);
    EXPECT_EQ(numeros(a.Trecho(k2).Pontos), (std::vector<double>{3, 4, 5}));
    for (int k : {k1, k2}) {
        a.Trecho(k).Algoritmo = AlgPolinomial;
        a.Trecho(k).Grau = 1;
        a.AjustarTrecho(k);
        a.TracarPontosTrecho(k);
    }
    // Gauging 4 (110 cm, 2004) lies in both.
    EXPECT_EQ(a.AtualizaDesvios(3).size(), 2u);
    EXPECT_EQ(a.AtualizaDesvios(6).size(), 1u);
    EXPECT_THROW(a.CriarTrechoPorPeriodo("31/02/2003", "01/01/2004", 0), Error);
}

TEST_F(AnaliseBase, PesoTresIgualATresMedicoes) {
    // Station B holds the same gaugings plus three real ones at the point.
    const int64_t b = novaEstacao(200, "COPIA");
    for (auto& m : dm.qu_medida1(est)) medir(b, m.Numero, m.Cota, m.Vazao);
    for (int i = 0; i < 3; ++i) medir(b, 10000 + i, 150, 23.0);

    Analise a = nova();
    a.IniciarAnalise(est);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0, {}, {{150, 23.0, 3}})).Adicionado);
    EXPECT_EQ(contarObrigatorios(est), 3);
    EXPECT_EQ(a.Trecho(1).NumPontos(), 15);

    Analise c = nova();
    c.IniciarAnalise(b);
    ASSERT_TRUE(c.AdicionarTrecho(pedido(AlgPotencial, 0)).Adicionado);
    EXPECT_EQ(a.Trecho(1).H0, c.Trecho(1).H0);
    EXPECT_EQ(a.Trecho(1).A, c.Trecho(1).A);
    EXPECT_EQ(a.Trecho(1).N, c.Trecho(1).N);
    EXPECT_EQ(a.Trecho(1).R, c.Trecho(1).R);

    // The same for the polynomial.
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPolinomial, 3, {}, {{150, 23.0, 3}})).Adicionado);
    ASSERT_TRUE(c.AdicionarTrecho(pedido(AlgPolinomial, 3)).Adicionado);
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(a.Trecho(2).ParmPoli[j], c.Trecho(2).ParmPoli[j]) << j;
    // The mandatory rows belong to their own segment only.
    EXPECT_EQ(a.Trecho(2).NumPontos(), 15);
    // A restart removes them.
    a.IniciarAnalise(est);
    EXPECT_EQ(contarObrigatorios(est), 0);
    EXPECT_EQ(a.NumTrechos(), 0);
}

TEST_F(AnaliseBase, NumerosDosPontosObrigatoriosNaoColidem) {
    // The station already uses the numbers 10000 and 10001.
    medir(est, 10000, 410, lei(410));
    medir(est, 10001, 420, lei(420));
    Analise a = nova();
    a.IniciarAnalise(est);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0, {}, {{150, 23, 2}, {300, 60, 2}})).Adicionado);
    auto st = dm.db().prepare("select numero from medida where estacao = ? and ponto_obrigatorio = 1 order by numero");
    st.bind(1, est);
    std::vector<double> nums;
    while (st.step()) nums.push_back(st.getDouble(0));
    EXPECT_EQ(nums, (std::vector<double>{10002, 10003, 10004, 10005}));

    // Without such numbers the rows start at 10000.
    const int64_t b = novaEstacao(300, "OUTRA");
    for (double h : {60.0, 120.0, 240.0}) medir(b, h, h, lei(h));
    a.IniciarAnalise(b);
    EXPECT_EQ(contarObrigatorios(est), 0);  // the former station's rows went too
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0, {}, {{150, 23, 2}})).Adicionado);
    auto st2 = dm.db().prepare("select min(numero) from medida where estacao = ? and ponto_obrigatorio = 1");
    st2.bind(1, b);
    st2.step();
    EXPECT_EQ(st2.getDouble(0), 10000);
}

TEST_F(AnaliseBase, TrechoComMenosDe2PontosDescartadoSozinho) {
    Analise a = nova();
    a.IniciarAnalise(est);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0)).Adicionado);
    const auto antes = a.Trecho(1);

    // One gauging: dropped without a message of the run, segment 1 stays.
    auto r = a.AdicionarTrecho(pedido(AlgPotencial, 0, {{FragmentoCotaInicio(400), "x"}}));
    EXPECT_FALSE(r.Adicionado);
    EXPECT_EQ(a.NumTrechos(), 1);
    EXPECT_EQ(a.Trecho(1).H0, antes.H0);

    // No gauging at all: both warnings, then dropped.
    avisos.clear();
    r = a.AdicionarTrecho(pedido(AlgPotencial, 0, {{FragmentoCotaInicio(5000), "x"}}));
    EXPECT_FALSE(r.Adicionado);
    ASSERT_EQ(avisos.size(), 2u);
    EXPECT_EQ(avisos[0].first, "Há trecho indefinido!");
    EXPECT_EQ(avisos[1].first, "Não é possível calcular parâmetros: trecho indefinido!");
    EXPECT_EQ(avisos[1].second, "Atenção");

    // Mandatory rows left out by an exclusion criterion on the numbers: the
    // segment has no point and its rows go with it.
    a.CriteriosExclusao = {{ExclMedicoes, "9000", "20000"}};
    r = a.AdicionarTrecho(pedido(AlgPotencial, 0, {{FragmentoCotaInicio(5000), "x"}}, {{500, 90, 2}}));
    EXPECT_FALSE(r.Adicionado);
    EXPECT_EQ(contarObrigatorios(est), 0);
    EXPECT_EQ(a.NumTrechos(), 1);
    EXPECT_TRUE(a.AjusteFeito);
    // The next segment gets number 2.
    a.CriteriosExclusao.clear();
    r = a.AdicionarTrecho(pedido(AlgPolinomial, 2));
    EXPECT_TRUE(r.Adicionado);
    EXPECT_EQ(r.Trecho, 2);
}

TEST_F(AnaliseBase, FalhaNoAjusteDeixaTudoComoEstava) {
    medir(est, 13, 300, 0);  // a gauging with no discharge
    Analise a = nova();
    a.IniciarAnalise(est);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0, {{FragmentoCotaFim(250), "até a cota 250"}})).Adicionado);
    const auto desvios = a.DesviosTexto;
    const double cmax = a.CotaMaxAjuste;

    // Only gauging 13 (Q = 0, out of the fit) and a mandatory point at one
    // stage: the power law's exponent is undefined.
    const std::vector<LimiteTrecho> so300 = {{FragmentoCotaInicio(300), "x"}, {FragmentoCotaFim(300), "x"}};
    try {
        a.AdicionarTrecho(pedido(AlgPotencial, 0, so300, {{150, 23, 2}}));
        FAIL() << "esperava recusa";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("mesma cota"), std::string::npos) << e.what();
    }
    EXPECT_EQ(a.NumTrechos(), 1);
    EXPECT_EQ(a.DesviosTexto, desvios);
    EXPECT_EQ(a.CotaMaxAjuste, cmax);
    EXPECT_EQ(contarObrigatorios(est), 0);

    // The same three rows at two stages cannot determine a parabola: refused too.
    try {
        a.AdicionarTrecho(pedido(AlgPolinomial, 2, so300, {{150, 23, 2}}));
        FAIL() << "esperava recusa";
    } catch (const PolinomioSingular& e) {
        EXPECT_NE(std::string(e.what()).find("singular"), std::string::npos) << e.what();
    }
    EXPECT_EQ(a.NumTrechos(), 1);
    EXPECT_EQ(a.DesviosTexto, desvios);
    EXPECT_EQ(contarObrigatorios(est), 0);

    // Too few points for the degree.
    try {
        a.AdicionarTrecho(pedido(AlgPolinomial, 8, {{FragmentoCotaFim(250), "x"}}));
        FAIL() << "esperava recusa";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "CalcPolyFit: not enough data points");
    }
    EXPECT_EQ(a.NumTrechos(), 1);

    // A condition that tries to write never runs.
    EXPECT_THROW(a.CriarTrechoPorCriterios({"1); delete from medida; --"}, 0, 1, 0, est, 2), Error);
    EXPECT_EQ(dm.qu_medida1(est).size(), 13u);
    EXPECT_EQ(a.NumTrechos(), 1);
}

TEST_F(AnaliseBase, CriteriosDeExclusao) {
    medir(est, 20, 150, lei(150), {}, 42.0);  // the only gauging with an area
    Analise a = nova();
    a.IniciarAnalise(est);
    a.CriteriosExclusao = {{ExclCota, "90", "140"}, {ExclPeriodo, "01/01/2010", "31/12/2012"}};
    const auto q = a.FormatQuery();
    EXPECT_EQ(q.Linhas, (std::vector<std::string>{"and (medida.cota<:c11 or medida.cota>:c21)",
                                                  "and (medida.data<:d12 or medida.data>:d22)"}));
    a.AplicarExclusao();
    // Stages 90 and 140 are left out with 110 between them; 2010–2012 too,
    // and so is gauging 20, which has no date.
    EXPECT_EQ(numeros(a.Medidas), (std::vector<double>{1, 2, 6, 7, 8, 9}));
    EXPECT_EQ(a.DesviosTexto.size(), 6u);
    EXPECT_EQ(a.CotaMinEstacao, 50);

    // After removing the first criterion the period one still filters.
    a.CriteriosExclusao.erase(a.CriteriosExclusao.begin());
    a.AplicarExclusao();
    EXPECT_EQ(numeros(a.Medidas), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // An area criterion leaves out every gauging without area.
    a.CriteriosExclusao = {{ExclArea, "0", "1"}};
    a.AplicarExclusao();
    EXPECT_EQ(numeros(a.Medidas), (std::vector<double>{20}));

    // Segments honour the criteria too, but the stage of the smallest discharge does not.
    a.CriteriosExclusao = {{ExclCota, "0", "60"}};
    a.AplicarExclusao();
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPolinomial, 1)).Adicionado);
    EXPECT_EQ(a.Trecho(1).CotaMin, 70);
    EXPECT_EQ(a.Trecho(1).CotaInic, 50);

    // A restart asked for rebuilds the list without the criteria; they stay defined.
    a.RefazerConsulta = true;
    a.IniciarAnalise(est);
    EXPECT_EQ(a.Medidas.size(), 13u);
    EXPECT_EQ(a.CriteriosExclusao.size(), 1u);

    a.CriteriosExclusao = {{ExclPeriodo, "32/01/2000", "01/02/2000"}};
    EXPECT_EQ(ValidarCriterioExclusao(a.CriteriosExclusao[0]), "Data inválida!");
    EXPECT_THROW(a.AplicarExclusao(), Error);
}

TEST_F(AnaliseBase, DesviosECurva) {
    Analise a = nova();
    a.IniciarAnalise(est);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0, {{FragmentoCotaFim(200), "x"}})).Adicionado);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPolinomial, 2, {{FragmentoCotaInicio(140), "x"}})).Adicionado);

    // Deviation texts of the segments' gaugings, by list position.
    const TTrecho& t1 = a.Trecho(1);
    const double d = (VazaoCalculada(t1, 50) - a.Medidas[0].Vazao) / a.Medidas[0].Vazao * 100;
    EXPECT_EQ(a.DesviosTexto[0], Analise::TextoDesvio(d));
    for (const auto& s : a.DesviosTexto) EXPECT_NE(s, "---");

    // Gauging 6 (170 cm) lies in both segments: two rows, in segment order.
    const auto l = a.AtualizaDesvios(5);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].Trecho, 1);
    EXPECT_EQ(l[1].Trecho, 2);
    EXPECT_EQ(l[1].Calculada, VazaoCalculada(a.Trecho(2), 170));
    // Gauging 1 (50 cm) only in the first.
    EXPECT_EQ(a.AtualizaDesvios(0).size(), 1u);

    EXPECT_EQ(Analise::TextoDesvio(-5), "-5.00%");
    TTrecho fixo;
    fixo.Algoritmo = AlgPolinomial;
    fixo.Grau = 0;
    fixo.ParmPoli[0] = 9.5;
    EXPECT_EQ(Analise::TextoDesvio((VazaoCalculada(fixo, 120) - 10) / 10 * 100), "-5.00%");

    // The curve: 102 points from CotaMin to 1 % of the range above CotaMax.
    const auto c2 = a.PontosCurva(2);
    ASSERT_EQ(c2.size(), 102u);
    EXPECT_EQ(c2.front().Cota, 140);
    EXPECT_DOUBLE_EQ(c2.back().Cota, 400 + 2.6);
    const auto c1 = a.PontosCurva(1);
    ASSERT_EQ(c1.size(), 102u);
    EXPECT_DOUBLE_EQ(c1.front().Cota, 50);
    EXPECT_NEAR(c1[50].Cota, 125, 1e-9);
    EXPECT_EQ(c1[50].Vazao, VazaoCalculadaOpcional(t1, c1[50].Cota).value());

    // A power law outside its domain is refused with the stage in the message.
    TTrecho p;
    p.Algoritmo = AlgPotencial;
    p.H0 = 0.5;
    p.A = 1;
    p.N = 1;
    EXPECT_FALSE(VazaoCalculadaOpcional(p, 50));
    EXPECT_THROW(VazaoCalculada(p, 40), Error);
    EXPECT_DOUBLE_EQ(VazaoCalculada(p, 150), 1.0);
    EXPECT_EQ(CorHtml(0x0080FF), "#FF8000");
}

TEST(Curva, EstagiosDe100a300) {
    // A polynomial segment from 100 to 300 cm draws at 100, 102, … 302.
    test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    db::Estacao e;
    e.Codigo = 1;
    const int64_t est = dm.insertEstacao(e);
    for (double h : {100.0, 180.0, 300.0}) {
        db::Medida m;
        m.Estacao = double(est);
        m.Numero = h;
        m.Cota = h;
        m.Vazao = h / 10;
        dm.insertMedida(m);
    }
    Analise a(dm);
    a.IniciarAnalise(est);
    PedidoTrecho p;
    p.Algoritmo = AlgPolinomial;
    p.Parm = 1;
    ASSERT_TRUE(a.AdicionarTrecho(p).Adicionado);
    const auto c = a.PontosCurva(1);
    ASSERT_EQ(c.size(), 102u);
    for (size_t i = 0; i < c.size(); ++i) EXPECT_DOUBLE_EQ(c[i].Cota, 100 + 2.0 * i);
    EXPECT_NEAR(c.back().Vazao, 30.2, 1e-9);
}

TEST_F(AnaliseBase, AjusteComH0Fixo) {
    Analise a = nova();
    a.IniciarAnalise(est);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0)).Adicionado);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPolinomial, 2)).Adicionado);
    const double r = a.Trecho(1).R;
    a.Trecho(1).H0 = 0.2;
    a.CalcularAjusteFixo();
    EXPECT_NEAR(a.Trecho(1).N, 1.5, 0.05);
    EXPECT_NEAR(a.Trecho(1).A, 10, 0.5);
    EXPECT_EQ(a.Trecho(1).R, r);
    EXPECT_EQ(a.Trecho(2).A, 0);

    // h0 at the lowest stage: the manual input refuses it, and so does the
    // refit, naming the segment and gauging; nothing changes.
    EXPECT_EQ(ValidarH0Manual(a.Trecho(1), 0.5), msg::kH0ManualInvalido);
    EXPECT_EQ(ValidarH0Manual(a.Trecho(1), 0.49), "");
    const double A = a.Trecho(1).A;
    a.Trecho(1).H0 = 0.5;
    try {
        a.CalcularAjusteFixo();
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Trecho 1"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("medição 1"), std::string::npos) << e.what();
    }
    EXPECT_EQ(a.Trecho(1).A, A);
}

TEST_F(AnaliseBase, SegundaEstacaoComecaLimpa) {
    Analise a = nova();
    a.IniciarAnalise(est);
    ASSERT_TRUE(a.AdicionarTrecho(pedido(AlgPotencial, 0, {}, {{150, 23, 2}})).Adicionado);
    a.Extrapolacoes.push_back(tExtrapolacao{});
    a.Extrapolacoes.back().Definida = true;
    const int64_t b = novaEstacao(400, "VAZIA");
    a.IniciarAnalise(b);
    EXPECT_EQ(a.NumTrechos(), 0);
    EXPECT_EQ(a.NumExtrapolacoes(), 0);
    EXPECT_TRUE(a.Medidas.empty());
    EXPECT_TRUE(a.DesviosTexto.empty());
    EXPECT_EQ(a.CotaMaxAjuste, -10000);
    EXPECT_EQ(a.CotaMinAjuste, 10000);
    EXPECT_FALSE(a.AjusteFeito);
    EXPECT_EQ(contarObrigatorios(est), 0);
    EXPECT_TRUE(a.AtualizaDesvios(0).empty());
}

TEST_F(AnaliseBase, VazaoNulaNaoImpedeOAjuste) {
    // A gauging with Q = 0: the power law leaves it out and says so, the
    // polynomial keeps it; its deviation reads "indefinido" in both.
    medir(est, 13, 300, 0);
    Analise a = nova();
    a.IniciarAnalise(est);
    const size_t pos = a.Medidas.size() - 1;
    ASSERT_EQ(a.Medidas[pos].Numero, 13);
    const auto r = a.AdicionarTrecho(pedido(AlgPotencial, 0));
    ASSERT_TRUE(r.Adicionado);
    bool nota = false;
    for (const auto& x : r.Avisos)
        nota |= x.Codigo == aviso::kVazaoNulaFora && x.Texto == "medições com vazão nula fora do ajuste: 13";
    EXPECT_TRUE(nota);
    EXPECT_EQ(a.DesviosTexto[pos], kDesvioIndefinido);
    EXPECT_EQ(a.Diagnostico(1).N, 12);
    EXPECT_EQ(a.Diagnostico(1).ForaDoAjuste.size(), 1u);
    EXPECT_NE(a.DesviosTexto[0], kDesvioIndefinido);

    const auto p = a.AdicionarTrecho(pedido(AlgPolinomial, 2));
    ASSERT_TRUE(p.Adicionado);
    EXPECT_EQ(a.Diagnostico(2).N, 13);
    EXPECT_TRUE(a.Diagnostico(2).TemAviso(aviso::kVazaoNulaIndefinida));
    const auto linhas = a.AtualizaDesvios(pos);
    ASSERT_EQ(linhas.size(), 2u);
    for (const auto& l : linhas) EXPECT_EQ(l.Texto, kDesvioIndefinido);
    // Each line carries its segment's warnings.
    ASSERT_FALSE(linhas[0].Avisos.empty());
    EXPECT_EQ(linhas[0].Avisos.back(), "Atenção: medições com vazão nula fora do ajuste: 13");
    EXPECT_EQ(a.DesviosTexto[pos], kDesvioIndefinido);
}

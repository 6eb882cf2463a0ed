// The station data summary's entries and page contents: validity lines,
// segment deviations, extrapolation entries, parameters tree nodes and the
// mandatory points read from the table.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "curves/resumo.h"
#include "db/datamodule.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::curves;

namespace {

// Builds a gauging with its number, stage in cm and discharge. The date is parsed from ISO text
// only when one is given, so without it Data stays unset and prints as an empty text, as point 3
// shows below.
db::Medida medida(double numero, double cota, double vazao, const char* data = nullptr) {
    db::Medida m;
    m.Numero = numero;
    m.Cota = cota;
    m.Vazao = vazao;
    if (data) m.Data = Date::fromIso(data);
    return m;
}

// Power-law segment with k = 20, h0 = 0.3 m and exponent 1.6. NoCurva prints its colour 0x0000FF
// as #FF0000, so the low byte is red.
fitting::TTrecho potencial() {
    fitting::TTrecho t;
    t.Algoritmo = fitting::AlgPotencial;
    t.A = 20;
    t.H0 = 0.3;
    t.N = 1.6;
    t.R = 0.99876;
    t.Cor = 0x0000FF;  // red
    t.CotaMin = 80;
    t.CotaMax = 470;
    t.VazaoMin = 2.5;
    t.VazaoMax = 180.25;
    return t;
}

// Degree-2 polynomial with coefficients in ascending order, applied to the stage in cm. 0xFF0000
// prints as #0000FF.
fitting::TTrecho polinomio() {
    fitting::TTrecho t;
    t.Algoritmo = fitting::AlgPolinomial;
    t.Grau = 2;
    t.ParmPoli[0] = -1.5;
    t.ParmPoli[1] = 0.02;
    t.ParmPoli[2] = 0.0001;
    t.Cor = 0xFF0000;  // blue
    return t;
}

} // namespace

TEST(ValidityLines, DefaultCutAndOverflow) {
    // An empty filter list yields the single default line.
    EXPECT_EQ(LinhasValidade({}), std::vector<std::string>{"Todas as medições da estação"});

    // 60 characters, not bytes: the accented letters of a period count once
    std::string longa = "Período de 01/01/1990 até 31/12/1999 · cotas de 100 a 500 cm e mais";
    // The first line is cut to 60 characters counted as letters, not bytes, which drops the
    // trailing " e mais".
    auto v = LinhasValidade({longa, "Cota >= 150"});
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0], "Período de 01/01/1990 até 31/12/1999 · cotas de 100 a 500 cm");
    EXPECT_EQ(v[1], "Cota >= 150");
    // Two of three é are kept: 4 of 6 bytes.
    EXPECT_EQ(CortarTexto("ééé", 2), "éé");

    // 21 lines is the most kept. With 23, the first 20 stay and the 21st counts the 3 left out.
    std::vector<std::string> muitas;
    for (int i = 1; i <= 21; ++i) muitas.push_back("linha " + std::to_string(i));
    EXPECT_EQ(LinhasValidade(muitas), muitas);  // 21 fit
    muitas.push_back("linha 22");
    muitas.push_back("linha 23");
    v = LinhasValidade(muitas);
    ASSERT_EQ(v.size(), 21u);
    EXPECT_EQ(v[19], "linha 20");
    EXPECT_EQ(v[20], "... e mais 3 linhas");
}

TEST(SegmentDeviations, PowerLawDividesTheStagePolynomialDoesNot) {
    auto t = potencial();
    t.Pontos = {medida(1, 130, 20.0, "2001-03-15"), medida(2, 400, 100.0), medida(3, 25, 1.0),
                medida(4, 200, 0.0)};
    // One entry per gauging, in input order. The stage is divided by 100 before the power law: 130
    // cm gives 20·1^1.6 = 20, a deviation of 0.
    auto d = DesviosTrecho(t);
    ASSERT_EQ(d.size(), 4u);
    // 20·(1.30 − 0.3)^1.6 = 20
    ASSERT_TRUE(d[0].VazaoC);
    EXPECT_NEAR(*d[0].VazaoC, 20.0, 1e-12);
    EXPECT_NEAR(*d[0].Desvio, 0.0, 1e-12);
    // 400 cm is 4.0 − 0.3 = 3.7 m above h0. The deviation is (calculated − observed) / observed ·
    // 100.
    const double q400 = 20 * std::pow(3.7, 1.6);
    EXPECT_NEAR(*d[1].Desvio, (q400 - 100) / 100 * 100, 1e-9);
    // below h0 (0.25 m < 0.3 m): no curve there, no deviation
    EXPECT_FALSE(d[2].VazaoC);
    EXPECT_FALSE(d[2].Desvio);
    // a zero discharge has no percentage
    EXPECT_TRUE(d[3].VazaoC);
    EXPECT_FALSE(d[3].Desvio);

    // The columns are number, date, stage, observed, calculated and deviation, at two decimals. A
    // missing value prints "---" and a missing date prints empty. The second argument picks the
    // decimal separator.
    EXPECT_EQ(TextosDesvio(d[0]),
              (std::vector<std::string>{"1", "15/03/2001", "130.00", "20.00", "20.00", "0.00%"}));
    EXPECT_EQ(TextosDesvio(d[2], ','),
              (std::vector<std::string>{"3", "", "25,00", "1,00", "---", "---"}));

    auto p = polinomio();
    p.Pontos = {medida(7, 100, 2.0)};
    // The polynomial takes centimetres directly. 1.5 against an observed 2.0 gives (1.5 − 2) / 2 =
    // −25%.
    auto dp = DesviosTrecho(p);
    // −1.5 + 0.02·100 + 0.0001·100² = 1.5 (stage in centimetres)
    EXPECT_NEAR(*dp[0].VazaoC, 1.5, 1e-12);
    EXPECT_EQ(TextosDesvio(dp[0])[5], "-25.00%");
    // A negative degree marks a failed fit, so no calculated discharge is given.
    p.Grau = -1;  // failed fit: nothing to compare with
    EXPECT_FALSE(DesviosTrecho(p)[0].VazaoC);
}

TEST(SummaryEntries, CurvesAndExtrapolationsInOrder) {
    ResumoEstacao r;
    auto t1 = potencial();
    auto t2 = polinomio();
    // AdicionarCurva returns the new entry. The second argument is the segment number. NumValidade
    // counts the lines from LinhasValidade, and an empty list gives the one default line.
    const auto& e1 = r.AdicionarCurva(t1, 1, {});
    EXPECT_EQ(e1.Caption, "Potencial");
    EXPECT_EQ(e1.Tipo, EntradaCurva);
    EXPECT_EQ(e1.NumValidade, 1);
    EXPECT_EQ(e1.Validade[0], "Todas as medições da estação");
    r.AdicionarCurva(t2, 2, {"Cota >= 150", "Cota <= 400"});
    EXPECT_EQ(r.Ultima().Caption, "Polinomial, grau 2");
    EXPECT_EQ(r.Ultima().NumValidade, 2);

    fitting::tExtrapolacao x;
    x.Metodo = fitting::ExtrapManning;
    x.Cor = 0x00FF00;
    // Pairs are {discharge, stage}. The stages rise 10 cm per point from 470.
    for (int i = 0; i < fitting::kPontosExtrapolacao; ++i)
        x.PontosExtrapolados[static_cast<size_t>(i)] = {10.0 * i, 470.0 + 10 * i};
    // Without an explicit stage, the last point's stage is used: 470 + 10·29 = 760.
    const auto& ex = r.AdicionarExtrapolacao(x, 1, 1);
    EXPECT_EQ(ex.Caption, "Manning");
    EXPECT_EQ(ex.Numero, 1);
    EXPECT_EQ(ex.IndiceExtrapolacao, 1);
    EXPECT_EQ(ex.CotaExtrapolada, 760.0);  // the last point's stage
    x.Metodo = fitting::ExtrapLogaritmica;
    // A stage passed explicitly replaces the last point's stage.
    EXPECT_EQ(r.AdicionarExtrapolacao(x, 2, 2, 765.5).CotaExtrapolada, 765.5);
    EXPECT_EQ(r.Ultima().Caption, "Logarítmo");

    ASSERT_EQ(r.Curvas().size(), 2u);
    ASSERT_EQ(r.Extrapolacoes().size(), 2u);
    EXPECT_EQ(r.Curvas()[1]->Numero, 2);
    EXPECT_EQ(r.Extrapolacoes()[1]->IndiceExtrapolacao, 2);

    // a segment without a curve entry: refused, nothing added
    try {
        // Segment 3 has no curve entry, so the extrapolation is refused. The count of 4 entries (2
        // curves, 2 extrapolations) shows nothing was added.
        r.AdicionarExtrapolacao(x, 3, 3);
        FAIL() << "expected a refusal";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Problema ao gerar dados de extrapolação");
        EXPECT_EQ(e.caption(), "Erro");
    }
    EXPECT_EQ(r.Entradas().size(), 4u);
    r.Limpar();
    EXPECT_FALSE(r.TemCurva(1));
}

TEST(SummaryPages, CoefficientsAndExtrapolatedPoints) {
    // Each line is the coefficient index, two spaces and the shortest text of the value, using the
    // chosen separator.
    EXPECT_EQ(LinhasCoeficientes(polinomio(), ','),
              (std::vector<std::string>{"0  -1,5", "1  0,02", "2  0,0001"}));
    fitting::tExtrapolacao x;
    x.PontosExtrapolados[0] = {123.456, 470};
    x.AreaMolhada[0] = 88.125;
    x.FatorConducao[0] = 101.5;
    // The table always has 30 rows of stage, discharge, wetted area and conveyance at two
    // decimals. Rows never set print zeros.
    auto tab = TabelaExtrapolacao(x);
    ASSERT_EQ(tab.size(), 30u);
    EXPECT_EQ(tab[0], (std::vector<std::string>{"470.00", "123.46", "88.13", "101.50"}));
    EXPECT_EQ(tab[29], (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
}

TEST(ParametersTree, PowerLawAndPolynomialNodes) {
    // Children are parameters, validity and range, and a fourth for mandatory points only when at
    // least one is given. The node text is the "curva1" link in the segment colour.
    auto n = NoCurva(potencial(), 1, {"Cota >= 80"}, {});
    EXPECT_EQ(n.Texto, "<U><A href=\"curva1\"><FONT color=\"#FF0000\">Potencial</FONT></A></U>");
    EXPECT_EQ(n.Tipo, 20);
    ASSERT_EQ(n.Filhos.size(), 3u);  // parameters, validity, range; no mandatory points
    const auto& parm = n.Filhos[0];
    ASSERT_EQ(parm.Filhos.size(), 4u);
    EXPECT_EQ(parm.Filhos[0].Texto, Link("parmExpK", "#FF0000", "k  20.000000"));
    EXPECT_EQ(parm.Filhos[2].Texto, Link("parmExpH0", "#FF0000", "h0 0.30"));
    EXPECT_EQ(parm.Filhos[3].Texto, Link("parmExpH0", "#FF0000", "R  0.99876"));
    // Validity lines get Tipo −21. The range children get −21 minus the number of validity lines,
    // here −22.
    EXPECT_EQ(n.Filhos[1].Filhos[0].Tipo, -21);
    EXPECT_EQ(n.Filhos[2].Filhos[3].Texto, Link("parmExpK", "#FF0000", "vazão máx 180.25"));
    EXPECT_EQ(n.Filhos[2].Filhos[0].Tipo, -22);  // −21 − one validity line

    // Mandatory points are {stage, discharge, weight}. A polynomial gets one parameter child per
    // coefficient, each valued with 9 decimals.
    auto p = NoCurva(polinomio(), 2, {}, {{500, 61.5, 3}, {520, 70, 1}});
    EXPECT_EQ(p.Filhos[0].Filhos.size(), 3u);
    EXPECT_EQ(p.Filhos[0].Filhos[1].Tipo, 22);
    EXPECT_EQ(p.Filhos[0].Filhos[1].Valor, "0.020000000");
    EXPECT_EQ(p.Filhos[1].Filhos[0].Texto,
              Link("parmExpK", "#0000FF", "Todas as medições da estação"));
    ASSERT_EQ(p.Filhos.size(), 4u);
    EXPECT_EQ(p.Filhos[3].Filhos[0].Texto,
              Link("ponto_obr1", "#0000FF", "cota 500, vazão 61.50, peso 3"));
    // the all-zero first row of an empty group is not a mandatory point
    EXPECT_EQ(NoCurva(polinomio(), 2, {}, {{0, 0, 1}}).Filhos.size(), 3u);
}

TEST(ParametersTree, MandatoryPointsGroupedByStageAndDischarge) {
    test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    db::Estacao e;
    e.Codigo = 123;
    e.Descricao = "X";
    const int64_t id = dm.insertEstacao(e);
    // Each row belongs to the new station and stores the segment number in Ponto_obrigatorio.
    auto linha = [&](double numero, double cota, double vazao, double segmento) {
        auto m = medida(numero, cota, vazao);
        m.Estacao = static_cast<double>(id);
        m.Ponto_obrigatorio = segmento;
        dm.insertMedida(m);
    };
    linha(1, 100, 5, 0);
    linha(10000, 500, 61.5, 2);
    linha(10001, 500, 61.5, 2);
    linha(10002, 500, 61.5, 2);
    linha(10003, 520, 70, 2);
    linha(10004, 300, 30, 1);
    // Only rows marked for segment 2 are read. The three identical 500/61.5 rows merge into one
    // point of weight 3, and the rows of segments 0 and 1 are left out.
    auto v = LerPontosObrigatorios(dm.db(), 2, id);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].Cota, 500);
    EXPECT_EQ(v[0].Peso, 3);
    EXPECT_EQ(v[1].Vazao, 70);
    EXPECT_EQ(v[1].Peso, 1);
    EXPECT_TRUE(LerPontosObrigatorios(dm.db(), 3, id).empty());
}

// The rating table of a curve set: rows from the chosen segments, limits at
// the crossing or the middle of an overlap, gaps left "sem curva", the grid and
// its rounding, the refusals, and the CSV text and file.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "curves/tabela.h"
#include "reports/tabelas.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::curves;

namespace {

// A power-law segment Q = k·(h/100 − h0)^m over [cmin, cmax] cm. With
// `pontos`, eight gaugings scattered about the curve, so it has bands.
fitting::TTrecho potencial(double k, double h0, double m, double cmin, double cmax, bool pontos = false) {
    fitting::TTrecho t;
    t.Algoritmo = fitting::AlgPotencial;
    t.A = k;
    t.H0 = h0;
    t.N = m;
    t.CotaMin = cmin;
    t.CotaMax = cmax;
    if (pontos) {
        for (int i = 0; i < 8; ++i) {
            db::Medida md;
            md.Numero = i + 1;
            // Spreads the eight stages evenly from cmin to cmax in steps of (cmax − cmin)/7.
            md.Cota = cmin + (cmax - cmin) * i / 7;
            // Scales each discharge by 1 + 0.04·sin(3i), within ±4% of the curve, so the residuals
            // are not zero and the bands have width.
            md.Vazao = k * std::pow(md.Cota / 100 - h0, m) * (1 + 0.04 * std::sin(3.0 * i));
            t.Pontos.push_back(md);
        }
    }
    return t;
}

// Reference power law on the stage in cm, used to check each table row independently of the table
// code.
double q(const fitting::TTrecho& t, double h) { return t.A * std::pow(h / 100 - t.H0, t.N); }

// Matches stages exactly, since the rows checked here fall on whole centimetres. It throws when no
// row has the stage, so a missing row cannot pass unnoticed.
const LinhaTabela& linha(const TabelaCotaVazao& t, double cota) {
    for (const auto& l : t.Linhas)
        if (l.Cota == cota) return l;
    throw std::runtime_error("sem linha na cota " + std::to_string(cota));
}

} // namespace

TEST(Tabela, RowsAreTheCurveAtEachStageWithItsBands) {
    const auto t1 = potencial(38.665, 0.3502, 1.6223, 45, 470, true);
    const auto tab = CalcularTabela({t1}, {});
    // A default step of 1 cm from 45 to 470 inclusive gives 470 − 45 + 1 = 426 rows.
    ASSERT_EQ(tab.Linhas.size(), 426u);
    EXPECT_EQ(tab.De, 45);
    EXPECT_EQ(tab.Ate, 470);
    for (const auto& l : tab.Linhas) {
        ASSERT_TRUE(l.Vazao);
        EXPECT_NEAR(*l.Vazao, q(t1, l.Cota), 1e-12 * q(t1, l.Cota)) << l.Cota;
        EXPECT_EQ(l.Trecho, 1);
        // Every row of a segment with gaugings has both bands. The prediction band must enclose
        // the confidence band, which must enclose Q.
        ASSERT_TRUE(l.Confianca && l.Predicao) << l.Cota;
        EXPECT_LT(l.Predicao->first, l.Confianca->first);
        EXPECT_LT(l.Confianca->first, *l.Vazao);
        EXPECT_LT(*l.Vazao, l.Confianca->second);
        EXPECT_LT(l.Confianca->second, l.Predicao->second);
    }
    // Grid row 150 cm, column +3: the discharge at 153 cm as printed.
    const auto g = GradeTabela(tab);
    // Grid rows start at 40, the first stage 45 rounded down to tens, and cell i is the stage row
    // + i. Cell 4 (44 cm) lies before the table and cell 5 (45 cm) is its first stage.
    ASSERT_EQ(g.front().Cota, 40);
    EXPECT_FALSE(g.front().Celulas[4].NaTabela);
    EXPECT_TRUE(g.front().Celulas[5].NaTabela);
    // The row index is (150 − 40) / 10 = 11.
    const auto& l150 = g[(150 - 40) / 10];
    ASSERT_EQ(l150.Cota, 150);
    ASSERT_TRUE(l150.Celulas[3].Vazao);
    EXPECT_EQ(*l150.Celulas[3].Vazao, ArredondarVazao(q(t1, 153)));
    EXPECT_EQ(*l150.Celulas[3].Vazao, std::round(q(t1, 153) * 100) / 100);  // 10 to 100 m³/s: 0.01

    // A step of 5 cm from a typed start: only those stages, and only their cells.
    OpcoesTabela o;
    o.Passo = 5;
    o.De = 100;
    o.Ate = 152;
    // A step of 5 from 100 gives 100, 105, … 150 (11 rows); 155 passes 152. In grid row 100, cell
    // 5 (105) is in the table and cell 3 (103) is not.
    const auto passo = CalcularTabela({t1}, o);
    ASSERT_EQ(passo.Linhas.size(), 11u);
    EXPECT_EQ(passo.Linhas.back().Cota, 150);
    const auto gp = GradeTabela(passo);
    EXPECT_TRUE(gp[0].Celulas[5].NaTabela);
    EXPECT_FALSE(gp[0].Celulas[3].NaTabela);
}

TEST(Tabela, LimitsAtTheCrossingOrTheMiddleOfTheOverlap) {
    // 1 and 2 share h0 and k: they cross where h/100 − h0 = 1, at 135 cm,
    // inside their overlap 120–150. 3 lies above 2 all over their overlap
    // 250–300, so the limit is its middle, 275. Given out of order on purpose.
    const auto t1 = potencial(10, 0.35, 1.5, 50, 150);
    const auto t2 = potencial(10, 0.35, 1.7, 120, 300);
    const auto t3 = potencial(20, 0.35, 1.7, 250, 400);
    // Segment numbers are 1-based positions in the given vector, so t3 is 1, t1 is 2 and t2 is 3.
    // Faixas lists them by stage instead.
    const auto tab = CalcularTabela({t3, t1, t2}, {});
    ASSERT_EQ(tab.Faixas.size(), 3u);
    EXPECT_EQ(tab.Faixas[0].Trecho, 2);
    EXPECT_EQ(tab.Faixas[1].Trecho, 3);
    EXPECT_EQ(tab.Faixas[2].Trecho, 1);
    ASSERT_EQ(tab.Limites.size(), 2u);
    EXPECT_NEAR(tab.Limites[0], 135, 1e-6);
    EXPECT_EQ(tab.Limites[1], 275);
    // A row at a limit stays with the lower segment: 275 is segment 3 and 276 is segment 1. Rows
    // 134 and 136 fall on either side of 135.
    const struct { double cota; int trecho; const fitting::TTrecho* t; } casos[] = {
        {50, 2, &t1}, {134, 2, &t1}, {136, 3, &t2}, {275, 3, &t2}, {276, 1, &t3}, {400, 1, &t3}};
    for (const auto& c : casos) {
        const auto& l = linha(tab, c.cota);
        EXPECT_EQ(l.Trecho, c.trecho) << c.cota;
        ASSERT_TRUE(l.Vazao);
        EXPECT_DOUBLE_EQ(*l.Vazao, q(*c.t, c.cota)) << c.cota;
    }
    // t1 has no gaugings, so it has no bands.
    EXPECT_FALSE(linha(tab, 50).Confianca);  // no gaugings, no bands

    // Typed limits take their place.
    OpcoesTabela o;
    o.Limites = {140, 260};
    // Typed limits work the same way: 140 belongs below its limit and 141 above.
    const auto typed = CalcularTabela({t3, t1, t2}, o);
    EXPECT_EQ(linha(typed, 140).Trecho, 2);
    EXPECT_EQ(linha(typed, 141).Trecho, 3);
    EXPECT_EQ(linha(typed, 261).Trecho, 1);

    // A chosen subset in a chosen order.
    o = {};
    o.Trechos = {2, 3};
    // Trechos picks segments by their input number. The table starts at the lowest chosen range,
    // 120 cm.
    const auto sub = CalcularTabela({t1, t2, t3}, o);
    EXPECT_EQ(sub.De, 120);
    EXPECT_EQ(linha(sub, 120).Trecho, 2);
}

TEST(Tabela, AGapBetweenSegmentsIsMarked) {
    const auto t1 = potencial(10, 0.35, 1.5, 50, 150);
    const auto t2 = potencial(12, 0.35, 1.5, 170, 300);
    const auto tab = CalcularTabela({t1, t2}, {});
    EXPECT_EQ(tab.Faixas[0].Fim, 150);
    EXPECT_EQ(tab.Faixas[1].Inicio, 170);
    // Both range ends keep their discharge. Every stage strictly between 150 and 170 has no
    // discharge and Trecho 0.
    for (double h : {150.0, 170.0}) EXPECT_TRUE(linha(tab, h).Vazao) << h;
    for (double h : {151.0, 160.0, 169.0}) {
        EXPECT_FALSE(linha(tab, h).Vazao) << h;
        EXPECT_EQ(linha(tab, h).Trecho, 0);
    }
    const auto g = GradeTabela(tab);
    // The grid starts at 50, so row 160 is index 11. All its cells are in the table but hold no
    // discharge, and both CSV layouts print "sem curva" for them.
    const auto& l160 = g[(160 - 50) / 10];
    ASSERT_EQ(l160.Cota, 160);
    for (const auto& c : l160.Celulas) {
        EXPECT_TRUE(c.NaTabela);
        EXPECT_FALSE(c.Vazao);
    }
    const auto csv = reports::textoCsv(reports::folhaGrade(tab));
    EXPECT_NE(csv.find("\r\n160;sem curva;sem curva;"), std::string::npos) << csv;
    EXPECT_NE(reports::textoCsv(reports::folhaTabela(tab)).find("\r\n151;sem curva\r\n"), std::string::npos);

    // Nor do stages of a segment's range at or below its h0 (35 cm).
    for (const auto& l : CalcularTabela({potencial(10, 0.35, 1.5, 30, 40)}, {}).Linhas)
        EXPECT_EQ(l.Vazao.has_value(), l.Cota > 35) << l.Cota;
}

TEST(Tabela, ExtrapolationContinuesTheTopSegment) {
    const auto t1 = potencial(10, 0.35, 1.5, 50, 150);
    OpcoesTabela o;
    // Target stage 200, with a function that returns the stage itself as the discharge, so row 180
    // reads 180. Rows above the top stage 150 are marked Extrapolada, keep segment 1 and carry
    // "extrapolação" in the CSV.
    o.Extrapolacao = ExtrapolacaoTabela{2, 200, 0, [](double h) { return std::optional<double>(h); }};
    const auto tab = CalcularTabela({t1}, o);
    EXPECT_EQ(tab.Ate, 200);
    EXPECT_FALSE(linha(tab, 150).Extrapolada);
    EXPECT_TRUE(linha(tab, 151).Extrapolada);
    EXPECT_EQ(linha(tab, 151).Trecho, 1);
    EXPECT_EQ(*linha(tab, 180).Vazao, 180);
    EXPECT_NE(reports::textoCsv(reports::folhaTabela(tab)).find("\r\n151;151;extrapolação\r\n"),
              std::string::npos);
}

TEST(Tabela, BadChoicesAreRefused) {
    const std::vector<fitting::TTrecho> ts = {potencial(10, 0.35, 1.5, 50, 150),
                                              potencial(10, 0.35, 1.7, 120, 300),
                                              potencial(20, 0.35, 1.7, 250, 400)};
    // Builds extrapolation options toward a given target stage, with a constant discharge of 1.
    auto ext = [](double alvo) {
        return ExtrapolacaoTabela{1, alvo, 0, [](double) { return std::optional<double>(1.0); }};
    };
    const struct {
        const char* nome;
        OpcoesTabela o;
        const char* texto;
    } casos[] = {
        {"passo zero", {.Passo = 0}, "Passo da tabela inválido (0 cm)"},
        {"passo negativo", {.Passo = -2}, "Passo da tabela inválido (-2 cm)"},
        {"trecho inexistente", {.Trechos = {1, 4}}, "Trecho 4 inexistente"},
        {"trecho repetido", {.Trechos = {1, 1}}, "escolhido mais de uma vez"},
        {"limites a menos", {.Limites = {140}}, "informe 2 limite(s)"},
        {"limites fora de ordem", {.Limites = {200, 140}}, "Limites fora de ordem"},
        {"limite abaixo", {.Limites = {20, 275}}, "Limite 1 (20 cm) fora dos trechos 1 e 2 (de 50 cm a 300 cm)"},
        {"limite acima", {.Limites = {140, 450}}, "Limite 2 (450 cm) fora dos trechos 2 e 3"},
        {"faixa invertida", {.De = 300, .Ate = 200}, "Intervalo de cotas inválido"},
        {"alvo abaixo do topo", {.Extrapolacao = ext(390)}, "deve ficar acima da maior cota do trecho 3 (400 cm)"},
        {"alvo no topo", {.Extrapolacao = ext(400)}, "deve ficar acima"},
    };
    // The step must be positive, and chosen segments must exist and be distinct. Three segments
    // need two limits, in order, each inside the two segments it separates: limit 1 lies between
    // segments 1 and 2, covering 50 to 300 cm. De must not exceed Ate. The extrapolation target
    // must lie strictly above 400 cm. An empty segment list is refused too.
    for (const auto& c : casos) {
        try {
            CalcularTabela(ts, c.o);
            ADD_FAILURE() << c.nome << ": aceito";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.texto), std::string::npos) << c.nome << ": " << e.what();
        }
    }
    EXPECT_THROW(CalcularTabela({}, {}), Error);
}

TEST(Tabela, DischargesArePrintedWithThreeTwoOrOneDecimals) {
    const struct { double q; const char* texto; } casos[] = {
        {0.0004, "0,000"}, {0.0126, "0,013"}, {1.23449, "1,234"}, {9.9994, "9,999"},
        {9.9996, "10,00"}, {12.345678, "12,35"}, {99.994, "99,99"}, {99.996, "100,0"},
        {1234.56, "1234,6"}, {-0.0001, "0,000"}, {-3.21, "-3,210"},
    };
    // Below 10 the text has three decimals, below 100 two, else one. The value is rounded first,
    // so 9.9996 becomes 10.00 with two. A negative that rounds to zero prints without a sign.
    for (const auto& c : casos) EXPECT_EQ(TextoVazaoGrade(c.q, ','), c.texto) << c.q;
    EXPECT_EQ(TextoVazaoGrade(12.345678, '.'), "12.35");
}

TEST(Tabela, CsvTextAndFile) {
    reports::FolhaPlanilha f{"x",
                             {{0, 0, std::string("a;b")}, {1, 0, std::string("diz \"oi\"")},
                              {0, 1, 1.5}, {2, 1, 0.1 + 0.2}, {1, 2, 2.0, 3}}};
    // Cells are {column, row, value[, decimals]}. Fields are separated by ';' and rows end in
    // CRLF. A text with ';' or quotes is quoted, with its quotes doubled. Numbers use ',' and
    // their shortest text unless decimals are given, so 2.0 with 3 gives "2,000". Missing cells
    // stay empty.
    EXPECT_EQ(reports::textoCsv(f), "\"a;b\";\"diz \"\"oi\"\"\"\r\n1,5;;0,30000000000000004\r\n;2,000\r\n");

    test::TempDir d;
    reports::gravarTexto(d / "t.csv", "um;dois\r\n");
    EXPECT_EQ(test::readFile(d / "t.csv"), "um;dois\r\n");
    // A second write replaces the content instead of appending.
    reports::gravarTexto(d / "t.csv", "três\r\n");  // replaces
    EXPECT_EQ(test::readFile(d / "t.csv"), "três\r\n");
    try {
        reports::gravarTexto(d / "falta" / "t.csv", "x");
        ADD_FAILURE() << "gravou numa pasta inexistente";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Não foi possível criar o arquivo"), std::string::npos);
    }
    // The failed write into the missing folder leaves only t.csv behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.path()), {}), 1);
}

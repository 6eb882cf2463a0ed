// The spreadsheet layouts, written from plain data and read back through xlrd:
// every named cell's kind and value, and nothing else on the sheets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/error.h"
#include "reports/planilhas.h"
#include "testsupport.h"
#include "xlsdump.h"

using namespace tarvo;
using namespace tarvo::reports;
using test::numberCell;
using test::textCell;

namespace {

// Dumps the file through the test helper and parses the dump into cells keyed by sheet, row and
// column. A failed dump adds the helper's error to the failure, and an empty dump is parsed
// instead, so the comparison that follows still runs. The version the dump reports must equal
// expectedBiff: the tests pass 50 for Excel 5.0/95 files and 80 for Excel 97 ones.
test::XlsCells readBack(const std::filesystem::path& p, int expectedBiff) {
    std::string err;
    auto d = test::dumpXls(p, false, &err);
    EXPECT_TRUE(d.has_value()) << err;
    int biff = 0;
    auto cells = test::parseDump(d.value_or(""), &biff);
    EXPECT_EQ(biff, expectedBiff);
    return cells;
}

// Sheet names in order, as the dump lists them.
void expectSheets(test::XlsCells& want, std::initializer_list<const char*> names) {
    // Each sheet name is stored under an empty sheet name and row -1, with its position as the
    // column, so a missing, extra or reordered sheet shows up as an ordinary cell difference.
    int i = 0;
    for (const char* n : names) want[{"", -1, i++}] = n;
}

// Shows the first differences between two cell maps.
void expectSameCells(const test::XlsCells& got, const test::XlsCells& want) {
    // One counter caps the reported differences at 15 across both loops, so a badly wrong layout
    // does not flood the output. A wanted cell that the file lacks is shown as "<empty>".
    int shown = 0;
    for (auto& [k, v] : want) {
        auto it = got.find(k);
        const std::string g = it == got.end() ? "<empty>" : it->second;
        if (g != v && shown++ < 15)
            ADD_FAILURE() << std::get<0>(k) << " row " << std::get<1>(k) << " col "
                          << std::get<2>(k) << ": got " << g << ", want " << v;
    }
    // The second pass reports the cells the file has and the expectation lacks, which is what
    // keeps every sheet free of anything else.
    for (auto& [k, v] : got)
        if (!want.count(k) && shown++ < 15)
            ADD_FAILURE() << std::get<0>(k) << " row " << std::get<1>(k) << " col "
                          << std::get<2>(k) << ": unexpected " << v;
}

// The sheet "Diagnóstico" is checked on its own (FolhaDiagnostico below):
// the workbook tests take its cells as written.
void aceitarDiagnostico(const test::XlsCells& got, test::XlsCells& want) {
    // Copying these cells into want makes each of them match and keeps them from being reported as
    // unexpected, whatever the writer put there.
    for (auto& [k, v] : got)
        if (std::get<0>(k) == "Diagnóstico") want[k] = v;
}

// Builds a measurement of station 1. An empty date, area or velocity stays unset, and a nonzero
// forcado sets Ponto_obrigatorio, which marks the forced points that some layouts leave out.
db::Medida medida(double numero, std::optional<Date> data, double cota, double vazao,
                  std::optional<double> area, std::optional<double> vel, double forcado = 0) {
    db::Medida m;
    m.Estacao = 1;
    m.Numero = numero;
    m.Data = data;
    m.Cota = cota;
    m.Vazao = vazao;
    m.Area = area;
    m.Velocidade = vel;
    m.Ponto_obrigatorio = forcado;
    return m;
}

} // namespace

TEST(TextoFixo, RoundsToSignificantDigitsThenToDecimals) {
    struct Case {
        double v;
        int d, p;
        const char* text;
    };
    // Worked cases: 123456.789 at 7 significant digits is 123456.8, then shown with 2 decimals as
    // "123456.80". 1234567 has exactly 7 integer digits and stays fixed, while 12345678 needs 8
    // and turns into exponent form with 7 significant digits. 9999999.6 rounds up to 10000000,
    // which has 8 digits, so it too goes to exponent form. Infinity gives an empty text.
    const Case cases[] = {
        {1.6789, 2, 7, "1.68"},
        {0.00042, 2, 7, "0.00"},
        {123456.789, 2, 7, "123456.80"},
        {0.125, 2, 7, "0.13"},        // halves away from zero
        {-0.125, 2, 7, "-0.13"},
        {1.005, 2, 7, "1.01"},        // 1.005000 after the first rounding
        {99.999, 2, 7, "100.00"},     // carry into a new digit
        {-0.004, 2, 7, "0.00"},       // no negative zero
        {0, 2, 7, "0.00"},
        {38.123456789, 5, 10, "38.12346"},
        {1234567, 2, 7, "1234567.00"},
        {12345678, 2, 7, "1.234568E+07"},
        {9999999.6, 2, 7, "1.000000E+07"},
        {std::numeric_limits<double>::infinity(), 2, 7, ""},
    };
    // The streamed value names the failing case.
    for (const Case& c : cases) EXPECT_EQ(textoFixo(c.v, c.d, c.p), c.text) << c.v;
}

TEST(PlanilhaMedicoes, ForcedPointsSkippedAndEmptyDateIsAnEmptyText) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    // Measurement 9001 is a forced point (last argument 1) and must not appear. Since the rows are
    // expected to be contiguous, measurement 12 takes row 4, right after measurement 2.
    const std::vector<db::Medida> medidas = {
        medida(1, Date{1995, 3, 14}, 92, 15.488, 22.22, 0.697),
        medida(2, std::nullopt, 47.5, 1.167, std::nullopt, std::nullopt),
        medida(9001, std::nullopt, 500, 800, std::nullopt, std::nullopt, 1),
        medida(12, Date{2001, 12, 31}, 310, 402.25, 190.5, 2.11),
    };
    exportarMedicoes(dir / "m.xls", medidas);

    test::XlsCells want;
    expectSheets(want, {"Sheet1"});
    // Titles go in row 1 from column 1, leaving row 0 and column 0 empty.
    const char* titles[] = {"Número", "Cota", "Vazão", "Área", "Velocidade", "Data"};
    for (int c = 0; c < 6; ++c) want[{"Sheet1", 1, c + 1}] = textCell(titles[c]);
    // Area and velocity cells are expected only when the value exists, so an absent one must be an
    // empty cell, not a zero. The date is always a text cell, and an empty text when there is no
    // date.
    auto row = [&](int r, double n, double cota, double q, std::optional<double> a,
                   std::optional<double> v, const char* data) {
        want[{"Sheet1", r, 1}] = numberCell(n);
        want[{"Sheet1", r, 2}] = numberCell(cota);
        want[{"Sheet1", r, 3}] = numberCell(q);
        if (a) want[{"Sheet1", r, 4}] = numberCell(*a);
        if (v) want[{"Sheet1", r, 5}] = numberCell(*v);
        want[{"Sheet1", r, 6}] = textCell(data);
    };
    // Dates are written as day/month/year text.
    row(2, 1, 92, 15.488, 22.22, 0.697, "14/03/1995");
    row(3, 2, 47.5, 1.167, std::nullopt, std::nullopt, "");
    row(4, 12, 310, 402.25, 190.5, 2.11, "31/12/2001");
    // This export comes back as version 50, the Excel 5.0/95 format.
    expectSameCells(readBack(dir / "m.xls", 50), want);
}

namespace {

// Summary of a station whose values show in "Dados gerais" as texts, the ranges with two decimals:
// min_cota 46 as "46.00", max_vazao 402.25 as "402.25".
db::DadosEstacaoAtual resumo() {
    db::DadosEstacaoAtual e;
    e.idEstacao = 1;
    e.codigo = 58110002;
    e.descricao = "JACAREÍ";
    e.nome_rio = "Rio Paraíba do Sul";
    e.total_medida = 43;
    e.min_cota = 46;
    e.max_cota = 310.5;
    e.min_vazao = 0.5;
    e.max_vazao = 402.25;
    e.min_data = Date{1995, 3, 14};
    e.max_data = Date{2001, 12, 31};
    return e;
}

// Power-law segment whose measurements sit at stages cota0, cota0+1, and so on, with discharge
// 10+i and a computed discharge from the same curve, A·(h/100 − H0)^N. CotaMax is the last stage,
// so potencial(40, 100) spans stages 100 to 139.
TrechoPlanilha potencial(int nMedidas, double cota0) {
    TrechoPlanilha t;
    t.Algoritmo = 1;
    t.H0 = 0.35;
    t.A = 38.5;
    t.N = 1.62;
    t.R = 0.99876;
    t.CotaMin = cota0;
    t.CotaMax = cota0 + nMedidas - 1;
    t.VazaoMin = 1.5;
    t.VazaoMax = 250.125;
    for (int i = 0; i < nMedidas; ++i) {
        const double h = cota0 + i;
        t.Medidas.push_back({h, 10.0 + i, 38.5 * std::pow(h / 100 - 0.35, 1.62)});
    }
    return t;
}

// Row 1 of "Curvas" holds seven fixed titles in columns 0 to 6, then one title per curve parameter
// from column 7.
void expectCurvasHeader(test::XlsCells& want, std::initializer_list<const char*> params) {
    const char* titles[] = {"Trecho",       "Validade",     "Cota minima", "Cota maxima",
                            "Vazao minima", "Vazao maxima", "Algoritmo"};
    for (int c = 0; c < 7; ++c) want[{"Curvas", 1, c}] = textCell(titles[c]);
    int c = 7;
    for (const char* p : params) want[{"Curvas", 1, c++}] = textCell(p);
}

// Segment n goes on row n+1, so segments 1 to 3 fill rows 2 to 4. Column 1 always holds
// 11111111111 and columns 2 to 5 hold the ranges as numbers. The algorithm and parameter texts are
// left to the caller, since they differ by algorithm.
void expectSegmentRow(test::XlsCells& want, int n, const TrechoPlanilha& t) {
    const int r = n + 1;
    want[{"Curvas", r, 0}] = numberCell(n);
    want[{"Curvas", r, 1}] = numberCell(11111111111.0);
    want[{"Curvas", r, 2}] = numberCell(t.CotaMin);
    want[{"Curvas", r, 3}] = numberCell(t.CotaMax);
    want[{"Curvas", r, 4}] = numberCell(t.VazaoMin);
    want[{"Curvas", r, 5}] = numberCell(t.VazaoMax);
}

// Each segment's block takes three columns plus a gap, starting at 4(n−1)+1: columns 1, 5 and 9
// for segments 1 to 3. Titles go on titleRow and each measurement on the rows below it. Every
// value is a text with 2 decimals and 7 significant digits, and the deviation is an empty text
// when desvioPercentual gives none.
void expectDeviations(test::XlsCells& want, int n, const TrechoPlanilha& t, int titleRow = 10) {
    const int c = 4 * (n - 1) + 1;
    want[{"Curvas", titleRow, c}] = textCell("Cota");
    want[{"Curvas", titleRow, c + 1}] = textCell("Vazao");
    want[{"Curvas", titleRow, c + 2}] = textCell("Desvio");
    int r = titleRow;
    for (const DesvioMedida& m : t.Medidas) {
        ++r;
        want[{"Curvas", r, c}] = textCell(textoFixo(m.Cota, 2, 7));
        want[{"Curvas", r, c + 1}] = textCell(textoFixo(m.Vazao, 2, 7));
        const auto d = desvioPercentual(m);
        want[{"Curvas", r, c + 2}] = textCell(d ? textoFixo(*d, 2, 7) : "");
    }
}

} // namespace

// Three segments of mixed algorithms: general data, every measurement with the
// forced points, the segment rows and the deviation blocks at columns 1, 5 and
// 9, the first block 40 measurements long and so reaching row 50.
TEST(PlanilhaDadosEstacao, ThreeSheetsWithSegmentsAndDeviationBlocks) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    DadosPlanilhaEstacao d;
    d.Estacao = resumo();
    // Unlike exportarMedicoes, this workbook lists the forced point 9001 among the measurements.
    d.Medidas = {medida(1, Date{1995, 3, 14}, 92, 15.488, 22.22, 0.697),
                 medida(2, std::nullopt, 47.5, 1.167, std::nullopt, std::nullopt),
                 medida(9001, std::nullopt, 500, 800, std::nullopt, std::nullopt, 1)};
    // 40 measurements put the last row of the first block at 10 + 40 = 50.
    d.Trechos.push_back(potencial(40, 100));
    TrechoPlanilha poli;
    poli.Algoritmo = 2;
    poli.Grau = 2;
    poli.ParmPoli = {-1.25, 0.031416, 0.000125};
    poli.CotaMin = 140;
    poli.CotaMax = 310.5;
    poli.VazaoMin = 80;
    poli.VazaoMax = 402.25;
    // The second measurement has zero discharge and the third has no curve value; both leave the
    // deviation text empty, as the spot checks at the end confirm.
    poli.Medidas = {{140, 80, 85.123}, {200, 0, 3}, {310.5, 402.25, std::nullopt}};
    d.Trechos.push_back(poli);
    d.Trechos.push_back(potencial(2, 300));
    salvarDadosEstacao(dir / "dados.xls", d);

    test::XlsCells want;
    expectSheets(want, {"Dados gerais", "Medidas", "Curvas", "Diagnóstico"});
    // The second value column is expected only when v2 is given, so rows with one value must leave
    // column 2 empty.
    auto geral = [&](int r, const char* label, std::string v1, std::string v2 = {}) {
        want[{"Dados gerais", r, 0}] = textCell(label);
        want[{"Dados gerais", r, 1}] = textCell(v1);
        if (!v2.empty()) want[{"Dados gerais", r, 2}] = textCell(v2);
    };
    geral(1, "Código", "58110002");
    geral(2, "Estacao", "JACAREÍ");
    geral(3, "Rio", "Rio Paraíba do Sul");
    // Row 4 is never set, so it must stay empty.
    geral(5, "Total de medicoes", "43");
    geral(6, "Amplitude das cotas", "46.00", "310.50");
    geral(7, "Amplitude das vazoes", "0.50", "402.25");
    geral(8, "Periodo", "14/03/1995", "31/12/2001");

    // On this sheet the titles start at column 0, and the number and date are texts, unlike the
    // numeric number cell of exportarMedicoes.
    const char* mt[] = {"Numero", "Data", "Cota", "Vazao", "Area", "Velocidade"};
    for (int c = 0; c < 6; ++c) want[{"Medidas", 1, c}] = textCell(mt[c]);
    auto med = [&](int r, const char* n, const char* data, double cota, double q,
                   std::optional<double> a, std::optional<double> v) {
        want[{"Medidas", r, 0}] = textCell(n);
        want[{"Medidas", r, 1}] = textCell(data);
        want[{"Medidas", r, 2}] = numberCell(cota);
        want[{"Medidas", r, 3}] = numberCell(q);
        if (a) want[{"Medidas", r, 4}] = numberCell(*a);
        if (v) want[{"Medidas", r, 5}] = numberCell(*v);
    };
    med(2, "1", "14/03/1995", 92, 15.488, 22.22, 0.697);
    med(3, "2", "", 47.5, 1.167, std::nullopt, std::nullopt);
    med(4, "9001", "", 500, 800, std::nullopt, std::nullopt); // forced point listed

    expectCurvasHeader(want, {"H0", "k", "m", "R"}); // the first segment names the titles
    for (int n = 1; n <= 3; ++n) {
        expectSegmentRow(want, n, d.Trechos[n - 1]);
        expectDeviations(want, n, d.Trechos[n - 1]);
    }
    // Rows 2 and 4 hold power-law segments 1 and 3. Their parameters are two-decimal texts, so R =
    // 0.99876 shows as "1.00".
    for (int r : {2, 4}) {
        want[{"Curvas", r, 6}] = textCell("Potencial");
        want[{"Curvas", r, 7}] = textCell("0.35");
        want[{"Curvas", r, 8}] = textCell("38.50");
        want[{"Curvas", r, 9}] = textCell("1.62");
        want[{"Curvas", r, 10}] = textCell("1.00");
    }
    // The polynomial row fills only columns 7 to 9 with its three coefficients, 0.031416 showing
    // as "0.03" and 0.000125 as "0.00", and leaves column 10 empty.
    want[{"Curvas", 3, 6}] = textCell("Polinomial grau 2");
    want[{"Curvas", 3, 7}] = textCell("-1.25");
    want[{"Curvas", 3, 8}] = textCell("0.03");
    want[{"Curvas", 3, 9}] = textCell("0.00");

    // The station workbook comes back as version 80, the Excel 97 format.
    const test::XlsCells got = readBack(dir / "dados.xls", 80);
    aceitarDiagnostico(got, want);
    expectSameCells(got, want);
    // Spot checks of the arithmetic behind the deviation texts.
    EXPECT_EQ(got.at({"Curvas", 11, 5}), textCell("140.00"));
    EXPECT_EQ(got.at({"Curvas", 11, 7}), textCell("6.40"));   // (85.123 − 80) / 80
    EXPECT_EQ(got.at({"Curvas", 12, 7}), textCell(""));       // zero discharge
    EXPECT_EQ(got.at({"Curvas", 13, 7}), textCell(""));       // no curve value
    EXPECT_EQ(got.at({"Curvas", 50, 1}), textCell("139.00")); // 40th measurement
    EXPECT_EQ(got.count({"Curvas", 51, 1}), 0u);
}

TEST(PlanilhaDadosEstacao, WithoutCurvesOrStationSummary) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    DadosPlanilhaEstacao d; // no river or no measurement: no summary row
    // An empty DadosPlanilhaEstacao still gets all four sheets, with the labels of "Dados gerais"
    // but no values, and the measurement titles.
    salvarDadosEstacao(dir / "vazio.xls", d);
    test::XlsCells want;
    expectSheets(want, {"Dados gerais", "Medidas", "Curvas", "Diagnóstico"});
    const std::pair<int, const char*> labels[] = {
        {1, "Código"}, {2, "Estacao"}, {3, "Rio"}, {5, "Total de medicoes"},
        {6, "Amplitude das cotas"}, {7, "Amplitude das vazoes"}, {8, "Periodo"}};
    for (auto [r, l] : labels) want[{"Dados gerais", r, 0}] = textCell(l);
    const char* mt[] = {"Numero", "Data", "Cota", "Vazao", "Area", "Velocidade"};
    for (int c = 0; c < 6; ++c) want[{"Medidas", 1, c}] = textCell(mt[c]);
    // Without segments, "Curvas" holds a single text and "Diagnóstico" repeats it on row 2.
    want[{"Curvas", 1, 0}] = textCell("Sem curvas tracadas");
    want[{"Diagnóstico", 2, 0}] = textCell("Sem curvas tracadas");
    const test::XlsCells got = readBack(dir / "vazio.xls", 80);
    for (auto& [k, v] : got)
        if (std::get<0>(k) == "Diagnóstico" && std::get<1>(k) == 1) want[k] = v;  // titles
    expectSameCells(got, want);
}

// Nine segments would put the ninth segment row on the deviation titles of
// row 10; the titles move below the last segment row instead.
TEST(PlanilhaDadosEstacao, ManySegmentsKeepTheirRowsApartFromTheDeviations) {
    SKIP_WITHOUT_XLRD();
    // Segment n sits on row n+1, so 8 segments end on row 9 and the titles stay on row 10; a ninth
    // segment reaches row 10 and pushes the titles to 11.
    EXPECT_EQ(linhaTitulosDesvios(1), 10);
    EXPECT_EQ(linhaTitulosDesvios(8), 10);
    EXPECT_EQ(linhaTitulosDesvios(9), 11);

    test::TempDir dir;
    DadosPlanilhaEstacao d;
    TrechoPlanilha poli;
    poli.Algoritmo = 2;
    poli.Grau = 1;
    poli.ParmPoli = {2, 0.5};
    poli.Medidas = {{100, 50, 52}};
    for (int i = 0; i < 9; ++i) d.Trechos.push_back(poli);
    salvarDadosEstacao(dir / "nove.xls", d);
    const test::XlsCells got = readBack(dir / "nove.xls", 80);
    test::XlsCells want;
    // Every sheet but "Curvas" is taken as written here.
    for (auto& [k, v] : got)
        if (std::get<0>(k) != "Curvas") want[k] = v;
    // A degree-1 polynomial first segment names two parameter titles, x0 and x1.
    expectCurvasHeader(want, {"x0", "x1"});
    for (int n = 1; n <= 9; ++n) {
        expectSegmentRow(want, n, poli);
        want[{"Curvas", n + 1, 6}] = textCell("Polinomial grau 1");
        want[{"Curvas", n + 1, 7}] = textCell("2.00");
        want[{"Curvas", n + 1, 8}] = textCell("0.50");
        expectDeviations(want, n, poli, 11);
    }
    expectSameCells(got, want);

    // With 65 blocks, the 65th would start at column 4·64+1 = 257, past the last column 255, while
    // the 64th ends exactly at 253+2 = 255.
    d.Trechos.resize(65, poli);
    try {
        salvarDadosEstacao(dir / "demais.xls", d);
        FAIL() << "65 deviation blocks do not fit in 256 columns";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("no máximo 64 trechos"), std::string::npos) << e.what();
    }
    // The failed save leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "demais.xls"));
}

TEST(PlanilhaExtrapolacao, ManningWithItsKAndLogarithmicWithout) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    // Method 3 is Manning, the value ExtrapManning has in the export tests; 1 gets the logarithmic
    // header.
    for (int metodo : {3, 1}) {
        SCOPED_TRACE(metodo);
        ExtrapolacaoPlanilha e;
        e.Codigo = 58110002;
        e.Metodo = metodo;
        e.KManning = 23.456;
        for (int i = 0; i < 30; ++i) {
            e.Cota[i] = 310 + 10 * i;
            e.Vazao[i] = 402.25 + 17.5 * i;
            // Logarithmic records carry zeros for area and factor, and these are still written as
            // numbers.
            e.AreaMolhada[i] = metodo == 3 ? 190.5 + i : 0;
            e.FatorConducao[i] = metodo == 3 ? 250.75 + 3 * i : 0;
        }
        // The NaN area is left out, so row 10, column 3 must be empty while its neighbours are
        // written.
        if (metodo == 3) e.AreaMolhada[7] = std::numeric_limits<double>::quiet_NaN();
        exportarExtrapolacao(dir / "extrap.xls", e);

        test::XlsCells want;
        expectSheets(want, {"Sheet1"});
        want[{"Sheet1", 0, 1}] = textCell("Código: 58110002");
        want[{"Sheet1", 1, 1}] = textCell("Cota");
        want[{"Sheet1", 1, 2}] = textCell("Vazão");
        want[{"Sheet1", 1, 3}] = textCell("Área calculada");
        want[{"Sheet1", 1, 4}] = textCell("Raio hidráulico");
        want[{"Sheet1", 2, 1}] =
            textCell(metodo == 3 ? "Algoritmo usado: Manning" : "Algoritmo usado: Logarítmico");
        // KManning shows with two decimals, 23.456 as "k=23.46", and only for Manning.
        if (metodo == 3) want[{"Sheet1", 2, 3}] = textCell("k=23.46");
        // Data rows start at row 3, one per point, in columns 1 to 4. Column 4, titled "Raio
        // hidráulico", holds FatorConducao.
        for (int i = 0; i < 30; ++i) {
            want[{"Sheet1", i + 3, 1}] = numberCell(e.Cota[i]);
            want[{"Sheet1", i + 3, 2}] = numberCell(e.Vazao[i]);
            if (std::isfinite(e.AreaMolhada[i]))
                want[{"Sheet1", i + 3, 3}] = numberCell(e.AreaMolhada[i]);
            want[{"Sheet1", i + 3, 4}] = numberCell(e.FatorConducao[i]);
        }
        expectSameCells(readBack(dir / "extrap.xls", 80), want);
    }
}

// The sheet "Diagnóstico" in both formats the writer supports: titles, a
// power-law row with an open end of the h0 interval and figures that cannot
// be computed, a polynomial row without the power-law cells, accented warnings.
class FolhaDiagnostico : public ::testing::TestWithParam<XlsFormat> {};

TEST_P(FolhaDiagnostico, TitulosValoresEAvisos) {
    SKIP_WITHOUT_XLRD();
    test::TempDir dir;
    TrechoPlanilha p;
    p.Algoritmo = 1;
    auto& d = p.Diagnostico;
    d.Algoritmo = 1;
    d.N = 9;
    d.SigmaLnQ = 0.0537;
    d.H0Otimo = 0.2228;
    d.IntervaloH0Definido = true;
    d.H0Superior = 0.2612;  // no lower end: open
    // Five positive and four negative signs with p = 1 fill columns 7 to 9.
    d.Sinais = {5, 4, 1.0};
    d.Sequencias.Sequencias = 3;  // no z, no p
    d.DesvioMedio = 0.0966;
    d.DesvioAbsMediano = 3.43;
    // Fractions are written as percentages: 0.75 becomes 75 and 1.0 becomes 100.
    d.Dentro5 = 0.75;
    d.Dentro10 = 1.0;
    // Only the warning texts reach the sheet, joined by "; " into column 17.
    d.Avisos = {{fitting::aviso::kVazaoNulaFora, "medições com vazão nula fora do ajuste: 3"},
                {fitting::aviso::kCorrelacaoBaixa, "a correlação R = 0.9000 é menor que 0,95"}};
    TrechoPlanilha q;
    q.Algoritmo = 2;
    q.Grau = 3;
    q.Diagnostico.Algoritmo = 2;
    q.Diagnostico.N = 4;  // no deviation figures
    // folhaDiagnostico writes into the sheet already open, so the writer is opened here with that
    // sheet's name and closed afterwards to finish the file.
    TXLSWrite x(GetParam());
    x.setFileName(dir / "d.xls");
    x.open("Diagnóstico");
    folhaDiagnostico(x, {p, q});
    x.close();

    // The expected version follows the format: 50 for Excel 5.0/95 and 80 for Excel 97.
    const auto got = readBack(dir / "d.xls", GetParam() == XlsFormat::Excel5 ? 50 : 80);
    test::XlsCells want;
    expectSheets(want, {"Diagnóstico"});
    const char* titulos[] = {"Trecho", "Algoritmo", "n", "s (ln Q)", "h0 otimo (m)",
                             "h0 95% inferior (m)", "h0 95% superior (m)", "Sinais +", "Sinais -",
                             "p (sinais)", "Sequencias", "z (sequencias)", "p (sequencias)",
                             "Desvio medio (%)", "Mediana |desvio| (%)", "Dentro de 5% (%)",
                             "Dentro de 10% (%)", "Avisos"};
    for (int c = 0; c < 18; ++c) want[{"Diagnóstico", 1, c}] = textCell(titulos[c]);
    auto w = [&](int r, int c, const std::string& v) { want[{"Diagnóstico", r, c}] = v; };
    w(2, 0, numberCell(1));
    w(2, 1, textCell("Potencial"));
    w(2, 2, numberCell(9));
    w(2, 3, numberCell(0.0537));
    w(2, 4, numberCell(0.2228));
    // The missing lower end is written as the text "aberto", while the defined upper end stays a
    // number.
    w(2, 5, textCell("aberto"));
    w(2, 6, numberCell(0.2612));
    w(2, 7, numberCell(5));
    w(2, 8, numberCell(4));
    w(2, 9, numberCell(1));
    w(2, 10, numberCell(3));
    // Without z and p, the sequence cells hold "indefinido".
    w(2, 11, textCell("indefinido"));
    w(2, 12, textCell("indefinido"));
    w(2, 13, numberCell(0.0966));
    w(2, 14, numberCell(3.43));
    w(2, 15, numberCell(75));
    w(2, 16, numberCell(100));
    w(2, 17, textCell("medições com vazão nula fora do ajuste: 3; a correlação R = 0.9000 é menor que 0,95"));
    // The polynomial row leaves the power-law columns 3 to 12 and the warnings empty. With no
    // deviation figures, columns 13 to 16 read "indefinido".
    w(3, 0, numberCell(2));
    w(3, 1, textCell("Polinomial grau 3"));
    w(3, 2, numberCell(4));
    for (int c = 13; c <= 16; ++c) w(3, c, textCell("indefinido"));
    expectSameCells(got, want);
}

// Names each instance after its format, so a failure shows which format broke.
INSTANTIATE_TEST_SUITE_P(Formatos, FolhaDiagnostico,
                         ::testing::Values(XlsFormat::Excel5, XlsFormat::Excel97),
                         [](const ::testing::TestParamInfo<XlsFormat>& i) {
                             return i.param == XlsFormat::Excel5 ? "Excel5" : "Excel97";
                         });

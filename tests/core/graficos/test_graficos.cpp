// The data charts' state: ranges, the first drawing, walking through the
// measurements, walked groups, colouring by criterion and picking by click.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/error.h"
#include "testsupport.h"
#include "views/graficos.h"

using namespace tarvo;
using namespace tarvo::views;

namespace {

db::Medida medida(double numero, double cota, double vazao, std::optional<double> area,
                  std::optional<double> vel, const char* iso) {
    db::Medida m;
    m.Estacao = 1;
    m.Numero = numero;
    m.Cota = cota;
    m.Vazao = vazao;
    m.Area = area;
    m.Velocidade = vel;
    if (iso) m.Data = Date::fromIso(iso);
    m.Id_medida = static_cast<int64_t>(numero) + 100;
    return m;
}

// Six measurements numbered 1..6; number 4 has neither area nor velocity,
// number 5 no date.
std::vector<db::Medida> fixture() {
    return {medida(1, 100, 10, 20, 0.5, "1990-03-05"), medida(2, 150, 25, 30, 0.83, "1991-06-01"),
            medida(3, 200, 50, 40, 1.25, "1993-01-10"), medida(4, 250, 80, {}, {}, "1995-11-20"),
            medida(5, 300, 120, 60, 2.0, nullptr),      medida(6, 350, 170, 70, 2.43, "1999-12-31")};
}

struct Graficos {
    ChartModel q, a, v;
    GraficosDados g() { return {&q, &a, &v}; }
    std::array<ChartModel*, 3> todos() { return {&q, &a, &v}; }
};

int contarMarcas(const ChartModel& c, Cor cor, int tipo) {
    int n = 0;
    for (const auto& it : c.items())
        if (it.kind == ItemKind::Mark && it.color == cor && it.mark == tipo) ++n;
    return n;
}

const ChartItem& ultimo(const ChartModel& c) { return c.items().back(); }

} // namespace

TEST(DadosGraficos, RangesAreTheExtremesWidenedByAFifthOfTheSpanOverTwo) {
    struct Caso {
        double min, max, low, high;
    } casos[] = {
        {100, 300, 90, 310},     // span 200: 10 each side
        {0.5, 2.5, 0.4, 2.6},    // velocities
        {-20, 20, -22, 22},      // below zero stays below zero
        {50, 50, 47.5, 52.5},    // one measurement: 5 % of the value
        {0, 0, -1, 1},           // a lone zero: one unit around it
    };
    for (const auto& c : casos) {
        auto f = faixaDados(c.min, c.max);
        EXPECT_NEAR(f[0], c.low, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(f[1], c.high, 1e-12) << c.min << ".." << c.max;
    }

    auto e = extremosDados(fixture());
    ASSERT_TRUE(e.cota && e.x[0] && e.x[1] && e.x[2]);
    EXPECT_EQ(e.cota->min, 100);
    EXPECT_EQ(e.cota->max, 350);
    EXPECT_EQ(e.x[1]->min, 20);  // the measurement without area does not count as 0
    EXPECT_EQ(e.x[2]->max, 2.43);
    auto sem = extremosDados({medida(1, 100, 10, {}, {}, nullptr)});
    EXPECT_FALSE(sem.x[1]);
    EXPECT_FALSE(sem.x[2]);
}

// Drawing again on a logarithmic discharge axis spanning four decades: the
// linear margin would push the lower end below zero and the axis would fall
// back to max/1000, hiding the small discharges.
TEST(DadosGraficos, RedrawingOnALogarithmicAxisKeepsEveryPointInRange) {
    Graficos gr;
    gr.q.scaleX().setLogarithmic(true, 1);
    DadosGraficos d;
    std::vector<db::Medida> lista;
    const double vazoes[] = {0.4, 2, 35, 800, 3200};
    for (int i = 0; i < 5; ++i) lista.push_back(medida(i + 1, 100 + 50 * i, vazoes[i], {}, {}, nullptr));
    d.carregar(lista);
    d.redesenhar(gr.g());
    const auto& s = gr.q.scaleX();
    EXPECT_TRUE(s.logarithmic());
    EXPECT_GT(s.rangeLow(), 0);
    EXPECT_LT(s.rangeLow(), 0.4);
    EXPECT_GT(s.rangeHigh(), 3200);
    EXPECT_LT(s.rangeHigh(), 3200 * 2);

    auto f = faixaDadosLog(10, 10);  // one value: 5 % each way
    EXPECT_NEAR(f[0], 10 / 1.05, 1e-12);
    EXPECT_NEAR(f[1], 10.5, 1e-12);
    EXPECT_EQ(faixaDadosLog(0, 10), faixaDados(0, 10));
}

TEST(DadosGraficos, FirstDrawingPaintsTheFirstMeasurementBlueWithTheRedCircleOnTop) {
    Graficos gr;
    DadosGraficos d;
    auto lista = fixture();
    lista.push_back(medida(9999, 500, 900, 1, 1, nullptr));
    lista.back().Ponto_obrigatorio = 1;  // a mandatory-point copy is no measurement
    d.carregar(lista);
    ASSERT_EQ(d.medidas().size(), 6u);
    d.redesenhar(gr.g());

    EXPECT_DOUBLE_EQ(gr.q.scaleX().rangeLow(), 10 - 8);
    EXPECT_DOUBLE_EQ(gr.q.scaleX().rangeHigh(), 170 + 8);
    EXPECT_DOUBLE_EQ(gr.a.scaleX().rangeLow(), 20 - 2.5);
    EXPECT_DOUBLE_EQ(gr.v.scaleY().rangeLow(), 100 - 12.5);
    EXPECT_DOUBLE_EQ(gr.v.scaleY().rangeHigh(), 350 + 12.5);

    // discharge chart: 6 crosses, the first again in blue, then the circle
    ASSERT_EQ(gr.q.size(), 8u);
    EXPECT_EQ(gr.q.items()[0].color, cores::Azul);
    for (size_t i = 1; i < 6; ++i) EXPECT_EQ(gr.q.items()[i].color, cores::Preto);
    EXPECT_EQ(gr.q.items()[6].color, cores::Azul);
    EXPECT_EQ(ultimo(gr.q).mark, MarkCircle);
    EXPECT_EQ(ultimo(gr.q).color, cores::Vermelho);
    EXPECT_TRUE(ultimo(gr.q).marker);
    // the measurement without area is left off the area and velocity charts
    EXPECT_EQ(gr.a.size(), 7u);
    EXPECT_EQ(gr.v.size(), 7u);
    for (const auto& it : gr.a.items()) EXPECT_NE(it.y, 250);

    EXPECT_EQ(d.posicao(), 0u);
    EXPECT_EQ(d.corAtual(), cores::Azul);
    ASSERT_EQ(d.selecoes().size(), 1u);
    EXPECT_EQ(d.selecoes()[0].De, 1);
    EXPECT_EQ(d.selecoes()[0].Ate, 1);
    ASSERT_EQ(d.grupos().size(), 1u);
    EXPECT_EQ(d.grupos()[0].caption(), "Medição   1 a 1  ");
    EXPECT_EQ(d.grupos()[0].Cor, cores::Azul);
    EXPECT_EQ(d.lista().size(), 1u);

    // drawing again ("Descolorir") rebuilds the same picture and state
    d.novoGrupo(cores::Verde, gr.g());
    d.redesenhar(gr.g());
    EXPECT_EQ(gr.q.size(), 8u);
    EXPECT_EQ(d.grupos().size(), 1u);
    EXPECT_EQ(d.corAtual(), cores::Azul);

    // an empty list clears the charts and holds no group
    d.carregar({});
    d.redesenhar(gr.g());
    EXPECT_TRUE(gr.q.empty());
    EXPECT_TRUE(d.grupos().empty());
    EXPECT_FALSE(d.posicao());
}

TEST(DadosGraficos, WalkingPaintsAndWidensTheWalkedSelectionOnlyPastItsEnds) {
    Graficos gr;
    DadosGraficos d;
    d.carregar(fixture());
    d.redesenhar(gr.g());
    EXPECT_FALSE(d.voltar(gr.g()));  // nothing before the first

    ASSERT_TRUE(d.avancar(gr.g()));
    ASSERT_TRUE(d.avancar(gr.g()));
    EXPECT_EQ(d.posicao(), 2u);
    EXPECT_EQ(d.grupos()[0].caption(), "Medição   1 a 3  ");
    EXPECT_EQ(d.lista()[0].caption(), "Medição   1 a 3  ");
    EXPECT_EQ(d.selecoes()[0].Ate, 3);
    // one circle per chart, always last; the walked ones are blue crosses
    for (auto* c : gr.todos()) {
        int circulos = 0;
        for (const auto& it : c->items()) circulos += it.mark == MarkCircle;
        EXPECT_EQ(circulos, 1);
        EXPECT_EQ(ultimo(*c).mark, MarkCircle);
    }
    EXPECT_EQ(ultimo(gr.q).x, 50);
    EXPECT_EQ(contarMarcas(gr.q, cores::Azul, MarkCross), 4);  // 1 twice, 2, 3

    // walking back inside the range changes nothing in the legend
    ASSERT_TRUE(d.voltar(gr.g()));
    EXPECT_EQ(d.grupos()[0].caption(), "Medição   1 a 3  ");

    // at measurement 4 (no area) the area chart has no circle at all
    d.avancar(gr.g());
    d.avancar(gr.g());
    EXPECT_EQ(d.atual()->Numero, 4);
    EXPECT_FALSE(gr.a.hasMarker());
    EXPECT_TRUE(gr.q.hasMarker());
    d.avancar(gr.g());
    EXPECT_TRUE(gr.a.hasMarker());
    EXPECT_EQ(ultimo(gr.a).x, 60);

    // a new group at 5 walked back below its start lowers its first number
    d.novoGrupo(cores::Verde, gr.g());
    d.voltar(gr.g());
    d.voltar(gr.g());
    ASSERT_EQ(d.grupos().size(), 2u);
    EXPECT_EQ(d.grupos()[1].caption(), "Medição   3 a 5  ");
    EXPECT_EQ(d.grupos()[0].caption(), "Medição   1 a 5  ");
    EXPECT_EQ(ultimo(gr.q).mark, MarkCircle);
    EXPECT_EQ(gr.q.items()[gr.q.size() - 2].color, cores::Verde);

    while (d.avancar(gr.g())) {
    }
    EXPECT_EQ(d.posicao(), 5u);
    EXPECT_FALSE(d.avancar(gr.g()));
    EXPECT_EQ(d.grupos()[1].caption(), "Medição   3 a 6  ");
}

TEST(DadosGraficos, TheSameGroupTwiceIsListedOnceAndTheListFollowsTheWalk) {
    Graficos gr;
    DadosGraficos d;
    d.carregar(fixture());
    d.redesenhar(gr.g());
    d.avancar(gr.g());
    d.novoGrupo(cores::Verde, gr.g());
    d.novoGrupo(cores::Verde, gr.g());
    ASSERT_EQ(d.grupos().size(), 3u);
    ASSERT_EQ(d.lista().size(), 2u);
    EXPECT_EQ(d.lista()[1].caption(), "Medição   2 a 2  ");
    // another colour is another list entry
    d.novoGrupo(cores::Amarelo, gr.g());
    EXPECT_EQ(d.lista().size(), 3u);

    DadosGraficos e;
    e.carregar(fixture());
    e.redesenhar(gr.g());
    e.novoGrupo(cores::Verde, gr.g());
    e.novoGrupo(cores::Verde, gr.g());
    e.avancar(gr.g());
    EXPECT_EQ(e.grupos()[1].caption(), "Medição   1 a 1  ");
    EXPECT_EQ(e.grupos()[2].caption(), "Medição   1 a 2  ");
    ASSERT_EQ(e.lista().size(), 2u);
    EXPECT_EQ(e.lista()[1].caption(), "Medição   1 a 2  ");
}

TEST(DadosGraficos, CriteriaIncludeBothEnds) {
    auto ms = fixture();
    auto conta = [&](const CriterioCor& c) {
        int n = 0;
        for (const auto& m : ms) n += atendeCriterio(m, c);
        return n;
    };
    auto data = [](const char* iso) { return *Date::fromIso(iso); };
    struct Caso {
        const char* nome;
        CriterioCor c;
        int n;
    } casos[] = {
        {"stages 150..300", {TipoGrupo::Cota, {}, {}, 150, 300}, 4},
        {"stages upside down", {TipoGrupo::Cota, {}, {}, 300, 150}, 0},
        {"discharge 25..25", {TipoGrupo::Vazao, {}, {}, 25, 25}, 1},
        {"numbers 5..5", {TipoGrupo::Medicao, {}, {}, 5, 5}, 1},
        {"numbers 0..100", {TipoGrupo::Medicao, {}, {}, 0, 100}, 6},
        // number 5 has no date: never in a period
        {"whole period", {TipoGrupo::Data, data("1900-01-01"), data("2100-01-01"), 0, 0}, 5},
        {"period to the day", {TipoGrupo::Data, data("1990-03-05"), data("1995-11-20"), 0, 0}, 4},
    };
    for (const auto& c : casos) EXPECT_EQ(conta(c.c), c.n) << c.nome;
}

TEST(DadosGraficos, CriterionLegendEntries) {
    CriterioCor cota{TipoGrupo::Cota, {}, {}, 100.456, 200};
    auto g = grupoDoCriterio(cota, cores::Vermelho);
    EXPECT_EQ(g.caption(), "Cota      100.46 a 200.00  ");
    EXPECT_EQ(g.caption(','), "Cota      100,46 a 200,00  ");
    EXPECT_EQ(grupoDoCriterio({TipoGrupo::Vazao, {}, {}, 0.5, 12}, 0).caption(),
              "Vazão     0.50 a 12.00  ");
    EXPECT_EQ(grupoDoCriterio({TipoGrupo::Medicao, {}, {}, 5, 12}, 0).caption(','),
              "Medição   5 a 12  ");
    CriterioCor per{TipoGrupo::Data, *Date::fromIso("1990-03-05"), *Date::fromIso("1995-11-20"), 0, 0};
    EXPECT_EQ(grupoDoCriterio(per, 0).caption(','), "Data      05/03/1990 a 20/11/1995  ");

    EXPECT_EQ(tipoDeTexto("Medição   "), TipoGrupo::Medicao);
    EXPECT_EQ(tipoDeTexto(" Vazão"), TipoGrupo::Vazao);
    EXPECT_FALSE(tipoDeTexto("Area"));
}

TEST(DadosGraficos, ColouringPaintsTheMatchesUnderTheCircleAndKeepsTheWalk) {
    Graficos gr;
    DadosGraficos d;
    d.carregar(fixture());
    d.redesenhar(gr.g());
    d.avancar(gr.g());  // group 1 a 2, at measurement 2
    size_t antes = gr.q.size();

    CriterioCor c{TipoGrupo::Cota, {}, {}, 200, 350};
    EXPECT_EQ(d.colorir(c, cores::Verde, gr.g()), 4u);
    EXPECT_EQ(gr.q.size(), antes + 4);
    EXPECT_EQ(contarMarcas(gr.q, cores::Verde, MarkCross), 4);
    EXPECT_EQ(contarMarcas(gr.a, cores::Verde, MarkCross), 3);  // 4 has no area
    for (auto* ch : gr.todos()) {
        EXPECT_EQ(ultimo(*ch).mark, MarkCircle);
        EXPECT_EQ(ultimo(*ch).x, ch == &gr.q ? 25 : ch == &gr.a ? 30 : 0.83);
    }
    EXPECT_EQ(d.corAtual(), cores::Azul);
    EXPECT_EQ(d.posicao(), 1u);
    EXPECT_EQ(d.selecoes().size(), 1u);
    ASSERT_EQ(d.grupos().size(), 2u);
    EXPECT_EQ(d.grupos()[1].caption(), "Cota      200.00 a 350.00  ");

    // the same again: painted twice, listed once
    d.colorir(c, cores::Verde, gr.g());
    EXPECT_EQ(contarMarcas(gr.q, cores::Verde, MarkCross), 8);
    EXPECT_EQ(d.grupos().size(), 3u);
    EXPECT_EQ(d.lista().size(), 2u);

    // walking on widens the walked group, never the criterion's entry
    d.avancar(gr.g());
    EXPECT_EQ(d.grupos()[0].caption(), "Medição   1 a 3  ");
    EXPECT_EQ(d.grupos()[2].caption(), "Cota      200.00 a 350.00  ");
    EXPECT_EQ(d.lista()[0].caption(), "Medição   1 a 3  ");
    EXPECT_EQ(d.lista()[1].caption(), "Cota      200.00 a 350.00  ");
    EXPECT_EQ(ultimo(gr.q).mark, MarkCircle);
    EXPECT_EQ(gr.q.items()[gr.q.size() - 2].color, cores::Azul);

    // nothing selected: nothing painted, no entry
    size_t n = gr.q.size();
    EXPECT_EQ(d.colorir({TipoGrupo::Cota, {}, {}, 300, 150}, cores::Aqua, gr.g()), 0u);
    EXPECT_EQ(gr.q.size(), n);
    EXPECT_EQ(d.grupos().size(), 3u);
}

TEST(DadosGraficos, ClickPicksTheFirstMeasurementWithTheItemsValues) {
    Graficos gr;
    DadosGraficos d;
    auto ms = fixture();
    ms.push_back(medida(7, 200.001, 50.004, 40, 1.25, nullptr));  // 3 again, to 2 decimals
    d.carregar(ms);
    d.redesenhar(gr.g());

    ChartItem it;
    it.x = 50.001;
    it.y = 200;
    EXPECT_EQ(d.medidaDoItem(Grandeza::Vazao, it), 2u);
    it.x = 40;
    EXPECT_EQ(d.medidaDoItem(Grandeza::Area, it), 2u);
    it.x = 1.25;
    EXPECT_EQ(d.medidaDoItem(Grandeza::Velocidade, it), 2u);
    it.x = 40;  // an area value on the discharge chart matches nothing
    EXPECT_FALSE(d.medidaDoItem(Grandeza::Vazao, it));
    it.x = 0;   // the measurement without area is not at area 0
    it.y = 250;
    EXPECT_FALSE(d.medidaDoItem(Grandeza::Area, it));

    d.novoGrupo(cores::Verde, gr.g());
    d.selecionar(5, Grandeza::Area, gr.a);
    EXPECT_EQ(d.posicao(), 5u);
    EXPECT_EQ(ultimo(gr.a).mark, MarkBoldCross);
    EXPECT_EQ(ultimo(gr.a).color, cores::Verde);
    EXPECT_EQ(ultimo(gr.a).x, 70);
    EXPECT_EQ(ultimo(gr.q).mark, MarkCircle);  // the other charts keep their circle
    EXPECT_EQ(ultimo(gr.q).x, 10);
    // the next walk replaces the bold cross like the circle
    size_t n = gr.a.size();
    d.avancar(gr.g());
    EXPECT_EQ(gr.a.size(), n + 1);
    EXPECT_EQ(ultimo(gr.a).mark, MarkCircle);
    EXPECT_EQ(d.grupos().back().caption(), "Medição   1 a 7  ");
}

TEST(DadosGraficos, SameMeasurementsIgnoresMandatoryCopies) {
    auto a = fixture();
    auto b = fixture();
    EXPECT_TRUE(mesmasMedidas(a, b));
    b.push_back(medida(9999, 1, 1, {}, {}, nullptr));
    b.back().Ponto_obrigatorio = 2;
    EXPECT_TRUE(mesmasMedidas(a, b));
    b[3].Area = 12;
    EXPECT_FALSE(mesmasMedidas(a, b));
    b = fixture();
    b.pop_back();
    EXPECT_FALSE(mesmasMedidas(a, b));
}

// ---------------------------------------------------------------- fitting the groups

TEST(GruposPontos, ConditionsOfEachKind) {
    struct Caso {
        GrupoPontos g;
        const char* condicao;
    } casos[] = {
        {{TipoGrupo::Medicao, "1", "3", 0}, "(numero >= 1 and numero <= 3)"},
        {{TipoGrupo::Cota, "150.00", "250.00", 0}, "(cota >= 150.00 and cota <= 250.00)"},
        {{TipoGrupo::Vazao, "0.50", "12.00", 0}, "(vazao >= 0.50 and vazao <= 12.00)"},
        {{TipoGrupo::Data, "05/03/1990", "20/11/1995", 0},
         "(data >= '03/05/1990' and data <= '11/20/1995')"},
    };
    for (const auto& c : casos) EXPECT_EQ(condicaoGrupo(c.g), c.condicao);
    EXPECT_EQ(descricaoGrupo(casos[1].g, ','), "Cota 150,00 a 250,00");
    EXPECT_EQ(descricaoGrupo(casos[3].g, ','), "Data 05/03/1990 a 20/11/1995");
    // a bound that is not of its kind never reaches the SQL text
    for (const GrupoPontos& g : {GrupoPontos{TipoGrupo::Cota, "1) or (1=1", "2", 0},
                                 GrupoPontos{TipoGrupo::Data, "05/03/1990", "31/02/1995", 0},
                                 GrupoPontos{TipoGrupo::Medicao, "", "2", 0}})
        EXPECT_THROW(condicaoGrupo(g), Error) << g.caption();
}

class AjusteGrupos : public ::testing::Test {
protected:
    void SetUp() override {
        dm.open(dir.path());
        db::Estacao e;
        e.Codigo = 1234;
        e.Descricao = "TESTE";
        est = dm.insertEstacao(e);
        // Q = 10 (h/100 - 0.5)^1.5, stages 100..450 cm, one a year from 1990
        for (int i = 0; i < 8; ++i) {
            db::Medida m;
            m.Estacao = static_cast<double>(est);
            m.Numero = i + 1;
            m.Cota = 100 + 50 * i;
            m.Vazao = 10 * std::pow(m.Cota / 100 - 0.5, 1.5);
            m.Data = Date{1990 + i, 6, 1};
            dm.insertMedida(m);
        }
        a = std::make_unique<fitting::Analise>(dm);
        a->IniciarAnalise(est);
    }
    test::TempDir dir;
    db::TDM dm;
    int64_t est = 0;
    std::unique_ptr<fitting::Analise> a;
};

TEST_F(AjusteGrupos, EachGroupBecomesASegmentAfterTheOthers) {
    int k1 = ajustarGrupo(*a, {TipoGrupo::Medicao, "1", "5", 0x0000FF}, fitting::AlgPotencial, 0);
    int k2 = ajustarGrupo(*a, {TipoGrupo::Data, "01/01/1994", "01/06/1997", 0x008000},
                          fitting::AlgPolinomial, 1);
    EXPECT_EQ(k1, 1);
    EXPECT_EQ(k2, 2);
    const auto& t1 = a->Trecho(1);
    EXPECT_EQ(t1.Pontos.size(), 5u);
    EXPECT_EQ(t1.Cor, 0x0000FFu);
    EXPECT_EQ(t1.Espessura, 2);
    EXPECT_NEAR(t1.H0, 0.5, 0.02);
    EXPECT_NEAR(t1.N, 1.5, 0.02);
    const auto& t2 = a->Trecho(2);
    EXPECT_EQ(t2.Pontos.size(), 4u);  // 1994, 1995, 1996, 1997 (on the last day)
    EXPECT_EQ(t2.Grau, 1);
    EXPECT_TRUE(a->AjusteFeito);
    EXPECT_EQ(a->CotaMinAjuste, 100);
    EXPECT_EQ(a->CotaMaxAjuste, 450);

    // a mandatory-point copy of another segment is not a measurement of the set
    db::Medida obr;
    obr.Estacao = static_cast<double>(est);
    obr.Numero = 10001;
    obr.Cota = 300;
    obr.Vazao = 99;
    obr.Ponto_obrigatorio = 1;
    dm.insertMedida(obr);
    int k3 = ajustarGrupo(*a, {TipoGrupo::Cota, "250.00", "350.00", 0}, fitting::AlgPolinomial, 1);
    EXPECT_EQ(a->Trecho(k3).Pontos.size(), 3u);

    // one measurement cannot carry a straight line: that segment goes again
    EXPECT_THROW(ajustarGrupo(*a, {TipoGrupo::Medicao, "3", "3", 0}, fitting::AlgPolinomial, 1),
                 Error);
    EXPECT_EQ(a->NumTrechos(), 3);
}

// The curve file: layout and formats, exact reload of the parameters, the
// load algorithm with its messages, and the read-only selection condition.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "common/inifile.h"
#include "curves/curvefile.h"
#include "db/datamodule.h"
#include "fitting/analise.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::curves;
using namespace tarvo::fitting;

namespace {

struct ArquivoCurvasTeste : ::testing::Test {
    test::TempDir dir;
    db::TDM dm;
    int64_t est = 0;

    void SetUp() override {
        dm.open(dir.path());
        db::Estacao e;
        e.Codigo = 12345678;
        e.Descricao = "PONTE";
        est = dm.insertEstacao(e);
        int n = 1;
        for (double h = 40; h <= 620; h += 20, ++n) {
            db::Medida m;
            m.Estacao = double(est);
            m.Numero = n;
            m.Cota = h;
            m.Vazao = 7.3 * std::pow(h / 100 - 0.23, 1.7) * (1 + 0.01 * ((n * 7) % 5 - 2));
            dm.insertMedida(m);
        }
        for (auto [x, y] : {std::pair{0.0, 900.0}, {30.0, 15.0}, {60.0, 880.0}})
            dm.insertPonto(db::Ponto{double(est), x, y, 0, {}});
    }

    std::filesystem::path arquivo(const std::string& nome, const std::string& texto) {
        auto p = dir / nome;
        test::writeFile(p, texto);
        return p;
    }

    // An analysis with a power law up to 300 cm and a polynomial of degree 5 above.
    void ajustar(Analise& a) {
        a.IniciarAnalise(est);
        PedidoTrecho p;
        p.Algoritmo = AlgPotencial;
        p.Parm = 0;
        p.Cor = 0x0080FF;
        p.Limites = {{FragmentoCotaFim(300), "até a cota 300"}};
        ASSERT_TRUE(a.AdicionarTrecho(p).Adicionado);
        p.Algoritmo = AlgPolinomial;
        p.Parm = 5;
        p.Cor = 0x0000FF;
        p.Espessura = 3;
        p.Limites = {{FragmentoCotaInicio(280), "iniciando na cota 280"}};
        ASSERT_TRUE(a.AdicionarTrecho(p).Adicionado);
    }
};

} // namespace

TEST(FormatosDoArquivo, NumerosECores) {
    EXPECT_EQ(NumeroArquivo(1.6789, 2, 7, '.'), "1.68");
    EXPECT_EQ(NumeroArquivo(0.00042, 2, 7, '.'), "0.00");
    EXPECT_EQ(NumeroArquivo(123456.789, 2, 7, '.'), "123456.80");
    EXPECT_EQ(NumeroArquivo(-2.5, 2, 7, ','), "-2,50");
    EXPECT_EQ(NumeroArquivo(12345678.9, 2, 7, '.'), "1.234568E+07");
    EXPECT_EQ(NumeroArquivo(3.14159265, 5, 10, '.'), "3.14159");

    // The keys read back keep every digit they need, in the caller's separator.
    for (double v : {0.35, 38.642791550645995, -1.5901784638341502e-05, 1e-300, 6.02e23, 0.0, -0.1, 2.0 / 3})
        for (char sep : {'.', ','}) {
            const std::string t = NumeroExato(v, 2, sep);
            const auto back = LerNumero(t);
            ASSERT_TRUE(back) << t;
            EXPECT_EQ(*back, v) << t;
        }
    EXPECT_EQ(NumeroExato(0.35, 2, '.'), "0.35");
    EXPECT_EQ(NumeroExato(2, 2, ','), "2,00");
    EXPECT_EQ(NumeroExato(-1.5901784638341502e-05, 5, '.'), "-0.000015901784638341502");
    // Either separator reads; a text that could hold a thousands separator does not.
    EXPECT_EQ(LerNumero("1,5"), 1.5);
    EXPECT_EQ(LerNumero(" -0,000015 "), -0.000015);
    EXPECT_EQ(LerNumero("1,5E-20"), 1.5e-20);
    for (const char* t : {"1.234,5", "1,234.5", "1,2,3", "1..2", ",", "", "1,5x", "NAN", "INF"})
        EXPECT_FALSE(LerNumero(t)) << t;

    EXPECT_EQ(TextoCor(0x0000FF), "clRed");
    EXPECT_EQ(TextoCor(0x0080FF), "$000080FF");
    EXPECT_EQ(TextoCor(0x8000000F), "clBtnFace");
    EXPECT_EQ(LerCor("CLNAVY"), 0x800000u);
    EXPECT_EQ(LerCor("$000080FF"), 0x0080FFu);
    EXPECT_EQ(LerCor("255"), 255u);
    EXPECT_FALSE(LerCor("vermelho"));
}

TEST_F(ArquivoCurvasTeste, GravaNaOrdemEFormatosDoArquivo) {
    Analise a(dm);
    ajustar(a);
    const std::string t = TextoArquivoCurvas(a, '.');
    const TTrecho& p = a.Trecho(1);
    const std::string esperado1 =
        "[ESTACAO]\r\nCODIGO=12345678\r\n\r\n[CURVAS]\r\nNTRECHOS=2\r\n\r\n[CURVA_1]\r\n"
        "SQL=((cota <= 300 and ponto_obrigatorio = 0)  ) or ( estacao = " + std::to_string(est) +
        " and ponto_obrigatorio = 1  )  \r\nTIPO=2\r\nALGORITMO=1\r\nH0=" + NumeroExato(p.H0, 2, '.') +
        "\r\nK=" + NumeroExato(p.A, 2, '.') + "\r\nM=" + NumeroExato(p.N, 2, '.') + "\r\nR=" +
        NumeroExato(p.R, 2, '.') +
        "\r\nESPESSURA=2\r\nLIM1=0.00\r\nLIM2=0.00\r\nDAT1=\r\nDAT2=\r\nMINSECY=15.00\r\nCOTAMIN=40.00\r\n"
        "COTAMAX=300.00\r\n";
    EXPECT_EQ(t.substr(0, esperado1.size()), esperado1);
    // Keys added later follow COR, so the known ones keep their places.
    EXPECT_NE(t.find("COR=$000080FF\r\nREFINARH0=0\r\n\r\n[CURVA_2]\r\n"), std::string::npos);
    const auto c2 = t.find("[CURVA_2]");
    const std::string s2 = t.substr(c2);
    // Polynomial: GRAU and six coefficients between ALGORITMO and ESPESSURA, no H0.
    const auto pos = [&](const char* k) { return s2.find(std::string("\r\n") + k + "="); };
    EXPECT_LT(pos("ALGORITMO"), pos("GRAU"));
    EXPECT_LT(pos("GRAU"), pos("PARMPOLI0"));
    EXPECT_LT(pos("PARMPOLI5"), pos("ESPESSURA"));
    EXPECT_EQ(pos("PARMPOLI6"), std::string::npos);
    EXPECT_EQ(pos("H0"), std::string::npos);
    EXPECT_NE(s2.find("ESPESSURA=3\r\n"), std::string::npos);
    EXPECT_NE(s2.find("COR=clRed\r\n"), std::string::npos);

    // An empty curve set: only the station.
    a.IniciarAnalise(est);
    EXPECT_EQ(TextoArquivoCurvas(a, '.'), "[ESTACAO]\r\nCODIGO=12345678\r\n");
    Analise vazia(dm);
    try {
        TextoArquivoCurvas(vazia, '.');
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Nao ha estacao selecionada");
    }
}

TEST_F(ArquivoCurvasTeste, IdaEVoltaExata) {
    for (char sep : {'.', ','}) {
        Analise a(dm);
        ajustar(a);
        // Parameters by hand, as the manual fit leaves them.
        a.Trecho(1).H0 = 0.2345678901;
        a.Trecho(1).A = 7.123456789012345;
        const auto f = dir / "curvas.txt";
        SalvarCurvas(a, f, sep);

        Analise b(dm);
        EXPECT_EQ(CarregarCurvas(b, f), 2);
        EXPECT_EQ(b.IdEstacao(), est);
        ASSERT_EQ(b.NumTrechos(), 2);
        for (int k = 1; k <= 2; ++k) {
            const TTrecho& x = a.Trecho(k);
            const TTrecho& y = b.Trecho(k);
            EXPECT_EQ(y.Algoritmo, x.Algoritmo);
            EXPECT_EQ(y.Grau, x.Grau);
            EXPECT_EQ(y.H0, x.H0);
            EXPECT_EQ(y.A, x.A);
            EXPECT_EQ(y.N, x.N);
            EXPECT_EQ(y.R, x.R);
            EXPECT_EQ(y.ParmPoli, x.ParmPoli);
            EXPECT_EQ(y.PoliCentro, x.PoliCentro);
            EXPECT_EQ(y.PoliEscala, x.PoliEscala);
            EXPECT_EQ(y.PoliCentrado, x.PoliCentrado);
            EXPECT_EQ(y.RefinarH0, x.RefinarH0);
            EXPECT_EQ(y.Cor, x.Cor);
            EXPECT_EQ(y.Espessura, x.Espessura);
            EXPECT_EQ(y.Tipo, 2);
            EXPECT_EQ(y.NumPontos(), x.NumPontos());
            // The same curve at every stage.
            for (double h = x.CotaMin; h <= x.CotaMax; h += 7)
                EXPECT_EQ(VazaoCalculada(y, h), VazaoCalculada(x, h)) << h;
        }
        EXPECT_TRUE(b.AjusteFeito);
        EXPECT_EQ(b.CotaMaxAjuste, a.CotaMaxAjuste);
        EXPECT_EQ(b.CotaMinAjuste, a.CotaMinAjuste);
        // The condition comes back as one line with two blanks per former break.
        EXPECT_EQ(b.Trecho(1).Criterios.size(), 1u);
        EXPECT_EQ(b.Trecho(1).Criterios[0].find('\n'), std::string::npos);
        // Written with either separator, the file reads back the same.
        Analise c(dm);
        ASSERT_EQ(CarregarCurvas(c, f), 2);
        EXPECT_EQ(c.Trecho(1).H0, a.Trecho(1).H0);
        EXPECT_EQ(c.Trecho(2).ParmPoli, a.Trecho(2).ParmPoli);
    }
}

TEST_F(ArquivoCurvasTeste, CarregamentoEMensagens) {
    Analise a(dm);
    ajustar(a);
    const int n = a.NumTrechos();

    auto recusa = [&](const std::filesystem::path& f) -> std::string {
        try {
            CarregarCurvas(a, f);
        } catch (const Error& e) {
            EXPECT_EQ(a.NumTrechos(), n) << "a análise em curso não muda";
            return e.what();
        }
        return "(aceito)";
    };
    EXPECT_EQ(recusa(arquivo("a.txt", "[CURVAS]\r\nNTRECHOS=0\r\n")),
              "Arquivo nao tem codigo de estacao definido!");
    EXPECT_EQ(recusa(arquivo("b.txt", "[ESTACAO]\r\nCODIGO=999\r\n")),
              "Estacao nao existe na base de dados do Curva Tarvo");
    EXPECT_EQ(recusa(arquivo("c.txt", "[ESTACAO]\r\nCODIGO=012345678\r\n")),
              "Estacao nao existe na base de dados do Curva Tarvo");
    // A number that does not convert: file, section, key and line.
    const std::string ruim =
        "[estacao]\r\ncodigo=12345678\r\n[CURVAS]\r\nNTRECHOS=1\r\n[CURVA_1]\r\nSQL=cota > 0\r\n"
        "ALGORITMO=1\r\nH0=0,2,5\r\nK=1\r\nM=1\r\nR=1\r\nCOR=clRed\r\n";
    const std::string m = recusa(arquivo("d.txt", ruim));
    EXPECT_NE(m.find("d.txt"), std::string::npos) << m;
    EXPECT_NE(m.find("seção CURVA_1, chave H0 (linha 8)"), std::string::npos) << m;
    // A section announced but missing.
    EXPECT_NE(recusa(arquivo("e.txt", "[ESTACAO]\r\nCODIGO=12345678\r\n[CURVAS]\r\nNTRECHOS=2\r\n"))
                  .find("CURVA_1"),
              std::string::npos);

    // Without NTRECHOS the sections present are loaded; the keys that are
    // not read back change nothing; GRAU and ESPESSURA have defaults.
    const std::string bom =
        "[ESTACAO]\r\nCODIGO=12345678\r\n[CURVA_1]\r\nSQL=cota >= 100  \r\nALGORITMO=1\r\n"
        "H0=0.25\r\nK=7.5\r\nM=1.6\r\nR=0.99\r\nCOTAMIN=99999\r\nLIM1=5\r\nDAT1=lixo\r\nCOR=$00FF0000\r\n";
    EXPECT_EQ(CarregarCurvas(a, arquivo("f.txt", bom)), 1);
    ASSERT_EQ(a.NumTrechos(), 1);
    EXPECT_EQ(a.Trecho(1).H0, 0.25);
    EXPECT_EQ(a.Trecho(1).A, 7.5);
    EXPECT_EQ(a.Trecho(1).Espessura, 2);
    EXPECT_EQ(a.Trecho(1).Cor, 0xFF0000u);
    EXPECT_EQ(a.Trecho(1).CotaMin, 100);

    // A file with only the station resets the analysis and builds nothing.
    EXPECT_EQ(CarregarCurvas(a, arquivo("g.txt", "[ESTACAO]\r\nCODIGO=12345678\r\n")), 0);
    EXPECT_EQ(a.NumTrechos(), 0);
    EXPECT_FALSE(a.AjusteFeito);

    // A segment of one measurement is kept but does not widen the range.
    const std::string um =
        "[ESTACAO]\r\nCODIGO=12345678\r\n[CURVAS]\r\nNTRECHOS=1\r\n[CURVA_1]\r\nSQL=cota = 100\r\n"
        "ALGORITMO=2\r\nGRAU=1\r\nPARMPOLI0=3\r\nPARMPOLI1=0\r\nCOR=clRed\r\n";
    EXPECT_EQ(CarregarCurvas(a, arquivo("h.txt", um), '.'), 1);
    EXPECT_EQ(a.Trecho(1).NumPontos(), 1);
    EXPECT_FALSE(a.AjusteFeito);
    EXPECT_EQ(a.CotaMaxAjuste, -10000);
}

TEST_F(ArquivoCurvasTeste, CondicaoSomenteLeitura) {
    Analise a(dm);
    ajustar(a);
    const size_t linhas = dm.qu_medida1(est).size();
    auto tenta = [&](const std::string& sql) -> std::string {
        const auto f = arquivo("x.txt", "[ESTACAO]\r\nCODIGO=12345678\r\n[CURVAS]\r\nNTRECHOS=1\r\n"
                                        "[CURVA_1]\r\nSQL=" + sql + "\r\nALGORITMO=2\r\nGRAU=1\r\n"
                                        "PARMPOLI0=0\r\nPARMPOLI1=1\r\nCOR=clRed\r\n");
        try {
            CarregarCurvas(a, f);
        } catch (const Error& e) {
            return e.what();
        }
        return "(aceito)";
    };
    // A second statement, a write, another table: all refused before anything changes.
    for (const std::string sql : {"1); delete from medida; --", "1); drop table medida; --",
                                  "cota > 0 and exists (select 1 from estacao)",
                                  "1) union select * from ponto where (1", "1); select 2; --",
                                  "cota > 0 and load_extension('x') is null"}) {
        const std::string m = tenta(sql);
        EXPECT_NE(m.find("seção CURVA_1, chave SQL"), std::string::npos) << sql << " → " << m;
        EXPECT_EQ(a.NumTrechos(), 2) << sql;
    }
    EXPECT_EQ(dm.qu_medida1(est).size(), linhas);
    EXPECT_EQ(dm.qu_ponto1(est).size(), 3u);

    // Rows of another station cannot be pulled in through the condition.
    db::Estacao e2;
    e2.Codigo = 77;
    const int64_t est2 = dm.insertEstacao(e2);
    for (int i = 1; i <= 5; ++i) {
        db::Medida m;
        m.Estacao = double(est2);
        m.Numero = 500 + i;
        m.Cota = 100 * i;
        m.Vazao = i;
        dm.insertMedida(m);
    }
    EXPECT_EQ(tenta("1) union select * from medida where (1"), "(aceito)");
    for (const auto& r : a.Trecho(1).Pontos) EXPECT_EQ(r.Estacao, double(est));
    EXPECT_EQ(tenta("cota > 0 or estacao = " + std::to_string(est2)), "(aceito)");
    EXPECT_EQ(size_t(a.Trecho(1).NumPontos()), linhas);
}

TEST(ArquivoCurvasPolinomio, CotasAltasIdaEVoltaEArquivoAntigo) {
    // Stages of the order of 57,600 cm (station 58096000): the centred
    // polynomial goes to the file and comes back exactly; a file without the
    // centred keys loads from the raw coefficients, as it always did.
    test::TempDir dir;
    db::TDM dm;
    dm.open(dir.path());
    db::Estacao e;
    e.Codigo = 58096000;
    e.Descricao = "JACAREI";
    const int64_t est = dm.insertEstacao(e);
    for (int i = 0; i < 60; ++i) {
        db::Medida m;
        m.Estacao = double(est);
        m.Numero = i + 1;
        m.Cota = 57577 + std::round(i * 263.0 / 59);
        const double d = m.Cota - 57577;
        m.Vazao = 50 + 0.9 * d + 0.004 * d * d + 0.8 * ((i * 37) % 11 - 5);
        dm.insertMedida(m);
    }
    Analise a(dm);
    a.IniciarAnalise(est);
    PedidoTrecho p;
    p.Algoritmo = AlgPolinomial;
    p.Parm = 8;
    ASSERT_TRUE(a.AdicionarTrecho(p).Adicionado);
    const TTrecho& x = a.Trecho(1);
    ASSERT_GT(x.PoliEscala, 0);
    const auto f = dir / "jacarei.txt";
    SalvarCurvas(a, f, ',');
    const std::string texto = test::readFile(f);
    EXPECT_NE(texto.find("\r\nPOLICENTRO="), std::string::npos);
    EXPECT_NE(texto.find("\r\nPOLICENTRADO8="), std::string::npos);
    EXPECT_LT(texto.find("\r\nCOR="), texto.find("\r\nPOLICENTRO="));  // new keys after the known ones
    EXPECT_NE(texto.find("\r\nPARMPOLI8="), std::string::npos);

    Analise b(dm);
    ASSERT_EQ(CarregarCurvas(b, f), 1);
    for (const auto& m : x.Pontos) EXPECT_EQ(VazaoCalculada(b.Trecho(1), m.Cota), VazaoCalculada(x, m.Cota));
    EXPECT_EQ(b.DesviosTexto, a.DesviosTexto);

    // The same file as written before the centred keys existed.
    std::string antigo;
    size_t pos = 0;
    while (pos < texto.size()) {
        size_t fim = texto.find("\r\n", pos);
        fim = fim == std::string::npos ? texto.size() : fim + 2;
        const std::string l = texto.substr(pos, fim - pos);
        if (l.rfind("POLI", 0) != 0) antigo += l;
        pos = fim;
    }
    const auto g = dir / "antigo.txt";
    test::writeFile(g, antigo);
    Analise c(dm);
    ASSERT_EQ(CarregarCurvas(c, g), 1);
    const TTrecho& y = c.Trecho(1);
    EXPECT_EQ(y.PoliEscala, 0);
    EXPECT_EQ(y.ParmPoli, x.ParmPoli);
    for (const auto& m : x.Pontos) {
        double q = x.ParmPoli[0], pw = 1;
        for (int j = 1; j <= 8; ++j) q += x.ParmPoli[j] * (pw *= m.Cota);
        EXPECT_EQ(VazaoCalculada(y, m.Cota), q);
    }

    // A bad centred key is named.
    std::string ruim = texto;
    const auto k = ruim.find("POLIESCALA=");
    ruim.replace(k, ruim.find("\r\n", k) - k, "POLIESCALA=0");
    const auto h = dir / "ruim.txt";
    test::writeFile(h, ruim);
    Analise d(dm);
    try {
        CarregarCurvas(d, h);
        FAIL();
    } catch (const Error& err) {
        EXPECT_NE(std::string(err.what()).find("chave POLIESCALA"), std::string::npos) << err.what();
    }
}

TEST_F(ArquivoCurvasTeste, OpcaoDeRefinarH0VaiAoArquivo) {
    Analise a(dm);
    a.IniciarAnalise(est);
    PedidoTrecho p;
    p.Algoritmo = AlgPotencial;
    p.RefinarH0 = true;
    ASSERT_TRUE(a.AdicionarTrecho(p).Adicionado);
    EXPECT_TRUE(a.Trecho(1).RefinarH0);
    const auto f = dir / "refinado.txt";
    SalvarCurvas(a, f, '.');
    const std::string texto = test::readFile(f);
    EXPECT_NE(texto.find("\r\nREFINARH0=1\r\n"), std::string::npos);
    Analise b(dm);
    ASSERT_EQ(CarregarCurvas(b, f), 1);
    EXPECT_TRUE(b.Trecho(1).RefinarH0);
    EXPECT_EQ(b.Trecho(1).H0, a.Trecho(1).H0);
    // The refit behind the load refined too, so the search still describes h0.
    EXPECT_TRUE(b.Trecho(1).Busca.Descreve(b.Trecho(1).H0));
    std::string ruim = texto;
    ruim.replace(ruim.find("REFINARH0=1"), 11, "REFINARH0=2");
    test::writeFile(f, ruim);
    Analise c(dm);
    try {
        CarregarCurvas(c, f);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("chave REFINARH0"), std::string::npos) << e.what();
    }
}

TEST_F(ArquivoCurvasTeste, PolinomioSemCurvaCarregaSemValores) {
    // A segment stored after a failed polynomial fit (degree −1) has no
    // curve: it loads, draws nothing and its deviations read "indefinido",
    // instead of a curve at Q = 0 with −100 % everywhere.
    const auto f = arquivo("sem_curva.txt",
                           "[ESTACAO]\r\nCODIGO=12345678\r\n[CURVAS]\r\nNTRECHOS=1\r\n[CURVA_1]\r\n"
                           "SQL=cota >= 200\r\nTIPO=2\r\nALGORITMO=2\r\nGRAU=-1\r\nESPESSURA=2\r\nCOR=clRed\r\n");
    Analise a(dm);
    ASSERT_EQ(CarregarCurvas(a, f, '.'), 1);
    const TTrecho& t = a.Trecho(1);
    EXPECT_EQ(t.Grau, -1);
    EXPECT_TRUE(a.PontosCurva(1).empty());
    EXPECT_FALSE(VazaoCalculadaOpcional(t, 300));
    int indefinidos = 0;
    for (const auto& s : a.DesviosTexto) indefinidos += s == kDesvioIndefinido;
    EXPECT_EQ(indefinidos, t.NumPontos());
    EXPECT_GT(indefinidos, 0);
}

// Curve files that read as numbers but hold values no fit gives are refused
// with the file, section, key and line; the line ends of other systems and a
// byte order mark are read; a condition that would run for ever is stopped
// and nothing changes; loading a file takes no write lock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>

#include "common/error.h"
#include "curves/curvefile.h"
#include "curves/validacao.h"
#include "db/datamodule.h"
#include "fitting/analise.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::curves;

namespace {

// A sound file of one power-law and one polynomial segment; `troca` replaces
// keys ("CURVA_1/M" -> value; an empty value drops the key).
std::string arquivoCurvas(const std::map<std::string, std::string>& troca = {},
                          const std::string& fimLinha = "\r\n") {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> secoes = {
        {"ESTACAO", {{"CODIGO", "12345678"}}},
        {"CURVAS", {{"NTRECHOS", "2"}}},
        {"CURVA_1",
         {{"SQL", "cota <= 300"}, {"TIPO", "2"}, {"ALGORITMO", "1"}, {"H0", "0.23"}, {"K", "7.3"},
          {"M", "1.7"}, {"R", "0.99"}, {"ESPESSURA", "2"}, {"COR", "clRed"}}},
        {"CURVA_2",
         {{"SQL", "cota > 300"}, {"TIPO", "2"}, {"ALGORITMO", "2"}, {"GRAU", "2"},
          {"PARMPOLI0", "1.5"}, {"PARMPOLI1", "0.02"}, {"PARMPOLI2", "0.0001"},
          {"ESPESSURA", "3"}, {"COR", "clBlue"}}},
    };
    std::string t;
    for (auto& [nome, chaves] : secoes) {
        t += "[" + nome + "]" + fimLinha;
        for (auto& [k, v] : chaves) {
            // Replacements are looked up as "SECTION/KEY".
            auto it = troca.find(nome + "/" + k);
            if (it == troca.end())
                t += k + "=" + v + fimLinha;
            else if (!it->second.empty())
                t += k + "=" + it->second + fimLinha;
        }
        // A blank line ends each section and counts as a line in the messages.
        t += fimLinha;
    }
    return t;
}

TEST(ValoresDoArquivoDeCurvas, ValoresQueNenhumAjusteDaSaoRecusadosComChaveELinha) {
    struct Caso {
        std::map<std::string, std::string> troca;
        const char* onde;  // what the message must name
    };
    // Values outside each accepted range: NTRECHOS 101 (100 loads), GRAU 0, −2 and 9 (1 and 2
    // load), M 1e308, 0 and −1.5 (20 loads), R 1e200 (−10 loads), ESPESSURA 0, −5 and 100000 (1
    // and 20 load), plus zero or negative K and huge H0 and polynomial terms.
    const Caso casos[] = {
        {{{"CURVAS/NTRECHOS", "101"}}, "seção CURVAS, chave NTRECHOS (linha 5)"},
        {{{"CURVA_2/GRAU", "0"}}, "seção CURVA_2, chave GRAU"},
        {{{"CURVA_2/GRAU", "-2"}}, "seção CURVA_2, chave GRAU"},
        {{{"CURVA_2/GRAU", "9"}}, "seção CURVA_2, chave GRAU"},
        {{{"CURVA_1/ALGORITMO", "99"}}, "seção CURVA_1, chave ALGORITMO (linha 10)"},
        {{{"CURVA_1/ALGORITMO", "0"}}, "seção CURVA_1, chave ALGORITMO"},
        {{{"CURVA_1/M", "1e308"}}, "seção CURVA_1, chave M (linha 13)"},
        {{{"CURVA_1/M", "0"}}, "chave M"},
        {{{"CURVA_1/M", "-1.5"}}, "chave M"},
        {{{"CURVA_1/H0", "-1e300"}}, "seção CURVA_1, chave H0"},
        {{{"CURVA_1/K", "0"}}, "chave K"},
        {{{"CURVA_1/K", "-7"}}, "chave K"},
        {{{"CURVA_1/R", "1e200"}}, "chave R"},
        {{{"CURVA_1/ESPESSURA", "100000"}}, "seção CURVA_1, chave ESPESSURA"},
        {{{"CURVA_1/ESPESSURA", "-5"}}, "chave ESPESSURA"},
        {{{"CURVA_1/ESPESSURA", "0"}}, "chave ESPESSURA"},
        {{{"CURVA_2/PARMPOLI1", "1e300"}}, "seção CURVA_2, chave PARMPOLI1"},
    };
    for (const auto& c : casos) {
        const std::string texto = arquivoCurvas(c.troca);
        try {
            // Parses text only, with no database. The name is used only in messages, and '.' is
            // the separator.
            LerTextoCurvas(texto, "x.crv", '.');
            // Names the first replaced key of the case that slipped through.
            ADD_FAILURE() << "aceito: " << c.troca.begin()->first << "=" << c.troca.begin()->second;
        } catch (const Error& e) {
            const std::string m = e.what();
            // Every message must open with the file name.
            EXPECT_EQ(m.rfind("Arquivo \"x.crv\", ", 0), 0u) << m;
            EXPECT_NE(m.find(c.onde), std::string::npos) << m;
        }
    }
}

TEST(ValoresDoArquivoDeCurvas, LimitesAceitos) {
    // The edges of each range still load.
    for (const auto& troca : std::vector<std::map<std::string, std::string>>{
             {{"CURVA_1/ESPESSURA", "1"}, {"CURVA_2/ESPESSURA", "20"}},
             {{"CURVA_1/M", "20"}, {"CURVA_1/R", "-10"}},
             {{"CURVAS/NTRECHOS", ""}},
             {{"CURVA_2/GRAU", "1"}, {"CURVA_2/PARMPOLI2", ""}}}) {
        // A missing NTRECHOS still loads, as does degree 1 with PARMPOLI2 dropped.
        EXPECT_NO_THROW(LerTextoCurvas(arquivoCurvas(troca), "x.crv", '.'));
    }
    // A hundred segments with LF line ends, the top of the NTRECHOS range.
    std::string cem = "[ESTACAO]\nCODIGO=1\n[CURVAS]\nNTRECHOS=100\n";
    for (int n = 1; n <= 100; ++n)
        cem += "[CURVA_" + std::to_string(n) + "]\nSQL=cota > 0\nALGORITMO=2\nGRAU=1\nPARMPOLI0=1\n"
               "PARMPOLI1=2\nCOR=clRed\n";
    EXPECT_EQ(LerTextoCurvas(cem, "x.crv", '.').Curvas.size(), 100u);
}

TEST(ValoresDoArquivoDeCurvas, FinsDeLinhaEMarcaDeOrdem) {
    // The UTF-8 byte order mark.
    const std::string bom = "\xEF\xBB\xBF";
    // CRLF, LF, CR alone, and the mark in front of CRLF and of CR.
    for (const auto& texto : {arquivoCurvas({}, "\r\n"), arquivoCurvas({}, "\n"), arquivoCurvas({}, "\r"),
                              bom + arquivoCurvas({}, "\r\n"), bom + arquivoCurvas({}, "\r")}) {
        const auto a = LerTextoCurvas(texto, "x.crv", '.');
        EXPECT_EQ(a.Codigo, "12345678");
        ASSERT_EQ(a.Curvas.size(), 2u);
        EXPECT_DOUBLE_EQ(a.Curvas[0].M, 1.7);
        EXPECT_EQ(a.Curvas[1].Grau, 2);
    }
    // Lines are counted the same way with CR alone.
    try {
        LerTextoCurvas(arquivoCurvas({{"CURVA_1/M", "0"}}, "\r"), "x.crv", '.');
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("chave M (linha 13)"), std::string::npos) << e.what();
    }
}

// Station 12345678 matches CODIGO in arquivoCurvas. Thirty measurements run from 40 to 620,
// following exactly 7.3·(h/100 − 0.23)^1.7, the law of CURVA_1. Both segment conditions (up to 300
// and above 300) select data.
struct CargaDeCurvas : ::testing::Test {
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
            m.Vazao = 7.3 * std::pow(h / 100 - 0.23, 1.7);
            dm.insertMedida(m);
        }
    }
    // Every call overwrites the same c.crv.
    std::filesystem::path escrever(const std::string& texto) {
        auto p = dir / "c.crv";
        test::writeFile(p, texto);
        return p;
    }
};

TEST_F(CargaDeCurvas, CondicaoSemFimEInterrompidaENadaMuda) {
    fitting::Analise a(dm);
    // A sound load first, so the test can check that a failed load keeps it.
    ASSERT_EQ(CarregarCurvas(a, escrever(arquivoCurvas()), '.'), 2);
    // A six-way join of the 30 measurements (30^6 ≈ 729 million rows), and a string nearly a
    // billion characters wide.
    for (const char* sql : {"(select count(*) from medida a, medida b, medida c, medida d, medida e, medida f) > 0",
                            "length(printf('%.*c', 999999999, 'x')) > 0"}) {
        const auto inicio = std::chrono::steady_clock::now();
        try {
            CarregarCurvas(a, escrever(arquivoCurvas({{"CURVA_2/SQL", sql}})), '.');
            ADD_FAILURE() << "aceito: " << sql;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("seção CURVA_2, chave SQL"), std::string::npos) << e.what();
        }
        // Each condition must be stopped well before it would finish.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10)) << sql;
        EXPECT_EQ(a.NumTrechos(), 2) << sql;  // the analysis loaded before stays
    }
    // The budget is gone once the load is over: a slow statement of our own runs.
    auto st = dm.db().prepare("select length(printf('%.*c', 20000000, 'x'))");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.getInt(0), 20000000);
}

TEST_F(CargaDeCurvas, H0AcimaDeTodasAsCotasDoTrechoERecusado) {
    fitting::Analise a(dm);
    try {
        // H0 = 3.5 m is 350 cm, while CURVA_1 selects stages from 40 to 300.
        CarregarCurvas(a, escrever(arquivoCurvas({{"CURVA_1/H0", "3.5"}})), '.');
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("seção CURVA_1, chave H0"), std::string::npos) << e.what();
    }
    // Because the load was refused, the analysis never took the station.
    EXPECT_EQ(a.IdEstacao(), 0);
}

TEST_F(CargaDeCurvas, CarregaEnquantoOutraConexaoGrava) {
    // Another connection holds a write transaction: a load only reads, so it
    // neither waits nor fails.
    db::Database outra = db::Database::open((dir.path() / db::TDM::kFileName).string(), false);
    db::Transaction t(outra);
    // The update matches no row, but it makes the other connection's transaction a writer until t
    // is destroyed.
    outra.exec("update estacao set descricao = 'OUTRA' where 0");
    fitting::Analise a(dm);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(CarregarCurvas(a, escrever(arquivoCurvas()), '.'), 2);
    // The load must not sit waiting for the writer to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
}

} // namespace

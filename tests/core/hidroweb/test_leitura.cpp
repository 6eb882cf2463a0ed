// Reading HidroWeb tables and zips: the header found after the preamble in
// either encoding, columns taken by name, day serials, the cumulative
// Verticais field, and every kind of bad input refused with file, line and
// column.
#include <gtest/gtest.h>

#include <sstream>

#include "common/error.h"
#include "hidrowebfixture.h"
#include "import/hidroweb/hidroweb.h"
#include "import/hidroweb/tabela.h"

using namespace tarvo;
using namespace tarvo::import::hidroweb;
using hwfix::latin1;

namespace {

// Returns the message of a thrown Error, or a text containing none of the expected fragments. A
// missing error therefore fails every find check and prints what came back. Other exception types
// are not caught here.
std::string erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(nenhum erro)";
}

// Parses the bytes as a stream under the given file name, which error messages quote.
ConteudoTabela le(const std::string& bytes, const std::string& nome = "t.csv") {
    std::istringstream in(bytes);
    return lerTabela(in, nome);
}

} // namespace

TEST(LeituraHidroWeb, GaugingsFoundByColumnNamesInEitherEncoding) {
    struct Caso {
        const char* nome;
        std::string bytes;
        long linhaCabecalho;
    } casos[] = {
        {"latin1, 10 linhas de preâmbulo", latin1(hwfix::resumoUtf8(0)), 11},
        {"latin1, 13 linhas de preâmbulo", latin1(hwfix::resumoUtf8(3)), 14},
        {"utf8 com BOM", "\xEF\xBB\xBF" + hwfix::resumoUtf8(1), 12},
        {"utf8 sem BOM, outra ordem de colunas", hwfix::resumoOutraOrdemUtf8(), 14},
        {"latin1, outra ordem de colunas, fim de linha LF", [] {
             std::string s = latin1(hwfix::resumoOutraOrdemUtf8());
             std::string t;
             for (char c : s)
                 if (c != '\r') t += c;
             return t;
         }(), 14},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto t = le(c.bytes);
        EXPECT_EQ(t.tabela, Tabela::Medicoes);
        EXPECT_EQ(t.codigo, 37340000);
        ASSERT_EQ(t.medicoes.size(), 7u);
        auto& m = t.medicoes[0];
        // Lines count from the top of the file, so the first gauging sits on the line right after
        // the header.
        EXPECT_EQ(m.linha, c.linhaCabecalho + 1);
        EXPECT_EQ(m.nivel, 2);
        EXPECT_EQ(m.data, (Date{1969, 7, 10}));
        EXPECT_EQ(m.hora, "09:00");
        EXPECT_EQ(m.numero, 180);
        EXPECT_EQ(m.cota, 82.0);
        EXPECT_DOUBLE_EQ(*m.vazao, 1.71);
        EXPECT_DOUBLE_EQ(*m.area, 4.79);
        EXPECT_DOUBLE_EQ(*m.velocidade, 0.357);
        EXPECT_DOUBLE_EQ(*m.largura, 22.3);
        EXPECT_DOUBLE_EQ(*m.profundidade, 0.21);
        EXPECT_EQ(t.medicoes[1].hora, "");
        // A written zero discharge stays 0.0, while an empty area field gives no value, so the two
        // cases are told apart.
        EXPECT_EQ(t.medicoes[3].vazao, 0.0);
        EXPECT_FALSE(t.medicoes[3].area.has_value());
    }
}

// Curve validity periods may be written as day serials or as dd/mm/yyyy dates.
TEST(LeituraHidroWeb, CurvesTakeDaySerialsOrDates) {
    auto t = le(latin1(hwfix::curvasUtf8()));
    ASSERT_EQ(t.curvas.size(), 3u);
    EXPECT_EQ(t.curvas[0].inicio, (Date{1969, 4, 24}));
    EXPECT_EQ(t.curvas[0].fim, (Date{1974, 5, 10}));
    // The curve number is kept as the text found, 01/.
    EXPECT_EQ(t.curvas[0].numero, "01/");
    EXPECT_DOUBLE_EQ(*t.curvas[0].a, 20.2285);
    EXPECT_DOUBLE_EQ(*t.curvas[0].h0, 0.47);
    EXPECT_DOUBLE_EQ(*t.curvas[0].n, 2.37);
    EXPECT_EQ(t.curvas[0].cotaMin, 0.0);
    EXPECT_EQ(t.curvas[0].cotaMax, 550.0);
    EXPECT_EQ(t.curvas[2].inicio, (Date{2013, 9, 28}));
    EXPECT_EQ(t.curvas[2].tipoEquacao, 3);
    EXPECT_DOUBLE_EQ(*t.curvas[2].a2, 0.5);

    // The serial that SOURCE-style tables use for 2013-09-28, and its neighbours.
    const std::string onde = "x";
    // Serial 60 lands on 1900-02-28, so day 0 is 1899-12-30, and 41545 counts forward to
    // 2013-09-28. With the second argument false, a serial is refused.
    EXPECT_EQ(*dataHidroWeb("41545", true, onde), (Date{2013, 9, 28}));
    EXPECT_EQ(*dataHidroWeb("25317", true, onde), (Date{1969, 4, 24}));
    EXPECT_EQ(*dataHidroWeb("60", true, onde), (Date{1900, 2, 28}));
    EXPECT_EQ(*dataHidroWeb("28/09/2013", true, onde), (Date{2013, 9, 28}));
    EXPECT_THROW(dataHidroWeb("41545", false, onde), Error);
}

// In this table-type curve the discharge field holds growing lists: 154,4, then 154,4 162,6, then
// 154,4 162,6 171. Only the last full list is kept, with passo 10 read from the field before them.
TEST(LeituraHidroWeb, TableCurveKeepsItsDischarges) {
    auto t = le(latin1(hwfix::curvasUtf8(
        {"37340000;2;30682;38607;57590;57570;2;01/02;;;;;;;;;10;154,4;;154,4;;162,6;;154,4;;162,6;"
         ";171;;"})));
    ASSERT_EQ(t.curvas.size(), 4u);
    EXPECT_EQ(t.curvas[3].tipoCurva, 2);
    EXPECT_EQ(t.curvas[3].tabela, (std::vector<double>{154.4, 162.6, 171}));
    EXPECT_EQ(t.curvas[3].passo, 10.0);
}

// Verticais holds the pairs in cumulative form: the first vertical, then the first two, and so on.
// The last run is what gets decoded.
TEST(LeituraHidroWeb, CumulativeVerticalsDecoded) {
    auto t = le(latin1(hwfix::perfilUtf8()));
    ASSERT_EQ(t.levantamentos.size(), 2u);
    auto& l = t.levantamentos[0];
    EXPECT_EQ(l.data, (Date{2018, 10, 18}));
    EXPECT_EQ(l.numero, 31);
    EXPECT_EQ(l.tipoSecao, 2);
    EXPECT_EQ(l.largura, 165.0);
    ASSERT_EQ(l.verticais.size(), 5u);
    EXPECT_EQ(l.verticais[1].distancia, 10.0);
    EXPECT_EQ(l.verticais[1].cota, 660.0);
    EXPECT_EQ(l.verticais[4].cota, 1100.0);
    // Distance order, stable for the distance given twice.
    auto v = verticaisOrdenadas(l);
    std::vector<std::pair<double, double>> got;
    for (auto& x : v) got.emplace_back(x.distancia, x.cota);
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{
                       {0, 1209}, {5, 670}, {10, 660}, {10, 655}, {20, 1100}}));
    EXPECT_EQ(t.levantamentos[1].verticais.size(), 3u);
    // The second survey decodes to 3 verticals, with a fractional distance of 80.5.
    EXPECT_DOUBLE_EQ(t.levantamentos[1].verticais[1].distancia, 80.5);

    // The decoder itself.
    EXPECT_EQ(ultimoPrefixo(std::vector<int>{}), std::vector<int>{});
    EXPECT_EQ(ultimoPrefixo(std::vector<int>{7, 7, 8}), (std::vector<int>{7, 8}));
    EXPECT_FALSE(ultimoPrefixo(std::vector<int>{7, 7}));
    EXPECT_FALSE(ultimoPrefixo(std::vector<int>{7, 6, 8}));
}

TEST(LeituraHidroWeb, BrokenVerticalsRefusedNamingTheSurvey) {
    // NumVerticais is left empty here; the last check below fills it.
    const std::string inicio = "37340000;1;18/10/2018;;31;2;;165,0;;;;;10;;";
    struct Caso {
        const char* nome;
        std::string verticais;
        const char* trecho;
    } casos[] = {
        {"prefixo diferente", "0,00;1209;|0,00;1209;|1,00;720;|0,00;1200;|1,00;720;|3,00;790;|",
         "forma acumulada"},
        {"pares que não fecham um triângulo", "0,00;1209;|0,00;1209;|", "forma acumulada"},
        {"barra faltando", "0,00;1209;|0,00;1209;1,00;720;|", "distância;cota;|"},
        {"número ruim", "0,00;12x9;|", "não é um número válido"},
        {"cota faltando", "0,00;;|", "distância;cota;|"},
    };
    // Cumulative runs total 1, 3, 6, … pairs, so two pairs cannot close a run. A missing bar or
    // cota breaks the distance;cota;| pattern.
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto bytes = latin1(hwfix::preambulo("", 37340000) +
                            hwfix::linhas({hwfix::kCabecalhoPerfil, inicio + c.verticais}));
        auto msg = erroDe([&] { le(bytes, "PerfilTransversal_C_37340000.csv"); });
        EXPECT_NE(msg.find("Arquivo \"PerfilTransversal_C_37340000.csv\", linha 12, campo Verticais"),
                  std::string::npos)
            << msg;
        EXPECT_NE(msg.find("levantamento de 18/10/2018 n.º 31"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.trecho), std::string::npos) << msg;
    }
    // NumVerticais must agree with what the field holds.
    auto bytes = latin1(hwfix::preambulo("", 37340000) +
                        hwfix::linhas({hwfix::kCabecalhoPerfil,
                                       "37340000;1;18/10/2018;;31;2;3;165,0;;;;;10;;" +
                                           hwfix::verticais({{"0", "1"}, {"2", "3"}})}));
    EXPECT_NE(erroDe([&] { le(bytes); }).find("NumVerticais diz 3"), std::string::npos);
}

// troca replaces the first occurrence of a fragment in the summary and fails the test if the
// fragment is not there.
TEST(LeituraHidroWeb, BadTablesRefusedWithFileLineAndColumn) {
    const std::string resumo = latin1(hwfix::resumoUtf8());
    auto troca = [&](const std::string& de, const std::string& para) {
        std::string s = resumo;
        auto p = s.find(de);
        EXPECT_NE(p, std::string::npos) << de;
        return s.replace(p, de.size(), para);
    };
    auto cortado = resumo.substr(0, resumo.find("181;120;15,4") + 9);
    struct Caso {
        const char* nome;
        std::string bytes;
        std::vector<std::string> trechos;
    } casos[] = {
        {"tabela de cotas diárias", latin1(hwfix::cotasUtf8()),
         {"Arquivo \"R.csv\", linha 13", "não é lida aqui"}},
        {"outro sítio", "data,cota,vazao\n2000-01-01,1,2\n",
         {"Arquivo \"R.csv\"", "não é uma tabela do HidroWeb"}},
        {"vazio", "", {"não é uma tabela do HidroWeb"}},
        {"cortado no meio de uma linha", cortado,
         {"Arquivo \"R.csv\", linha 13, campo Vazao", "termina no meio"}},
        {"linha sem os campos finais", troca("181;120;15,4;20,1;30,0;0,766;0,67;;;;;;", "181;120"),
         {"linha 13, campo Cota", "termina no meio"}},
        {"número com duas vírgulas", troca("15,4", "12,3,4"),
         {"linha 13, campo Vazao", "\"12,3,4\" não é um número válido"}},
        {"data impossível", troca("11/07/1969", "31/02/1969"),
         {"linha 13, campo Data", "\"31/02/1969\" não é uma data válida"}},
        {"nível desconhecido", troca("37340000;2;11/07", "37340000;3;11/07"),
         {"linha 13, campo NivelConsistencia"}},
        {"duas estações", troca("37340000;2;11/07", "37340001;2;11/07"),
         {"linha 13, campo EstacaoCodigo", "estação 37340001", "linha 12"}},
        {"coluna faltando", troca(";Vazao;", ";Vazoes;"), {"linha 11", "falta a coluna Vazao"}},
    };
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto msg = erroDe([&] { le(c.bytes, "R.csv"); });
        for (auto& t : c.trechos) EXPECT_NE(msg.find(t), std::string::npos) << msg;
    }
    auto curvas = latin1(hwfix::curvasUtf8({"37340000;2;27942;27941;111;60;1;01/03;1;58,3;0,78;2,88;;;;;1;"}));
    auto msg = erroDe([&] { le(curvas, "c.csv"); });
    EXPECT_NE(msg.find("linha 17, campo PeriodoValidadeFim"), std::string::npos) << msg;
    // An empty CoefH0 on that row is refused on that column.
    curvas = latin1(hwfix::curvasUtf8({"37340000;2;27942;33046;111;60;1;01/03;1;58,3;;2,88;;;;;1;"}));
    msg = erroDe([&] { le(curvas, "c.csv"); });
    EXPECT_NE(msg.find("linha 17, campo CoefH0"), std::string::npos) << msg;
}

// A loose csv and a zip holding one table give the same rows. A table inside a zip is named by the
// zip's name and its own, joined with /.
TEST(LeituraHidroWeb, ZipsSingleAndNestedBundle) {
    const std::string resumo = latin1(hwfix::resumoUtf8());
    const std::string perfil = latin1(hwfix::perfilUtf8());
    const std::string curvas = latin1(hwfix::curvasUtf8());

    auto solto = lerHidroWebBytes(resumo, "ResumoDescarga_C_37340000.csv");
    auto umZip = lerHidroWebBytes(hwfix::zipa({{"ResumoDescarga_C_37340000.csv", resumo}}),
                                  "ResumoDescarga_C_37340000.zip");
    ASSERT_TRUE(umZip.medicoes);
    EXPECT_EQ(umZip.medicoes->arquivo,
              "ResumoDescarga_C_37340000.zip/ResumoDescarga_C_37340000.csv");
    EXPECT_EQ(umZip.medicoes->medicoes.size(), solto.medicoes->medicoes.size());
    EXPECT_FALSE(umZip.perfis);

    std::vector<int> progresso;
    // Progress runs from 0 to 100 without going back, with more than three reports in all.
    auto pacote = lerHidroWebBytes(hwfix::pacote(resumo, perfil, curvas), "Medicoes.zip",
                                   [&](int p) { progresso.push_back(p); });
    EXPECT_EQ(pacote.codigo, 37340000);
    ASSERT_TRUE(pacote.medicoes && pacote.perfis && pacote.curvas);
    EXPECT_EQ(pacote.medicoes->medicoes.size(), 7u);
    EXPECT_EQ(pacote.perfis->levantamentos.size(), 2u);
    EXPECT_EQ(pacote.curvas->curvas.size(), 3u);
    // The daily-stage table is reported as ignored by its full nested path.
    EXPECT_EQ(pacote.ignorados,
              std::vector<std::string>{"Medicoes.zip/cotas_C_37340000.zip/cotas_C_37340000.csv"});
    ASSERT_FALSE(progresso.empty());
    EXPECT_EQ(progresso.front(), 0);
    EXPECT_EQ(progresso.back(), 100);
    EXPECT_TRUE(std::is_sorted(progresso.begin(), progresso.end()));
    EXPECT_GT(progresso.size(), 3u);
}

TEST(LeituraHidroWeb, BadZipsRefused) {
    const std::string resumo = latin1(hwfix::resumoUtf8());
    const std::string perfil = latin1(hwfix::perfilUtf8());
    const std::string curvas = latin1(hwfix::curvasUtf8());
    std::string ruim = resumo;
    ruim.replace(ruim.find("15,4"), 4, "12,3,4");
    std::string bom = hwfix::pacote(resumo, perfil, curvas);
    std::string danificado = bom;
    // Truncating the archive to two thirds of its size cuts off its end.
    danificado.resize(danificado.size() * 2 / 3);
    std::string adulterado = hwfix::zipa({{"ResumoDescarga_C_37340000.csv", resumo}}, true);
    // A byte of the stored data changed: the checksum no longer matches.
    ASSERT_NE(adulterado.find("EstacaoCodigo"), std::string::npos);
    // The table text appears verbatim in the archive bytes, so flipping one bit of it alters the
    // member's data.
    adulterado[adulterado.find("EstacaoCodigo") + 3] ^= 1;

    struct Caso {
        const char* nome;
        std::string bytes;
        std::vector<std::string> trechos;
    } casos[] = {
        {"sem tabela utilizável",
         hwfix::zipa({{"cotas_C_1.zip", hwfix::zipa({{"cotas_C_1.csv", latin1(hwfix::cotasUtf8())}})},
                      {"leia.txt", "nada"}}),
         {"Arquivo \"M.zip\"", "nenhuma tabela", "cotas_C_1.csv", "leia.txt"}},
        {"zip vazio", hwfix::zipa({}), {"nenhuma tabela", "vazio"}},
        {"cortado", danificado, {"Arquivo \"M.zip", "danificado"}},
        {"conteúdo adulterado", adulterado, {"danificado"}},
        {"número ruim dentro do pacote", hwfix::pacote(ruim, perfil, curvas),
         {"Arquivo \"M.zip/ResumoDescarga_C_37340000.zip/ResumoDescarga_C_37340000.csv\", linha "
          "13, campo Vazao",
          "12,3,4"}},
        {"duas estações", hwfix::zipa({{"a.csv", resumo}, {"b.csv", [] {
                                            // Rewrites every station code in the curve table to
                                            // 37340001, so the two files name different stations.
                                            std::string s = latin1(hwfix::curvasUtf8());
                                            size_t p = 0;
                                            while ((p = s.find("37340000;", p)) != std::string::npos)
                                                s.replace(p, 8, "37340001");
                                            return s;
                                        }()}}),
         {"M.zip/b.csv", "estação 37340001", "M.zip/a.csv"}},
    };
    // Each message must name the outer file, M.zip. Nested failures must give the path down to the
    // csv. A zip holding only a daily-stage table and a text file must list both names, and tables
    // of two stations must name both files.
    for (auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto msg = erroDe([&] { lerHidroWebBytes(c.bytes, "M.zip"); });
        for (auto& t : c.trechos) EXPECT_NE(msg.find(t), std::string::npos) << msg;
    }
}

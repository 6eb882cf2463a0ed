// The import plan shared by every measurement import: which rows are written
// under which number, which are skipped, and what the report and JSON say.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "import/plano.h"

using namespace tarvo;
using namespace tarvo::import;

namespace {

// X in a table means absent: opt maps exactly this value to nullopt and keeps every other, 0
// included, which is why the row with stage 0 and discharge 0 is written.
constexpr double X = -1e300;  // marks an absent value in the tables below

std::optional<double> opt(double v) {
    if (v == X) return std::nullopt;
    return v;
}

struct Linha {
    double numero;
    int dia;  // day of January 2001, 0 for no date
    double cota, vazao;
};

// Rows are named registro 1, 2 and so on in input order and get area 10 plus their index, which
// lets the test check that each written row kept its own values.
std::vector<LinhaPlano> linhas(const std::vector<Linha>& ls) {
    std::vector<LinhaPlano> r;
    for (size_t i = 0; i < ls.size(); ++i) {
        LinhaPlano l;
        l.onde = "registro " + std::to_string(i + 1);
        l.numero = opt(ls[i].numero);
        if (ls[i].dia) l.data = Date{2001, 1, ls[i].dia};
        l.cota = opt(ls[i].cota);
        l.vazao = opt(ls[i].vazao);
        l.area = 10.0 + static_cast<double>(i);
        r.push_back(l);
    }
    return r;
}

// What became of each row: its final number, or "-" when skipped.
std::string destino(const PlanoImportacao& p, size_t n) {
    // Every row starts as - and those in gravar are overwritten at their indice with the number as
    // textoNumero prints it, so 2.5 stays 2.5; the entries are joined by single spaces and no rows
    // give an empty string.
    std::vector<std::string> d(n, "-");
    for (auto& g : p.gravar) d[g.indice] = textoNumero(g.numero);
    std::string s;
    for (auto& x : d) s += (s.empty() ? "" : " ") + x;
    return s;
}

} // namespace

TEST(PlanoImportacao, RulesAsATableOfCases) {
    struct Case {
        const char* nome;
        std::vector<Linha> linhas;
        OpcoesPlano opcoes;
        const char* destino;  // final number of each row, "-" for skipped
        size_t renumeradas;
    } cases[] = {
        {"nothing to report", {{1, 1, 100, 10}, {2, 2, 110, 12}}, {}, "1 2", 0},
        {"exact repetition under another number is skipped",
         {{1, 1, 100, 10}, {7, 1, 100, 10}, {2, 3, 100, 10}}, {}, "1 - 2", 0},
        {"same number, different gauging: the later one gets a new number",
         {{25, 6, 102, 122.8}, {3, 7, 50, 20}, {25, 24, 37, 59.14}}, {}, "25 3 26", 1},
        {"new numbers start above the highest kept number, even a later one",
         {{5, 1, 100, 10}, {5, 2, 101, 11}, {40, 3, 102, 12}, {5, 4, 103, 13}}, {},
         "5 41 40 42", 2},
        {"missing stage, discharge or both are skipped",
         {{1, 1, X, 10}, {2, 2, 100, X}, {3, 3, X, X}, {4, 4, 0, 0}}, {}, "- - - 4", 0},
        {"a skipped row does not hold its number",
         {{9, 1, X, 10}, {9, 2, 100, 10}}, {}, "- 9", 0},
        {"missing number gets the next free one",
         {{X, 1, 100, 10}, {3, 2, 100, 11}, {X, 3, 100, 12}}, {}, "4 3 5", 2},
        {"numbers of measurements kept outside the import are not reused",
         {{2, 1, 100, 10}, {3, 2, 100, 11}}, {{3, 8}, 0}, "2 9", 1},
        {"only the highest outside number known",
         {{1, 1, 100, 10}, {1, 2, 100, 11}}, {{}, 30}, "1 31", 1},
        {"rows without a date repeat each other too",
         {{1, 0, 100, 10}, {2, 0, 100, 10}, {3, 0, 100, 11}}, {}, "1 - 3", 0},
        {"non-integer highest number: next integer above",
         {{2.5, 1, 100, 10}, {2.5, 2, 100, 11}}, {}, "2.5 3", 1},
        {"only skipped rows", {{1, 1, X, X}}, {}, "-", 0},
        {"no rows", {}, {}, "", 0},
    };
    for (auto& c : cases) {
        auto p = montaPlano(linhas(c.linhas), c.opcoes);
        EXPECT_EQ(destino(p, c.linhas.size()), c.destino) << c.nome;
        EXPECT_EQ(p.renumerados.size(), c.renumeradas) << c.nome;
        EXPECT_EQ(p.lidas, c.linhas.size()) << c.nome;
        // A report is due exactly when a row was skipped or renumbered.
        EXPECT_EQ(p.temRelatorio(), !p.pulados.empty() || c.renumeradas > 0) << c.nome;
        // The rows written keep the order of the input and every other value.
        for (size_t k = 1; k < p.gravar.size(); ++k)
            EXPECT_LT(p.gravar[k - 1].indice, p.gravar[k].indice) << c.nome;
        for (auto& g : p.gravar) {
            EXPECT_EQ(g.linha.numero, g.numero) << c.nome;
            EXPECT_EQ(g.linha.area, 10.0 + static_cast<double>(g.indice)) << c.nome;
        }
        // No number is written twice.
        for (size_t a = 0; a < p.gravar.size(); ++a)
            for (size_t b = a + 1; b < p.gravar.size(); ++b)
                EXPECT_NE(p.gravar[a].numero, p.gravar[b].numero) << c.nome;
    }
}

TEST(PlanoImportacao, ReportNamesEveryRowAndWhy) {
    // The 26 in the options is an outside number; the only kept number is 25, since row 3 repeats
    // row 1 and row 4 lacks a stage, so the highest is 26, the renumbered row 2 gets 27 and the
    // unnumbered row 5 gets 28.
    auto p = montaPlano(linhas({{25, 6, 102, 122.8},
                                {25, 24, 37, 59.14},
                                {30, 6, 102, 122.8},
                                {31, 7, X, 5},
                                {X, 8, 40, 6}}),
                        {{26}, 0});
    ASSERT_EQ(p.pulados.size(), 2u);
    EXPECT_EQ(p.pulados[0].motivo, MotivoPulo::Repetida);
    // repete is the zero-based index of the earlier row and ondeRepete its name.
    EXPECT_EQ(p.pulados[0].repete, 0u);
    EXPECT_EQ(p.pulados[0].ondeRepete, "registro 1");
    EXPECT_EQ(p.pulados[1].motivo, MotivoPulo::SemCota);
    ASSERT_EQ(p.renumerados.size(), 2u);
    EXPECT_EQ(p.renumerados[0].motivo, MotivoRenumeracao::NumeroRepetido);
    EXPECT_EQ(p.renumerados[0].linha.numero, 25.0);
    EXPECT_EQ(p.renumerados[0].novo, 27.0);
    EXPECT_EQ(p.renumerados[1].motivo, MotivoRenumeracao::SemNumero);
    EXPECT_EQ(p.renumerados[1].novo, 28.0);

    auto r = p.relatorio();
    // The report is the summary line, then the skipped rows, then the renumbered ones, each group
    // in input order.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], "5 medições lidas: 3 a gravar (2 com número novo), 2 ignoradas.");
    EXPECT_EQ(r[1], "registro 3 (nº 30, 06/01/2001, cota 102 cm, vazão 122.8 m³/s): ignorada, "
                    "repete registro 1.");
    EXPECT_EQ(r[2], "registro 4 (nº 31, 07/01/2001, sem cota, vazão 5 m³/s): ignorada, sem cota.");
    EXPECT_EQ(r[3], "registro 2 (nº 25, 24/01/2001, cota 37 cm, vazão 59.14 m³/s): gravada como "
                    "nº 27, número repetido (já é de registro 1).");
    EXPECT_EQ(r[4], "registro 5 (sem número, 08/01/2001, cota 40 cm, vazão 6 m³/s): gravada como "
                    "nº 28, sem número.");
    // textoRelatorio puts one separator character between lines, so the second line starts one
    // past the end of the first.
    EXPECT_EQ(p.textoRelatorio().find(r[1]), r[0].size() + 1);

    auto um = montaPlano(linhas({{1, 1, X, 10}}));
    // With one row the summary uses the singular forms.
    EXPECT_EQ(um.relatorio().front(), "1 medição lida: 0 a gravar (0 com número novo), 1 ignorada.");
}

TEST(PlanoImportacao, JsonShape) {
    // Row 2 lacks a discharge and is skipped; row 3 has no date and repeats number 1 with other
    // values, so it is renumbered to 2 rather than skipped.
    auto p = montaPlano(linhas({{1, 1, 100, 10}, {1, 2, 101, X}, {1, 0, 102, 12}}));
    JsonWriter w;
    // escrevePlanoJson writes only the skipped and renumbered members into an object the caller
    // opens and closes; absent values come out as null.
    w.beginObject();
    escrevePlanoJson(w, p);
    w.endObject();
    EXPECT_EQ(w.str(),
              "{\"skipped\":[{\"where\":\"registro 2\",\"number\":1,\"date\":\"2001-01-02\","
              "\"stage_cm\":101,\"q\":null,\"reason\":\"sem vazão\"}],"
              "\"renumbered\":[{\"where\":\"registro 3\",\"old\":1,\"new\":2,\"date\":null,"
              "\"stage_cm\":102,\"q\":12,\"reason\":\"número repetido (já é de registro 1)\"}]}");
}

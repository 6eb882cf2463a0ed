// Work kept across curve files: a refused file changes nothing, the
// extrapolations go to the file and come back, the analysis knows when its
// curve set is unsaved, the last addition can be taken back, and files written
// with either decimal separator load in the windows and on the command line.
#include <gtest/gtest.h>

#include <cmath>

#include "common/error.h"
#include "curves/curvefile.h"
#include "db/datamodule.h"
#include "extrapolation/extrapolacoes.h"
#include "fitting/analise.h"
#include "testsupport.h"

using namespace tarvo;
using namespace tarvo::curves;
using namespace tarvo::fitting;
namespace ex = tarvo::extrapolation;

namespace {

// Each test gets a fresh database in its own temporary directory, with station 123, a three-point
// V cross-section and 17 measurements at stages 50 to 250 in steps of 12.5.
struct CargaCurvas : ::testing::Test {
    test::TempDir dir;
    db::TDM dm;
    // Holds the id returned by insertEstacao, which every test passes as the station.
    int64_t est = 0;

    void SetUp() override {
        dm.open(dir.path());
        db::Estacao e;
        e.Codigo = 123;
        e.Descricao = "PONTE VELHA";
        est = dm.insertEstacao(e);
        // V-section, banks at 800 and 760 cm, bottom at 0.
        for (auto [x, y] : {std::pair{0.0, 800.0}, {40.0, 0.0}, {80.0, 760.0}})
            dm.insertPonto(db::Ponto{double(est), x, y, 0, {}});
        // n numbers the measurements and also drives the small deviation applied to each flow.
        int n = 1;
        for (double h = 50; h <= 250; h += 12.5, ++n) {
            db::Medida m;
            m.Estacao = double(est);
            m.Numero = n;
            m.Cota = h;
            // Flow follows 10·(h/100 − 0.2)^1.6, scaled by 1 + 0.01·((7n mod 5) − 2), a factor
            // from 0.98 to 1.02. For example, n = 1 gives 7 mod 5 = 2, so the factor is 1.00, and
            // h = 50 gives about 10·0.3^1.6 ≈ 1.46. With n = 2, 14 mod 5 = 4 gives 1.02.
            m.Vazao = 10 * std::pow(h / 100 - 0.2, 1.6) * (1 + 0.01 * ((n * 7) % 5 - 2));
            dm.insertMedida(m);
        }
    }

    // Counts measurement rows flagged as mandatory points, so the tests can see that those flags
    // follow the analysis: set by a fit, cleared by undo, untouched by a refused load.
    long long linhasObrigatorias() {
        auto st = dm.db().prepare("select count(*) from medida where ponto_obrigatorio <> 0");
        st.step();
        return st.getInt(0);
    }

    // Two segments (the lower one with a mandatory point) and three
    // extrapolations, one per method.
    void trabalho(Analise& a) {
        a.IniciarAnalise(est);
        PedidoTrecho p;
        p.Algoritmo = AlgPotencial;
        p.Cor = 0x0080FF;
        p.Limites = {{FragmentoCotaFim(150), "até a cota 150"}};
        // The mandatory point lies on the underlying law: at stage 60, h/100 − 0.2 = 0.4, so the
        // flow is 10·0.4^1.6.
        p.PontosObrigatorios = {{60, 10 * std::pow(0.4, 1.6), 2}};
        // A fatal assertion in this helper only returns from the helper, so callers keep running
        // after it fails.
        ASSERT_TRUE(a.AdicionarTrecho(p).Adicionado);
        // The second segment reuses the request, so the mandatory point must not carry over.
        p.PontosObrigatorios.clear();
        p.Algoritmo = AlgPolinomial;
        p.Parm = 2;
        p.Cor = 0x0000FF;
        // The polynomial starts at 140, below where the power law ends at 150, so the two segments
        // overlap.
        p.Limites = {{FragmentoCotaInicio(140), "iniciando na cota 140"}};
        ASSERT_TRUE(a.AdicionarTrecho(p).Adicionado);
        // One extrapolation per method: logarithmic on segment 1 to 600, Stevens on segment 2 to
        // 650, and Manning on segment 2 to 700. Manning runs in two calls, first the preparation
        // and then its conclusion with the value 30.
        ex::ExtrapolarLogaritmica(a, 1, 600, 0x00FF00);
        ex::ExtrapolarStevens(a, 2, 650, 0xFF0000);
        const auto preparo = ex::PrepararManning(a, 2, 700, 0x808080);
        ex::ConcluirManning(a, preparo, 30);
        ASSERT_EQ(a.NumExtrapolacoes(), 3);
    }

    // Every call with the same name overwrites the same file in the test directory.
    std::filesystem::path arquivo(const std::string& nome, const std::string& texto) {
        auto p = dir / nome;
        test::writeFile(p, texto);
        return p;
    }
};

// Exact equality on every number, so saving and loading must give back the very same doubles with
// either separator. The streamed q and i name the extrapolation and point that differ.
void mesmasExtrapolacoes(const Analise& a, const Analise& b) {
    ASSERT_EQ(b.NumExtrapolacoes(), a.NumExtrapolacoes());
    for (size_t q = 0; q < a.Extrapolacoes.size(); ++q) {
        const auto& x = a.Extrapolacoes[q];
        const auto& y = b.Extrapolacoes[q];
        EXPECT_EQ(y.Metodo, x.Metodo);
        EXPECT_EQ(y.Trecho, x.Trecho);
        EXPECT_EQ(y.Cor, x.Cor);
        EXPECT_EQ(y.KManning, x.KManning);
        EXPECT_EQ(y.Definida, x.Definida);
        for (int i = 0; i < kPontosExtrapolacao; ++i) {
            const auto j = static_cast<size_t>(i);
            EXPECT_EQ(y.PontosExtrapolados[j].Cota, x.PontosExtrapolados[j].Cota) << q << "/" << i;
            EXPECT_EQ(y.PontosExtrapolados[j].Vazao, x.PontosExtrapolados[j].Vazao) << q << "/" << i;
            EXPECT_EQ(y.FatorConducao[j], x.FatorConducao[j]);
            EXPECT_EQ(y.AreaMolhada[j], x.AreaMolhada[j]);
        }
    }
}

} // namespace

TEST_F(CargaCurvas, ArquivoRecusadoNaoMudaNada) {
    Analise a(dm);
    trabalho(a);
    // Snapshot of the analysis in file form, taken before any refused load, to compare against
    // after each one.
    const auto feito = TextoArquivoCurvas(a, '.');
    const uint64_t revisao = a.Revisao();
    const long long obrigatorias = linhasObrigatorias();
    // trabalho leaves two flagged rows; each refused load must leave that count as it is.
    ASSERT_EQ(obrigatorias, 2);

    // File header naming station 123 and announcing a single segment.
    const std::string cabeca = "[ESTACAO]\r\nCODIGO=123\r\n[CURVAS]\r\nNTRECHOS=1\r\n[CURVA_1]\r\n";
    // Body of a sound power-law segment; each case breaks it or what follows it in one way.
    const std::string potencia = "TIPO=2\r\nALGORITMO=1\r\nH0=0.2\r\nK=10\r\nM=1.6\r\nR=1\r\nCOR=clRed\r\n";
    // A valid segment followed by an extrapolation section of the given keys.
    auto comExtrapolacao = [&](const std::string& chaves) {
        // Adds one extrapolation section holding 30 stage/flow pairs, with stage 250+i and flow i.
        std::string t = cabeca + "SQL=cota > 0\r\n" + potencia +
                        "[EXTRAPOLACOES]\r\nNEXTRAPOLACOES=1\r\n[EXTRAPOLACAO_1]\r\n" + chaves;
        for (int i = 1; i <= 30; ++i)
            t += "COTA" + std::to_string(i) + "=" + std::to_string(250 + i) + "\r\nVAZAO" + std::to_string(i) +
                 "=" + std::to_string(i) + "\r\n";
        return t;
    };
    struct Caso {
        const char* nome;
        std::string texto;
        const char* trecho;  // what the message must hold
    };
    // H0 = 5 m is 500 cm, above the lowest selected stage of 50. With cota >= 100, H0 = 1 m equals
    // the lowest stage, and it must lie strictly below. A condition reaching another table is
    // refused. abs() of the smallest 64-bit integer fails only when SQLite runs it. Unknown
    // ALGORITMO, TIPO and METODO values are refused, as is an extrapolation of segment 2 when only
    // one exists. "1.234,5" mixes both separators. The last case announces an extrapolation
    // section that never appears.
    const Caso casos[] = {
        {"h0 acima das cotas", cabeca + "SQL=cota > 0\r\n" + "ALGORITMO=1\r\nH0=5\r\nK=10\r\nM=1.6\r\nR=1\r\nCOR=clRed\r\n",
         "seção CURVA_1, chave H0 (linha 8): h0 = 5 m não fica abaixo da menor cota do trecho (50 cm)"},
        {"h0 igual à menor cota", cabeca + "SQL=cota >= 100\r\n" + "ALGORITMO=1\r\nH0=1\r\nK=10\r\nM=1.6\r\nR=1\r\nCOR=clRed\r\n",
         "chave H0"},
        {"outra tabela", cabeca + "SQL=cota > 0 and exists (select 1 from estacao)\r\n" + potencia,
         "seção CURVA_1, chave SQL (linha 6): Condição de seleção recusada"},
        {"erro ao rodar", cabeca + "SQL=cota > abs(-9223372036854775807 - 1)\r\n" + potencia, "chave SQL"},
        {"algoritmo desconhecido", cabeca + "SQL=cota > 0\r\nALGORITMO=3\r\nH0=0.2\r\nK=1\r\nM=1\r\nR=1\r\nCOR=clRed\r\n",
         "chave ALGORITMO"},
        {"tipo desconhecido", cabeca + "SQL=cota > 0\r\nTIPO=7\r\nALGORITMO=1\r\nH0=0.2\r\nK=1\r\nM=1\r\nR=1\r\nCOR=clRed\r\n",
         "chave TIPO"},
        {"extrapolação de trecho inexistente", comExtrapolacao("METODO=1\r\nTRECHO=2\r\nCOR=clRed\r\n"),
         "seção EXTRAPOLACAO_1, chave TRECHO"},
        {"método desconhecido", comExtrapolacao("METODO=4\r\nTRECHO=1\r\nCOR=clRed\r\n"), "chave METODO"},
        {"ponto que falta",
         [&] {
             // Only the COTA7 line is cut; VAZAO7 stays, so exactly one key is missing.
             std::string t = comExtrapolacao("METODO=1\r\nTRECHO=1\r\nCOR=clRed\r\n");
             return t.erase(t.find("COTA7="), std::string("COTA7=257\r\n").size());
         }(),
         "chave COTA7"},
        {"número ruim", comExtrapolacao("METODO=3\r\nTRECHO=1\r\nCOR=clRed\r\nKMANNING=1.234,5\r\n"),
         "chave KMANNING"},
        {"seção anunciada que falta", cabeca + "SQL=cota > 0\r\n" + potencia + "[EXTRAPOLACOES]\r\nNEXTRAPOLACOES=1\r\n",
         "EXTRAPOLACAO_1"},
    };
    // Every case writes to the same file name, so each message must name recusado.txt.
    for (const auto& c : casos) {
        const auto f = arquivo("recusado.txt", c.texto);
        try {
            CarregarCurvas(a, f);
            // Reaching this line means the load accepted a broken file.
            ADD_FAILURE() << c.nome << ": aceito";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos) << c.nome << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("recusado.txt"), std::string::npos) << c.nome;
        }
        // The written text, revision, unsaved flag and mandatory rows must all match the snapshot.
        // The load must therefore check the whole file before touching the analysis or the
        // database.
        EXPECT_EQ(TextoArquivoCurvas(a, '.'), feito) << c.nome;
        EXPECT_EQ(a.Revisao(), revisao) << c.nome;
        // Still unsaved, because the work from trabalho was never written to a file.
        EXPECT_TRUE(a.TemAlteracoesNaoSalvas()) << c.nome;
        EXPECT_EQ(linhasObrigatorias(), obrigatorias) << c.nome;
    }
    // The plan alone reads and checks without an analysis.
    EXPECT_THROW(PlanejarCarga(dm, arquivo("h0.txt", casos[0].texto)), Error);
    // A sound file plans without an analysis: the plan carries the station id and the parsed
    // extrapolation.
    const auto plano = PlanejarCarga(dm, arquivo("bom.txt", comExtrapolacao("METODO=1\r\nTRECHO=1\r\nCOR=clRed\r\n")));
    EXPECT_EQ(plano.IdEstacao, est);
    EXPECT_EQ(plano.Conteudo.Extrapolacoes.size(), 1u);
    // Planning leaves the analysis as it was.
    EXPECT_EQ(TextoArquivoCurvas(a, '.'), feito);
}

TEST_F(CargaCurvas, ExtrapolacoesVaoAoArquivoEVoltam) {
    Analise a(dm);
    trabalho(a);
    // Each separator must round-trip; the file is overwritten on the second pass.
    for (char sep : {'.', ','}) {
        const auto f = dir / "curvas.txt";
        SalvarCurvas(a, f, sep);
        const std::string texto = test::readFile(f);
        // after every segment, and the segment keys keep their places
        EXPECT_LT(texto.find("[CURVA_2]"), texto.find("[EXTRAPOLACOES]\r\nNEXTRAPOLACOES=3\r\n"));
        // The third extrapolation is the Manning one on segment 2, and METODO and TRECHO come
        // first, in that order.
        EXPECT_NE(texto.find("[EXTRAPOLACAO_3]\r\nMETODO=3\r\nTRECHO=2\r\n"), std::string::npos);
        Analise b(dm);
        // CarregarCurvas returns the number of segments loaded.
        ASSERT_EQ(CarregarCurvas(b, f), 2);
        mesmasExtrapolacoes(a, b);
        EXPECT_TRUE(b.ExtrapolacaoFeita);
        // A freshly loaded analysis matches its file, so it counts as saved.
        EXPECT_FALSE(b.TemAlteracoesNaoSalvas());
    }
}

TEST_F(CargaCurvas, AlteracoesNaoSalvasEDesfazer) {
    // The power law alone, for comparison after the polynomial is undone.
    Analise so1(dm);
    so1.IniciarAnalise(est);
    PedidoTrecho p;
    p.Algoritmo = AlgPotencial;
    p.Cor = 0x0080FF;
    p.Limites = {{FragmentoCotaFim(150), "até a cota 150"}};
    p.PontosObrigatorios = {{60, 10 * std::pow(0.4, 1.6), 2}};
    ASSERT_TRUE(so1.AdicionarTrecho(p).Adicionado);

    Analise a(dm);
    EXPECT_FALSE(a.TemAlteracoesNaoSalvas());
    trabalho(a);
    EXPECT_TRUE(a.TemAlteracoesNaoSalvas());
    const auto f = dir / "salvo.txt";
    // Writing the file clears the unsaved flag.
    SalvarCurvas(a, f, ',');
    EXPECT_FALSE(a.TemAlteracoesNaoSalvas());

    // Undo goes back in the order of addition: the three extrapolations, then
    // the polynomial, then the power law with its mandatory-point rows.

    const int esperado[][2] = {{1, 3}, {1, 2}, {1, 1}, {0, 2}, {0, 1}};
    // Each row of esperado is {extrapolation?, number}: extrapolations 3, 2 and 1, then segment 2,
    // then segment 1.
    for (int passo = 0; passo < 5; ++passo) {
        auto d = a.DesfazerUltimo();
        ASSERT_TRUE(d) << passo;
        EXPECT_EQ(d->Extrapolacao, esperado[passo][0] == 1) << passo;
        EXPECT_EQ(d->Numero, esperado[passo][1]) << passo;
        // After the fifth undo the analysis is empty, so nothing unsaved remains.
        EXPECT_EQ(a.TemAlteracoesNaoSalvas(), passo < 4) << passo;  // nothing left to lose at the end
        // After the third undo, every extrapolation is gone.
        if (passo == 2) {
            EXPECT_EQ(a.NumExtrapolacoes(), 0);
            EXPECT_FALSE(a.ExtrapolacaoFeita);
        }
        if (passo == 3) {
            // as if the polynomial had never been fitted
            EXPECT_EQ(a.DesviosTexto, so1.DesviosTexto);
            EXPECT_EQ(a.CotaMaxAjuste, so1.CotaMaxAjuste);
            // The power law's mandatory rows stay until the power law itself is undone.
            EXPECT_EQ(linhasObrigatorias(), 2);
        }
    }
    EXPECT_EQ(linhasObrigatorias(), 0) << "the power law's mandatory rows went with it";
    EXPECT_FALSE(a.AjusteFeito);
    EXPECT_EQ(a.CotaMaxAjuste, -10000);
    // With nothing left to undo, an empty result comes back.
    EXPECT_FALSE(a.DesfazerUltimo());

    // Loading marks the analysis as saved; a failed fit leaves it as it was.
    ASSERT_EQ(CarregarCurvas(a, f), 2);
    // Loading from a file marks the analysis as saved.
    EXPECT_FALSE(a.TemAlteracoesNaoSalvas());
    PedidoTrecho vazio;
    vazio.Algoritmo = AlgPotencial;
    // Starting at 9000 selects no measurement (the highest is 250), so the fit fails.
    vazio.Limites = {{FragmentoCotaInicio(9000), "iniciando na cota 9000"}};
    EXPECT_FALSE(a.AdicionarTrecho(vazio).Adicionado);
    // A failed fit does not mark the analysis as unsaved.
    EXPECT_FALSE(a.TemAlteracoesNaoSalvas());
    // Restarting the analysis on the same station doesn't mark it as unsaved either.
    a.IniciarAnalise(est);
    EXPECT_FALSE(a.TemAlteracoesNaoSalvas());
}

// A file the windows wrote under a comma locale loads on the command line,
// and one the command line wrote loads in the windows' reader.
TEST_F(CargaCurvas, SeparadoresEntreJanelasELinhaDeComando) {
    Analise a(dm);
    trabalho(a);
    const auto virgula = dir / "janelas.txt";
    // This is the file the windows write under a comma locale.
    SalvarCurvas(a, virgula, ',');
    // Confirms the numbers really were written with a comma.
    ASSERT_NE(test::readFile(virgula).find("H0=0,"), std::string::npos);
    // Points the command line at the test database directory.
    const std::string dados = " --data '" + dir.path().string() + "'";
    std::string out;
    // The command-line fit must read the comma file and report its segments as JSON.
    ASSERT_EQ(test::runTarvo("fit --curves '" + virgula.string() + "' --json" + dados, &out), 0) << out;
    EXPECT_NE(out.find("\"segments\""), std::string::npos) << out;
    // Extrapolation from the comma file works on the command line too.
    ASSERT_EQ(test::runTarvo("extrapolate --curves '" + virgula.string() +
                                 "' --segment 1 --method log --to 600 --json" + dados, &out),
              0)
        << out;

    const auto ponto = dir / "linha.txt";
    // The command line fits a power law from stage 100 and saves it; the saved text must hold no
    // comma at all.
    ASSERT_EQ(test::runTarvo("fit --station 123 --power 0 --stage-from 100 --save '" + ponto.string() + "'" + dados, &out), 0) << out;
    const std::string texto = test::readFile(ponto);
    EXPECT_EQ(texto.find(','), std::string::npos) << texto;
    Analise b(dm);
    // One segment is read back, and its lowest stage respects the lower bound of 100.
    ASSERT_EQ(CarregarCurvas(b, ponto), 1);
    EXPECT_GE(b.Trecho(1).CotaMin, 100);
}

// Work kept in the main window: fitted segments and extrapolations are
// offered for saving before anything discards them (another station, a new
// station, Inicializar ajuste, closing), a refused curve file leaves them on
// screen, a saved file brings the extrapolations back, Desfazer último trecho
// takes back the last addition, and loaded files join the recent ones.
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <list>

#include "db/config.h"
#include "extrapolation/extrapolacoes.h"
#include "fitting/analise.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/ArquivoCurvas.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// There is one colour per extrapolation, so naTela can count their lines apart from the segment
// curves.
constexpr uint32_t kCoresExtrap[] = {0x00AA00, 0xAA00AA, 0x00AAAA};
// %1 is filled with the action about to discard the work, for example "abrir outra estação".
const QString kPergunta = QStringLiteral("Salvar as curvas da estação 58110002 antes de %1?");

} // namespace

// Slots run in declaration order on one shared screen. Each slot calls trabalho() first, so it
// starts from the same unsaved work whatever the previous slot left behind.
class TestWorkKept : public QObject {
    Q_OBJECT
    test::TempDir dir;
    // id is the demo station. outra is a second station with three measurements, used as the
    // target of each switch.
    int64_t id = 0, outra = 0;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;
    // A std::list never moves its elements, so the pointers handed out by perguntar stay valid
    // while later answers are added.
    std::list<test::Mensagem> respostas_;

    QString arquivo(const char* nome) { return QString::fromStdString((dir.path() / nome).string()); }

    // The demo station afresh with two segments and three logarithmic
    // extrapolations, all drawn and in the summary.
    void trabalho() {
        // The demo station is reopened only when the screen shows another station or no analysis.
        // After that, the analysis is restarted with RefazerConsulta set.
        if (tela->analise().IdEstacao() != id || !tela->analiseAberta()) QVERIFY(test::clicarEstacaoPorId(id));
        auto& a = tela->analise();
        a.RefazerConsulta = true;
        tela->IniciarAnalise();
        test::ajustarTrecho(tela, 40, 300);
        test::ajustarTrecho(tela, 250, 530);
        // The three targets are CotaMaxAjuste + 200, + 210 and + 220. All three are extrapolated
        // from segment 1, one in each kCoresExtrap colour.
        const double alvo = a.CotaMaxAjuste + 200;
        for (int q = 0; q < 3; ++q)
            extrapolation::ExtrapolarLogaritmica(a, 1, alvo + 10 * q, kCoresExtrap[q]);
        // The screen is redrawn so the three extrapolations are on the chart and in the summary
        // before anything is compared.
        tela->RedesenharCurvas();
        QCOMPARE(a.NumTrechos(), 2);
        QCOMPARE(a.NumExtrapolacoes(), 3);
        QVERIFY(a.TemAlteracoesNaoSalvas());
    }

    // What the screen shows of the curve set.
    struct Tela {
        int trechos, extrapolacoes, linhasExtrap, legenda, resumoExtrap, resumoCurvas;
        // The defaulted == compares all six counts at once, so a single check covers the chart,
        // the legend and the summary.
        bool operator==(const Tela&) const = default;
    };
    Tela naTela() {
        int linhas = 0;
        // Extrapolation lines are summed over the three colours.
        for (uint32_t c : kCoresExtrap) linhas += test::linhasNaCor(tela->grafico->model(), c);
        auto resumo = TfrmDadosEstacao::instance();
        return {tela->analise().NumTrechos(), tela->analise().NumExtrapolacoes(), linhas,
                tela->trvLegenda->topLevelItemCount(), resumo->lstExtrapolacoes->count(),
                resumo->lstCurvas->count()};
    }

    // Answers the next save question with `botao` and records it.
    test::Mensagem* perguntar(int botao) {
        // The answer is consumed later by the box that the next action opens. That is why the
        // record lives in respostas_ rather than on the stack.
        test::Mensagem* m = &respostas_.emplace_back();
        test::responderMensagem(m, botao);
        return m;
    }

private slots:
    void initTestCase() {
        id = test::demoComDoisTrechos(dir);
        outra = test::outraEstacaoComTresMedicoes();
        // The config file is placed in the temporary directory, so the recent-file list and config
        // writes never touch a real one.
        app().configFile = arquivo("analyst.INI");
        w = TInicial::instance();
        tela = TTelaMedicao::instance();
        TSelecionarEstacao::instance()->reabrir();
        test::guardaModais(180000);
        QVERIFY(test::clicarEstacaoPorId(id));
    }

    void anotherStationAsksFirst() {
        trabalho();
        const Tela antes = naTela();
        // Each extrapolation is drawn as 29 lines, so there are 3 × 29 = 87.
        QCOMPARE(antes.linhasExtrap, 3 * 29);
        QCOMPARE(antes.resumoExtrap, 3);
        // Cancelar: the analysis and its row stay
        auto m = perguntar(QMessageBox::Cancel);
        QVERIFY(test::clicarEstacaoPorId(outra));
        QVERIFY(m->vista);
        QCOMPARE(m->text, kPergunta.arg("abrir outra estação"));
        QCOMPARE(tela->analise().IdEstacao(), id);
        // Cancelar also puts the station list's selection back on the demo station.
        QCOMPARE(TSelecionarEstacao::instance()->idSelecionado(), std::optional<int64_t>(id));
        QVERIFY(naTela() == antes);
        // clicking the other station again asks again; Descartar goes there
        m = perguntar(QMessageBox::Discard);
        QVERIFY(test::clicarEstacaoPorId(outra));
        QVERIFY(m->vista);
        QCOMPARE(tela->analise().IdEstacao(), outra);
        // nothing to lose: no question (a box would be closed by the guard,
        // cancelling the switch)
        QVERIFY(test::clicarEstacaoPorId(id));
        QCOMPARE(tela->analise().IdEstacao(), id);
    }

    void salvarFromTheQuestionWritesTheFile() {
        trabalho();
        // The save hook returns the path, so choosing Save in the question writes the file without
        // a file dialog.
        passosArquivoCurvas().pedirArquivoSalvar = [this](QWidget*) { return arquivo("pergunta.txt"); };
        test::Mensagem gravado;
        // The first modal is the question. The handler first arms the answer for the "gravado" box
        // that follows, then clicks Save.
        test::quandoModal([&gravado](QWidget* x) {
            test::responderMensagem(&gravado, QMessageBox::Ok);
            qobject_cast<QMessageBox*>(x)->button(QMessageBox::Save)->click();
        });
        QVERIFY(test::clicarEstacaoPorId(outra));
        QCOMPARE(gravado.text, QString("Arquivo gravado com sucesso!"));
        QCOMPARE(tela->analise().IdEstacao(), outra);
        const std::string texto = test::readFile(dir.path() / "pergunta.txt");
        // The file holds both segments and all three extrapolations.
        QVERIFY(texto.find("[CURVA_2]") != std::string::npos);
        QVERIFY(texto.find("NEXTRAPOLACOES=3") != std::string::npos);
        // a cancelled file dialog is a Cancelar
        QVERIFY(test::clicarEstacaoPorId(id));
        trabalho();
        // An empty path is a cancelled file dialog. The switch is then cancelled as if Cancelar
        // were chosen, so the analysis keeps its three extrapolations.
        passosArquivoCurvas().pedirArquivoSalvar = [](QWidget*) { return QString(); };
        auto m = perguntar(QMessageBox::Save);
        QVERIFY(test::clicarEstacaoPorId(outra));
        QVERIFY(m->vista);
        QCOMPARE(tela->analise().IdEstacao(), id);
        QCOMPARE(tela->analise().NumExtrapolacoes(), 3);
    }

    void refusedCurveFileKeepsTheScreen() {
        trabalho();
        const Tela antes = naTela();
        // This is a one-segment curve file for the demo station. Each case breaks one key: an SQL
        // with a subquery on estacao, or H0=5 instead of 0.1. The refusal must name the section
        // and the key.
        const std::string cabeca =
            "[ESTACAO]\r\nCODIGO=58110002\r\n[CURVAS]\r\nNTRECHOS=1\r\n[CURVA_1]\r\n";
        const std::string resto = "ALGORITMO=1\r\nH0=0.1\r\nK=10\r\nM=1.6\r\nR=1\r\nCOR=clRed\r\n";
        struct Caso {
            const char* nome;
            std::string texto;
            const char* onde;
        } casos[] = {
            {"estacao.txt", cabeca + "SQL=cota > 0 and exists (select 1 from estacao)\r\n" + resto,
             "seção CURVA_1, chave SQL"},
            {"h0.txt", cabeca + "SQL=cota > 0\r\nALGORITMO=1\r\nH0=5\r\nK=10\r\nM=1.6\r\nR=1\r\nCOR=clRed\r\n",
             "seção CURVA_1, chave H0"},
        };
        for (const auto& c : casos) {
            test::writeFile(dir.path() / c.nome, c.texto);
            passosArquivoCurvas().pedirArquivoAbrir = [this, &c](QWidget*) { return arquivo(c.nome); };
            test::Mensagem m;
            test::responderMensagem(&m, QMessageBox::Ok);  // the refusal, never a save question
            w->BitBtn5->click();
            QVERIFY(m.vista);
            QVERIFY2(m.text.contains(c.onde), qPrintable(m.text));
            // After the refusal, the screen and the unsaved state are exactly as before loading.
            QVERIFY(naTela() == antes);
            QVERIFY(tela->analise().TemAlteracoesNaoSalvas());
        }
    }

    // BitBtn4 is "Salvar curvas" and BitBtn5 is "Carregar curvas".
    void savedFileBringsTheExtrapolationsBack() {
        trabalho();
        const Tela antes = naTela();
        // A copy of the extrapolations is kept to compare against after the reload.
        const auto extrap = tela->analise().Extrapolacoes;
        passosArquivoCurvas().pedirArquivoSalvar = [this](QWidget*) { return arquivo("tudo.txt"); };
        test::Mensagem m;
        test::responderMensagem(&m, QMessageBox::Ok);
        w->BitBtn4->click();
        QVERIFY(!tela->analise().TemAlteracoesNaoSalvas());
        // saved: the plain confirmation, then an empty analysis
        test::responderMensagem(&m, QMessageBox::Yes);
        tela->Inicializarajuste1->trigger();
        QCOMPARE(m.text, QString("Ajuste atual será descartado. Confirma reinicializar ajuste?"));
        QCOMPARE(naTela().extrapolacoes, 0);
        QCOMPARE(naTela().linhasExtrap, 0);

        passosArquivoCurvas().pedirArquivoAbrir = [this](QWidget*) { return arquivo("tudo.txt"); };
        w->BitBtn5->click();
        QVERIFY(naTela() == antes);
        const auto& depois = tela->analise().Extrapolacoes;
        // Each reloaded extrapolation keeps its segment and its last extrapolated flow.
        for (size_t q = 0; q < 3; ++q) {
            QCOMPARE(depois[q].Trecho, extrap[q].Trecho);
            QCOMPARE(depois[q].PontosExtrapolados.back().Vazao, extrap[q].PontosExtrapolados.back().Vazao);
        }
        QVERIFY(!tela->analise().TemAlteracoesNaoSalvas());
        QVERIFY(tela->om_ExtrapLog->isEnabled());
        // both files joined the recent ones, the last one first
        const auto recentes = db::readRecentCurveFiles(ss(app().configFile));
        // The check is ">= 2" because earlier slots also saved files. The last file loaded comes
        // first.
        QVERIFY(recentes.size() >= 2);
        QCOMPARE(QString::fromStdString(recentes[0]), arquivo("tudo.txt"));
    }

    void recentFileMenuLoadsIt() {
        trabalho();
        QMenu* recentes = w->mnuArquivo->findChild<QMenu*>("ArquivosRecentes1");
        QVERIFY(recentes);
        // aboutToShow is emitted to fill the menu, as opening it would.
        emit recentes->aboutToShow();
        QAction* primeira = recentes->actions().value(0);
        QVERIFY(primeira);
        QVERIFY(primeira->text().contains("tudo.txt"));
        // trabalho() left unsaved work, so loading from the menu asks first.
        auto m = perguntar(QMessageBox::Discard);
        primeira->trigger();
        QVERIFY(m->vista);
        QCOMPARE(m->text, kPergunta.arg("carregar o arquivo de curvas"));
        QCOMPARE(tela->analise().NumExtrapolacoes(), 3);
        QVERIFY(!tela->analise().TemAlteracoesNaoSalvas());
        // a file gone from the disk says so and leaves the list
        db::addRecentCurveFile(ss(app().configFile), ss(arquivo("sumiu.txt")));
        emit recentes->aboutToShow();
        test::Mensagem sumiu;
        test::responderMensagem(&sumiu, QMessageBox::Ok);
        recentes->actions().value(0)->trigger();
        QVERIFY(sumiu.text.contains("sumiu.txt"));
        QCOMPARE(QString::fromStdString(db::readRecentCurveFiles(ss(app().configFile))[0]), arquivo("tudo.txt"));
    }

    void undoTakesBackTheLastAddition() {
        trabalho();
        QVERIFY(tela->Desfazertrecho1->isEnabled());
        QCOMPARE(tela->Desfazertrecho1->shortcut(), QKeySequence(QKeySequence::Undo));
        const int legenda = naTela().legenda;
        // Undo removes the most recent addition first. The three extrapolations go first (87
        // lines, then 58, then 0), then segment 2, then segment 1.
        tela->Desfazertrecho1->trigger();
        QCOMPARE(naTela().extrapolacoes, 2);
        QCOMPARE(naTela().linhasExtrap, 2 * 29);
        QCOMPARE(naTela().resumoExtrap, 2);
        tela->Desfazertrecho1->trigger();
        tela->Desfazertrecho1->trigger();
        QCOMPARE(naTela().linhasExtrap, 0);
        QCOMPARE(naTela().trechos, 2);
        tela->Desfazertrecho1->trigger();
        QCOMPARE(naTela().trechos, 1);
        QCOMPARE(naTela().legenda, legenda - 1);
        QCOMPARE(naTela().resumoCurvas, 1);
        // With one segment left, only its curve of 101 lines remains, in either segment colour.
        QCOMPARE(test::linhasNaCor(tela->grafico->model(), 0x0000FF) +
                     test::linhasNaCor(tela->grafico->model(), 0xFF0000),
                 101);
        tela->Desfazertrecho1->trigger();
        QCOMPARE(naTela().trechos, 0);
        // With nothing left to undo, the action is off and there is nothing unsaved.
        QVERIFY(!tela->Desfazertrecho1->isEnabled());
        QVERIFY(!tela->analise().TemAlteracoesNaoSalvas());
    }

    void cancelarKeepsTheAnalysis() {
        trabalho();
        const Tela antes = naTela();
        auto m = perguntar(QMessageBox::Cancel);
        tela->Inicializarajuste1->trigger();
        QCOMPARE(m->text, kPergunta.arg("inicializar o ajuste"));
        QVERIFY(naTela() == antes);

        // a cancelled new station: no question, nothing closes
        test::quandoDialogo<TDigitarEstacao>([](TDigitarEstacao* d) { d->reject(); });
        w->BitBtn1->click();
        QVERIFY(w->Panel1->tela() == tela);
        QVERIFY(tela->analiseAberta());
        QVERIFY(naTela() == antes);

        // closing the program: Cancelar keeps the window
        w->show();
        m = perguntar(QMessageBox::Cancel);
        // close() returns false when the close is refused, and the window stays open.
        QVERIFY(!w->close());
        QVERIFY(m->vista);
        QCOMPARE(m->text, kPergunta.arg("fechar o programa"));
        QVERIFY(naTela() == antes);
        // Descartar lets it close
        m = perguntar(QMessageBox::Discard);
        QVERIFY(w->close());
        QVERIFY(m->vista);
    }
};

QTEST_MAIN(TestWorkKept)
#include "test_work_kept.moc"

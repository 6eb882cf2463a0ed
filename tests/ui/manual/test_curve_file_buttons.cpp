// "Salvar curvas" and "Carregar curvas" of the main window: the refusals,
// a saved curve set loaded back into a fresh analysis of its station with the
// same segments, legend, chart curves and summary entries.
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "db/demo.h"
#include "fitting/analise.h"
#include "fitting/criterios.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/ArquivoCurvas.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

// Renders each top-level legend line to HTML in order, so a legend can be compared whole before
// and after a reload.
QStringList legenda(TTelaMedicao* t) {
    QStringList out;
    for (int i = 0; i < t->trvLegenda->topLevelItemCount(); ++i)
        out << ParamTreeView::html(t->trvLegenda->topLevelItem(i));
    return out;
}

} // namespace

// The slots run in order on one demo database: a two-segment station and another with three
// measurements. The empty-set slot selects the demo station, the next fits and reloads it, and the
// last checks refusals against that loaded analysis.
class TestCurveFileButtons : public QObject {
    Q_OBJECT
    test::TempDir dir;
    int64_t id = 0, outra = 0;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;

    // A failing QVERIFY here returns from this helper only; the slot goes on but is already marked
    // failed.
    void clicar(int64_t estacao) { QVERIFY(test::clicarEstacaoPorId(estacao)); }

    void ajustar(double de, double ate) { test::ajustarTrecho(tela, de, ate); }

    QString arquivo(const char* nome) { return QString::fromStdString((dir.path() / nome).string()); }

    // Clicks a toolbar button expecting one message; returns it.
    test::Mensagem clicarComMensagem(QPushButton* b) {
        test::Mensagem m;
        // The answer is set before the click, so the message box is answered and its text and
        // caption are captured.
        test::responderMensagem(&m, QMessageBox::Ok);
        b->click();
        return m;
    }

private slots:
    void initTestCase() {
        id = test::demoComDoisTrechos(dir);
        outra = test::outraEstacaoComTresMedicoes();
        w = TInicial::instance();
        tela = TTelaMedicao::instance();
        TSelecionarEstacao::instance()->reabrir();
        test::guardaModais(120000);
        // BitBtn4 saves curves and BitBtn5 loads them, as the slots below use them.
        QVERIFY(w->BitBtn4->isEnabled());
        QVERIFY(w->BitBtn5->isEnabled());
    }

    void savingNeedsAStation() {
        // Clears both the selection and the current item, so no station counts as chosen.
        TSelecionarEstacao::instance()->lstEstacao->clearSelection();
        TSelecionarEstacao::instance()->lstEstacao->setCurrentItem(nullptr);
        bool pediu = false;
        passosArquivoCurvas().pedirArquivoSalvar = [&](QWidget*) {
            pediu = true;
            return QString();
        };
        auto m = clicarComMensagem(w->BitBtn4);
        QCOMPARE(m.text, QString("Nao ha estacao selecionada"));
        QCOMPARE(m.caption, QString());
        // The file-name hook is never called when no station is selected.
        QVERIFY(!pediu);
    }

    void emptyCurveSetSavesOnlyTheStation() {
        clicar(id);
        // The hook returns a path instead of showing a file dialog.
        passosArquivoCurvas().pedirArquivoSalvar = [this](QWidget*) { return arquivo("vazio.txt"); };
        w->BitBtn4->click();  // no message when there is no segment
        const std::string texto = test::readFile(dir.path() / "vazio.txt");
        // With no segment fitted, the file holds only the station section with its code, with CRLF
        // endings.
        QCOMPARE(QString::fromStdString(texto), QString("[ESTACAO]\r\nCODIGO=58110002\r\n"));
    }

    void savedCurvesLoadBackIntoAFreshAnalysis() {
        ajustar(40, 300);
        ajustar(250, 530);
        auto& a = tela->analise();
        QCOMPARE(a.NumTrechos(), 2);
        // A copy of the segments, because the load below rebuilds the analysis.
        const auto antes = a.Trechos;
        const QStringList legAntes = legenda(tela);
        passosArquivoCurvas().pedirArquivoSalvar = [this](QWidget*) { return arquivo("curvas.txt"); };
        auto m = clicarComMensagem(w->BitBtn4);
        QCOMPARE(m.text, QString("Arquivo gravado com sucesso!"));

        // another station open, then the file brings the demo station back
        clicar(outra);
        QCOMPARE(a.IdEstacao(), outra);
        // an exclusion criterion of the former analysis does not survive the load
        a.CriteriosExclusao.push_back({fitting::ExclCota, "0", "100"});
        passosArquivoCurvas().pedirArquivoAbrir = [this](QWidget*) { return arquivo("curvas.txt"); };
        w->BitBtn5->click();
        QCOMPARE(a.IdEstacao(), id);
        QVERIFY(a.CriteriosExclusao.empty());
        // The reload brings back all 64 demo measurements and selects the demo station in the
        // picker.
        QCOMPARE(a.Medidas.size(), size_t(64));
        QCOMPARE(TSelecionarEstacao::instance()->idSelecionado(), std::optional<int64_t>(id));
        QVERIFY(w->Panel1->tela() == tela);
        QCOMPARE(a.NumTrechos(), 2);
        for (int k = 1; k <= 2; ++k) {
            const auto& t = a.Trecho(k);
            const auto& v = antes[size_t(k - 1)];
            QCOMPARE(t.Algoritmo, v.Algoritmo);
            QCOMPARE(t.Cor, v.Cor);
            QCOMPARE(t.NumPontos(), v.NumPontos());
            QCOMPARE(t.H0, v.H0);
            QCOMPARE(t.A, v.A);
            QCOMPARE(t.N, v.N);
            QCOMPARE(t.Grau, v.Grau);
            QCOMPARE(t.ParmPoli, v.ParmPoli);
        }
        QCOMPARE(legenda(tela), legAntes);
        // Each of the two segment colours draws 101 chart lines again after the load.
        QCOMPARE(test::linhasNaCor(tela->grafico->model(), 0x0000FF), 101);
        QCOMPARE(test::linhasNaCor(tela->grafico->model(), 0xFF0000), 101);
        // The chart's last item is a marker.
        QVERIFY(tela->grafico->model().items().back().marker);
        QCOMPARE(TfrmDadosEstacao::instance()->lstCurvas->count(), 2);
        QVERIFY(a.AjusteFeito);
        QVERIFY(tela->om_ExtrapLog->isEnabled());
        QVERIFY(tela->FixandoH01->isEnabled());
    }

    void refusedFilesLeaveTheAnalysis() {
        auto& a = tela->analise();
        const int n = a.NumTrechos();
        struct Caso {
            const char* nome;
            const char* texto;
            const char* mensagem;
        } casos[] = {
            {"sem_codigo.txt", "[CURVAS]\r\nNTRECHOS=0\r\n", "Arquivo nao tem codigo de estacao definido!"},
            {"outra_base.txt", "[ESTACAO]\r\nCODIGO=11111111\r\n",
             "Estacao nao existe na base de dados do Curva Tarvo"},
        };
        for (const auto& c : casos) {
            test::writeFile(dir.path() / c.nome, c.texto);
            // The lambda holds c by reference; it is used only within this iteration, where c is
            // alive.
            passosArquivoCurvas().pedirArquivoAbrir = [this, &c](QWidget*) { return arquivo(c.nome); };
            auto m = clicarComMensagem(w->BitBtn5);
            QCOMPARE(m.text, QString(c.mensagem));
            // Both refusals carry the caption Erro and leave the segment count and station
            // unchanged.
            QCOMPARE(m.caption, QString("Erro"));
            QCOMPARE(a.NumTrechos(), n);
            QCOMPARE(a.IdEstacao(), id);
        }
        // cancelled: nothing
        passosArquivoCurvas().pedirArquivoAbrir = [](QWidget*) { return QString(); };
        w->BitBtn5->click();
        QCOMPARE(a.NumTrechos(), n);
    }
};

QTEST_MAIN(TestCurveFileButtons)
#include "test_curve_file_buttons.moc"

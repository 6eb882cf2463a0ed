// The extrapolation commands of the analysis screen on the demo station: the
// dialog's refusals, each method's stage refusals with their own texts, the
// stored points equal to the engine's, the line on the chart, the K chart of
// the Manning method, the summary entries and the failed summary entry.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "curves/resumo.h"
#include "db/demo.h"
#include "extrapolation/extrapolacoes.h"
#include "fitting/analise.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/extrapolation/ComandosExtrapolacao.h"
#include "ui/extrapolation/TDadosCotaExtrapolacao.h"
#include "ui/extrapolation/TDigitarKManning.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;
namespace ex = tarvo::extrapolation;

namespace {

// QColor(255, 160, 0) packs to this value, as QColor(0, 128, 0) gives 0x008000 and QColor(128, 0,
// 128) gives 0x800080 below
constexpr uint32_t kCorExtrap = 0x00A0FF;  // orange, 0x00BBGGRR

// Items of the chart from index `de`, less the marker.
std::vector<views::ChartItem> novosItens(const views::ChartModel& m, size_t de) {
    // collects the chart items from index de onward, dropping any marker item
    std::vector<views::ChartItem> out;
    for (size_t i = de; i < m.items().size(); ++i)
        if (!m.items()[i].marker) out.push_back(m.items()[i]);
    return out;
}

} // namespace

// slots run in declaration order on one fitted analysis: the stored extrapolations grow 0, 1, 2, 4
// through the method slots, and the last slot closes the analysis
class TestExtrapolationCommands : public QObject {
    Q_OBJECT
    test::TempDir dir;
    int64_t id = 0;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;

    // fits two overlapping segments on the demo station so that segment 1 is a power law and
    // segment 2 a polynomial
    void abrirEFitar() {
        TSelecionarEstacao::instance()->reabrir();
        QVERIFY(test::clicarEstacaoPorId(id));
        QVERIFY(tela->analiseAberta());
        ajustar(40, 300);   // segment 1: power law, red
        ajustar(250, 530);  // segment 2: polynomial of degree 2, blue
        QCOMPARE(tela->analise().NumTrechos(), 2);
    }

    void ajustar(double de, double ate) { test::ajustarTrecho(tela, de, ate); }

    // Answers the stage dialog: segment row (-1 none), colour (invalid: none), target.
    void responderDialogo(int linha, QColor cor, double alvo) {
        // replaces the stage dialog step with a scripted one; the values are captured by copy
        // because it runs later, during a command. Row 0 is segment 1, as the dialog slot shows
        passosExtrapolacao().executarDadosCota = [=](TDadosCotaExtrapolacao& d) {
            if (linha >= 0) d.lstCurvas->topLevelItem(linha)->setSelected(true);
            if (cor.isValid()) {
                // replaces the colour picker so no real colour dialog opens; edtCorClick then
                // takes the returned colour
                d.escolherCor = [cor](QWidget*, const QColor&) { return cor; };
                d.edtCorClick();
            }
            d.CotaExtrapolada->setText(QString::number(alvo));
            d.bu_okClick();
            // a refused input leaves confirmado false, which the command treats as cancelled
            return d.confirmado;
        };
    }

    // Runs a command expecting one refusal; checks its text and caption and
    // that nothing was stored or drawn.
    void recusa(QAction* a, const QString& texto, const QString& caption) {
        // counts are taken before the trigger so a refusal can be shown to store and draw nothing
        const int antes = tela->analise().NumExtrapolacoes();
        const size_t itens = tela->grafico->model().size();
        test::Mensagem m;
        test::responderMensagem(&m, QMessageBox::Ok);
        a->trigger();
        // the expected text is the failure message when no box appeared
        QVERIFY2(m.vista, qPrintable(texto));
        QCOMPARE(m.text, texto);
        QCOMPARE(m.caption, caption);
        QCOMPARE(tela->analise().NumExtrapolacoes(), antes);
        QCOMPARE(tela->grafico->model().size(), itens);
    }

    // After a made extrapolation: line on the chart, marker back on the first
    // measurement, summary entry.
    void conferirTraçado(size_t itensAntes, const fitting::tExtrapolacao& x, int entradasAntes) {
        // precondition: the old marker was the last item before the command, so the new items
        // start one place earlier; exactly 30 line items follow, a MoveTo and 29 DrawTo with x as
        // discharge and y as stage, then a new marker
        const auto& m = tela->grafico->model();
        auto novos = novosItens(m, itensAntes - 1);  // the old marker went
        QCOMPARE(novos.size(), size_t(30));
        for (size_t i = 0; i < 30; ++i) {
            QCOMPARE(novos[i].kind, i == 0 ? views::ItemKind::MoveTo : views::ItemKind::DrawTo);
            QCOMPARE(novos[i].x, x.PontosExtrapolados[i].Vazao);
            QCOMPARE(novos[i].y, x.PontosExtrapolados[i].Cota);
            QCOMPARE(novos[i].color, x.Cor);
            QCOMPARE(novos[i].lineWidth, 2);
        }
        QVERIFY(m.items().back().marker);
        QCOMPARE(tela->posicao(), std::optional<size_t>(0));
        // the scales must have grown to include the last extrapolated point
        QVERIFY(m.scaleX().rangeHigh() >= x.PontosExtrapolados.back().Vazao);
        QVERIFY(m.scaleY().rangeHigh() >= x.PontosExtrapolados.back().Cota);
        auto resumo = TfrmDadosEstacao::instance();
        QCOMPARE(resumo->lstExtrapolacoes->count(), entradasAntes + 1);
        // the new summary entry is the one after the previous entries and carries an icon
        QVERIFY(!resumo->lstExtrapolacoes->item(entradasAntes)->icon().isNull());
    }

private slots:
    void initTestCase() {
        id = test::demoComDoisTrechos(dir);
        w = TInicial::instance();
        tela = TTelaMedicao::instance();
        // the modal guard is set before fitting, since fitting opens dialogs
        test::guardaModais(120000);
        abrirEFitar();
    }

    void commandsEnabledOnceFitted() {
        QVERIFY(tela->om_ExtrapLog->isEnabled());
        QVERIFY(tela->om_ExtrapStevens->isEnabled());
        QVERIFY(tela->om_ExtrapManning->isEnabled());
        // the popup follows its main-menu twins
        tela->sbtExtrapolacaoClick();
        QVERIFY(tela->mnuStevens->isEnabled());
        tela->popExtrapolacao->hide();
    }

    void dialogListsSegmentsAndRefusesIncompleteInput() {
        // the dialog is exercised on its own, outside any command
        TDadosCotaExtrapolacao d;
        d.FormShow(tela->analise());
        QCOMPARE(d.windowTitle(), QString("Cota a ser extrapolada"));
        QCOMPARE(d.CotaExtrapolada->text(), QString("0"));
        QCOMPARE(d.lstCurvas->topLevelItemCount(), 2);
        QCOMPARE(d.lstCurvas->topLevelItem(0)->text(1), QString("Potencial"));
        QCOMPARE(d.lstCurvas->topLevelItem(1)->text(1), QString("Polinomial, grau 2"));
        test::Mensagem m;
        test::responderMensagem(&m, QMessageBox::Ok);
        // refusals come in order: first a missing segment, then a missing colour
        d.bu_okClick();
        QCOMPARE(m.text, QString("Deve ser selecionado um trecho para extrapolação!"));
        QCOMPARE(m.caption, QString("Atenção"));
        QVERIFY(!d.confirmado);
        d.lstCurvas->topLevelItem(0)->setSelected(true);
        test::responderMensagem(&m, QMessageBox::Ok);
        d.bu_okClick();
        QCOMPARE(m.text, QString("Selecione uma cor para traçado da extrapolação!"));
        QVERIFY(!d.confirmado);
        // an invalid QColor stands for a cancelled picker and leaves no colour chosen
        d.escolherCor = [](QWidget*, const QColor&) { return QColor(); };  // cancelled
        d.edtCorClick();
        QVERIFY(!d.corEscolhida);
        d.escolherCor = [](QWidget*, const QColor&) { return QColor(255, 160, 0); };
        d.edtCorClick();
        d.CotaExtrapolada->setText("700");
        d.bu_okClick();
        QVERIFY(d.confirmado);
        // row 0 selected above reports segment 1
        QCOMPARE(d.trechoSelecionado(), std::optional<int>(1));
        QCOMPARE(d.corValor(), kCorExtrap);
        QCOMPARE(d.cotaExtrapolada(), 700.0);
    }

    void logarithmicRefusalsAndPoints() {
        auto& a = tela->analise();
        const double topo = a.CotaMaxAjuste;
        responderDialogo(1, QColor(255, 160, 0), 900);
        // segment 2 (the polynomial) is refused by the logarithmic method before the target is
        // looked at; for segment 1 a target equal to the top of the whole fit is refused
        recusa(tela->om_ExtrapLog, "Algoritmo não permite extrapolação logarítmica", "Erro");
        responderDialogo(0, QColor(255, 160, 0), topo);
        recusa(tela->om_ExtrapLog, "Cota a ser extrapolada menor que a maior cota das medições !",
               "Atenção!");
        // cancelled dialog: nothing
        passosExtrapolacao().executarDadosCota = [](TDadosCotaExtrapolacao&) { return false; };
        tela->om_ExtrapLog->trigger();
        QCOMPARE(a.NumExtrapolacoes(), 0);

        // one centimetre above the whole curve set: made from segment 1's own top
        const size_t itens = tela->grafico->model().size();
        // moves the marker away from the first measurement so conferirTraçado can show the command
        // puts it back at 0
        tela->irParaMedida(5);
        responderDialogo(0, QColor(255, 160, 0), topo + 1);
        tela->mnuLog->trigger();  // the popup runs the same command
        QCOMPARE(a.NumExtrapolacoes(), 1);
        // the expected points come straight from the engine, starting from the top of the whole
        // fit and ending at the typed target
        const auto esperado = ex::ExtrapolacaoLogaritmica(a.Trecho(1), topo, topo + 1, kCorExtrap, 1);
        const auto& x = a.Extrapolacoes[0];
        QCOMPARE(x.Metodo, 1);
        QVERIFY(x.Definida);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(x.PontosExtrapolados[i].Cota, esperado.PontosExtrapolados[i].Cota);
            QCOMPARE(x.PontosExtrapolados[i].Vazao, esperado.PontosExtrapolados[i].Vazao);
        }
        QCOMPARE(x.PontosExtrapolados[0].Cota, std::trunc(a.Trecho(1).CotaMax));
        // this is the first summary entry, so there were 0 before
        conferirTraçado(itens, x, 0);
    }

    void stevensRefusalsAndPoints() {
        auto& a = tela->analise();
        const auto& t = a.Trecho(1);
        // the lower bank of the cross-section is 820, which bounds the Stevens target from above
        auto margens = ex::CalcularMargens(a.PontosSecao);
        QVERIFY(margens);
        QCOMPARE(margens->Menor, 820.0);
        responderDialogo(0, QColor(0, 128, 0), t.CotaMax);
        recusa(tela->om_ExtrapStevens, "Cota a ser extrapolada é menor que a maior cota da seleção!",
               "Atenção!");
        responderDialogo(0, QColor(0, 128, 0), 821);
        // a target equal to segment 1's top is refused, and 821 lies above the bank; 820 itself is
        // accepted
        recusa(tela->om_ExtrapStevens, "Cota a ser extrapolada é maior que a menor margem !", "Atenção!");

        // the lower bank itself is accepted; the limit is the segment's own top
        const size_t itens = tela->grafico->model().size();
        const int entradas = TfrmDadosEstacao::instance()->lstExtrapolacoes->count();
        responderDialogo(0, QColor(0, 128, 0), 820);
        tela->om_ExtrapStevens->trigger();
        QCOMPARE(a.NumExtrapolacoes(), 2);
        // 0x008000 is QColor(0, 128, 0) in the packed layout
        const auto esperado = ex::ExtrapolacaoStevens(t, a.PontosSecao, a.Medidas, 820, 0x008000, 1);
        const auto& x = a.Extrapolacoes[1];
        QCOMPARE(x.Metodo, 2);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(x.PontosExtrapolados[i].Cota, esperado.PontosExtrapolados[i].Cota);
            QCOMPARE(x.PontosExtrapolados[i].Vazao, esperado.PontosExtrapolados[i].Vazao);
            QCOMPARE(x.FatorConducao[i], esperado.FatorConducao[i]);
            QCOMPARE(x.AreaMolhada[i], esperado.AreaMolhada[i]);
        }
        // the 30th point lands exactly on the typed target
        QCOMPARE(x.PontosExtrapolados[29].Cota, 820.0);
        conferirTraçado(itens, x, entradas);
    }

    // Manning uses segment 2 (row 1); it refuses the segment's own top and 900, above the bank,
    // then asks for K on a chart of every measurement
    void manningRefusalsKChartAndPoints() {
        auto& a = tela->analise();
        const auto& t = a.Trecho(2);
        responderDialogo(1, QColor(128, 0, 128), t.CotaMax);
        recusa(tela->om_ExtrapManning, "Cota a ser extrapolada é menor que a maior cota da seleção !",
               "Atenção!");
        responderDialogo(1, QColor(128, 0, 128), 900);
        recusa(tela->om_ExtrapManning,
               "Não pode ser feita extrapolação!\nCota a ser extrapolada é maior que a menor margem !",
               "Atenção!");

        // the K chart holds every measurement of the station, in black
        const size_t itens = tela->grafico->model().size();
        const int entradas = TfrmDadosEstacao::instance()->lstExtrapolacoes->count();
        int marcas = -1;
        QString titulo;
        std::pair<double, double> faixaK;
        passosExtrapolacao().executarKManning = [&](TDigitarKManning& d) {
            titulo = d.windowTitle();
            QCOMPARE(d.k->text(), QString("0"));
            marcas = 0;
            for (const auto& it : d.grafico->model().items())
                if (it.kind == views::ItemKind::Mark && it.mark == views::MarkCross &&
                    it.color == views::cores::Preto)
                    ++marcas;
            // records the K chart's horizontal range to compare with the engine's padded range
            // below
            faixaK = {d.grafico->model().scaleX().rangeLow(), d.grafico->model().scaleX().rangeHigh()};
            d.k->setText("25");
            d.bu_confirmaClick();
        };
        responderDialogo(1, QColor(128, 0, 128), 800);
        tela->om_ExtrapManning->trigger();
        QCOMPARE(titulo, QString("Selecione o parâmetro K para o processo de Manning"));
        QCOMPARE(marcas, int(a.Medidas.size()));
        QCOMPARE(a.NumExtrapolacoes(), 3);
        const auto preparo = ex::PrepararManning(t, a.PontosSecao, a.Medidas, 800, 0x800080, 2);
        // the range is widened by a tenth of its span on each side; for KMin 10 and KMax 30 it
        // would run from 8 to 32
        const double span = preparo.K.KMax - preparo.K.KMin;
        QCOMPARE(faixaK.first, preparo.K.KMin - 0.1 * span);
        QCOMPARE(faixaK.second, preparo.K.KMax + 0.1 * span);
        // with K = 25 the engine's result must match the stored extrapolation point for point
        const auto esperado = ex::ConcluirManning(preparo, 25);
        const auto& x = a.Extrapolacoes[2];
        QCOMPARE(x.Metodo, 3);
        QCOMPARE(x.KManning, 25.0);
        for (int i = 0; i < 30; ++i) {
            QCOMPARE(x.PontosExtrapolados[i].Cota, esperado.PontosExtrapolados[i].Cota);
            QCOMPARE(x.PontosExtrapolados[i].Vazao, esperado.PontosExtrapolados[i].Vazao);
        }
        conferirTraçado(itens, x, entradas);

        // the K dialog closed without a K: the extrapolation is made with K = 0
        passosExtrapolacao().executarKManning = [](TDigitarKManning& d) { d.reject(); };
        responderDialogo(1, QColor(128, 0, 128), 800);
        tela->om_ExtrapManning->trigger();
        QCOMPARE(a.NumExtrapolacoes(), 4);
        QCOMPARE(a.Extrapolacoes[3].KManning, 0.0);
        QCOMPARE(a.Extrapolacoes[3].PontosExtrapolados[29].Vazao, 0.0);

        // a K whose discharges overflow: the command stops with a message and
        // nothing is stored, drawn or entered
        const size_t itensAntes = tela->grafico->model().size();
        const int entradasAntes = TfrmDadosEstacao::instance()->lstExtrapolacoes->count();
        passosExtrapolacao().executarKManning = [](TDigitarKManning& d) {
            d.k->setText("1e308");
            d.bu_confirmaClick();
        };
        responderDialogo(1, QColor(128, 0, 128), 800);
        test::Mensagem m;
        test::responderMensagem(&m, QMessageBox::Ok);
        tela->om_ExtrapManning->trigger();
        QVERIFY(m.vista);
        QVERIFY2(m.text.contains("Nada foi traçado"), qPrintable(m.text));
        QCOMPARE(a.NumExtrapolacoes(), 4);
        QCOMPARE(tela->grafico->model().size(), itensAntes);
        // the marker stays the last chart item because nothing was drawn
        QVERIFY(tela->grafico->model().items().back().marker);
        QCOMPARE(TfrmDadosEstacao::instance()->lstExtrapolacoes->count(), entradasAntes);
    }

    // runs last because it closes the analysis: with the summary's curve entries cleared, the
    // entry fails with kProblemaExtrapolacao and the main window's panel no longer holds the
    // screen
    void failedSummaryEntryClosesTheAnalysis() {
        // a summary that lost its curve entries cannot take an extrapolation
        TfrmDadosEstacao::instance()->LimpaCurvas();
        responderDialogo(0, QColor(255, 0, 0), tela->analise().CotaMaxAjuste + 10);
        test::Mensagem m;
        test::responderMensagem(&m, QMessageBox::Ok);
        tela->om_ExtrapLog->trigger();
        QVERIFY(m.vista);
        QCOMPARE(m.text, QString::fromUtf8(curves::kProblemaExtrapolacao));
        QVERIFY(!tela->analiseAberta());
        QVERIFY(w->Panel1->tela() == nullptr);
    }
};

QTEST_MAIN(TestExtrapolationCommands)
#include "test_extrapolation_commands.moc"

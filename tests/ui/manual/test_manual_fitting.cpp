// Manual fitting from the analysis screen on the demo station: "Fixando h0"
// (its list, the refusals of a polynomial row and of an h0 at the segment's
// lowest stage, the refit with R unchanged and the chart drawn again) and
// "Fixando os três parâmetros" (trial rows, ten kept, colours restored on
// closing but not the parameters).
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include "db/demo.h"
#include "fitting/analise.h"
#include "fitting/manual.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/AjusteManual.h"
#include "ui/fitting/TAjusteFixo.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

// QtTest runs these private slots in the order they are declared, and all of them share one screen
// and its analysis. So the h0 of 0.2 set in the second slot is still in place when the third slot
// starts, and the third slot reads segment 1's A from that state.
class TestManualFitting : public QObject {
    Q_OBJECT
    test::TempDir dir;
    // Row id returned by demoComDoisTrechos. The station list selects the station by this id.
    int64_t id = 0;
    // Singleton measurement screen. Segments fitted on it in initTestCase stay there for every
    // later slot.
    TTelaMedicao* tela = nullptr;

    // Fits one segment over the range de to ate on the shared screen by passing the range to
    // test::ajustarTrecho.
    void ajustar(double de, double ate) { test::ajustarTrecho(tela, de, ate); }

private slots:
    // The order matters here. The demo data comes first, then the start window, and only then the
    // measurement screen it hosts. The modal guard is armed before the station is opened, and two
    // segments are fitted before the manual-fitting actions are checked.
    void initTestCase() {
        id = test::demoComDoisTrechos(dir);
        TInicial::instance();
        tela = TTelaMedicao::instance();
        // From here on, a modal box that the test does not answer is closed by the guard instead
        // of blocking the run.
        test::guardaModais(120000);
        auto lista = TSelecionarEstacao::instance();
        lista->reabrir();
        QVERIFY(lista->selecionar(id));
        // Before any segment is fitted, "Fixando h0" is off.
        QVERIFY(!tela->FixandoH01->isEnabled());
        // Emitting itemClicked with the current row stands in for the user's click that opens the
        // analysis of the selected station.
        emit lista->lstEstacao->itemClicked(lista->lstEstacao->currentItem(), 0);
        ajustar(40, 300);
        ajustar(250, 530);
        // With the two segments fitted, both manual-fitting actions are enabled.
        QCOMPARE(tela->analise().NumTrechos(), 2);
        QVERIFY(tela->FixandoH01->isEnabled());
        QVERIFY(tela->Fixandoostrsparmetros1->isEnabled());
    }

    // The dialog is built directly on the analysis and driven through its handlers, without exec.
    // The pedirH0 hook replaces the h0 prompt, so each double-click gets a known value.
    void fixedH0ListAndRefusals() {
        auto& a = tela->analise();
        TAjusteFixo d(a);
        // FormShow fills one row per segment. Column 1 holds the curve type and column 2 holds h0
        // with two decimals, or "n/a" for a polynomial row.
        d.FormShow();
        QCOMPARE(d.windowTitle(), QString("Fixando h0"));
        QCOMPARE(d.lstParametros->topLevelItemCount(), 2);
        QCOMPARE(d.lstParametros->topLevelItem(0)->text(1), QString("Potencial"));
        QCOMPARE(d.lstParametros->topLevelItem(0)->text(2), fmtNumber(a.Trecho(1).H0, 2));
        QCOMPARE(d.lstParametros->topLevelItem(1)->text(1), QString("Polinomial"));
        QCOMPARE(d.lstParametros->topLevelItem(1)->text(2), QString("n/a"));

        test::Mensagem m;
        bool pediu = false;
        // pediu records whether the prompt was reached. A polynomial row must be refused before
        // any value is asked for.
        d.pedirH0 = [&](QWidget*, double) {
            pediu = true;
            return std::optional<double>(0.1);
        };
        // Armed before the double-click, so the error box is answered with Ok and its text and
        // caption are kept in m.
        test::responderMensagem(&m, QMessageBox::Ok);
        d.lstParametrosDblClick(d.lstParametros->topLevelItem(1));
        QCOMPARE(m.text, QString("Ajuste de h0 só é possível com curvas potenciais!"));
        QCOMPARE(m.caption, QString("Erro"));
        QVERIFY(!pediu);

        // at the segment's lowest stage: refused before any refit, the row unchanged
        const double menor = fitting::MenorCotaTrecho(a.Trecho(1)) / 100;
        // The row text is kept so the check can show that the refusal changed nothing.
        const QString antes = d.lstParametros->topLevelItem(0)->text(2);
        d.pedirH0 = [menor](QWidget*, double) { return std::optional<double>(menor); };
        test::responderMensagem(&m, QMessageBox::Ok);
        d.lstParametrosDblClick(d.lstParametros->topLevelItem(0));
        QVERIFY(m.text.contains("menor cota do trecho"));
        QCOMPARE(m.caption, QString("Erro"));
        QCOMPARE(d.lstParametros->topLevelItem(0)->text(2), antes);

        // 0.123 is accepted and rounded to two decimals.
        d.pedirH0 = [](QWidget*, double) { return std::optional<double>(0.123); };
        d.lstParametrosDblClick(d.lstParametros->topLevelItem(0));
        QCOMPARE(d.lstParametros->topLevelItem(0)->text(2), fmtNumber(0.12, 2));
        // The stored value itself is 0.12, not only its display. Row 1 was never set, so its entry
        // stays empty.
        QCOMPARE(d.valores()[0], std::optional<double>(0.12));
        QVERIFY(!d.valores()[1]);
    }

    // This time the dialog is reached through the menu. The executarAjusteFixo hook stands in for
    // the modal run: it sets h0 to 0.2 on row 0, presses OK and reports whether the dialog was
    // confirmed.
    void fixedH0RefitKeepsRAndRedraws() {
        auto& a = tela->analise();
        const fitting::TTrecho antes = a.Trecho(1);
        // The zoom depth moves from 1 to 0, which proves that the refit reset the zoom.
        tela->grafico->model().pushView();  // a stored view: the refit resets the zoom
        QCOMPARE(tela->grafico->zoomDepth(), 1);
        passosAjusteManual().executarAjusteFixo = [](TAjusteFixo& d) {
            d.pedirH0 = [](QWidget*, double) { return std::optional<double>(0.2); };
            d.lstParametrosDblClick(d.lstParametros->topLevelItem(0));
            d.bo_OkClick();
            return d.confirmado;
        };
        // The marker is moved off the first measurement, so that finding posicao() at 0 afterwards
        // shows the redraw put it back.
        tela->irParaMedida(3);
        tela->FixandoH01->trigger();
        const auto& t = a.Trecho(1);
        // Only h0 was fixed: R keeps its value, A is refitted to a new value, and segment 2, the
        // polynomial one, keeps A at 0.
        QCOMPARE(t.H0, 0.2);
        QCOMPARE(t.R, antes.R);
        QVERIFY(t.A != antes.A);
        QCOMPARE(a.Trecho(2).A, 0.0);
        // chart drawn again: one curve per segment, marker on the first measurement
        const auto& m = tela->grafico->model();
        // Each segment curve is drawn as 101 line items, one curve in each of the two segment
        // colours. The marker is the last item drawn.
        QCOMPARE(test::linhasNaCor(m, 0x0000FF), 101);
        QCOMPARE(test::linhasNaCor(m, 0xFF0000), 101);
        QVERIFY(m.items().back().marker);
        QCOMPARE(tela->posicao(), std::optional<size_t>(0));
        QCOMPARE(tela->grafico->zoomDepth(), 0);
        // legend: header and the two equations, the first with the new h0
        QCOMPARE(tela->trvLegenda->topLevelItemCount(), 3);
        // The legend equation for segment 1 shows the new h0 in its "( h - h0 )" term, formatted
        // with two decimals.
        QVERIFY(ParamTreeView::html(tela->trvLegenda->topLevelItem(1)).contains(" * ( h - " + fmtNumber(0.2, 2)));

        // cancelled: nothing refitted, the legend rebuilt all the same
        passosAjusteManual().executarAjusteFixo = [](TAjusteFixo&) { return false; };
        const double A = t.A;
        tela->FixandoH01->trigger();
        QCOMPARE(a.Trecho(1).A, A);
        QCOMPARE(tela->trvLegenda->topLevelItemCount(), 3);
    }

    // Everything checked while the general dialog is open runs inside the executarAjusteFixoGeral
    // hook. The checks after trigger returns cover what closing the dialog kept and what it
    // restored.
    void threeParametersKeepTenRowsAndRestoreColours() {
        auto& a = tela->analise();
        // The segment colours are captured now, so the test can show that closing the dialog
        // restores them.
        const auto coresAntes = fitting::CoresTrechos(a);
        int aberturas = 0;
        bool menusDesligados = false;
        int linhasFinais = -1;
        QString primeiraDepoisDeOnze;
        test::Mensagem semCor, h0Ruim;
        passosAjusteManual().executarAjusteFixoGeral = [&](TAjusteFixoGeral& g) {
            ++aberturas;
            // While the dialog is open, both curve menus are disabled.
            menusDesligados = !tela->mnuCurvaTarvo->menuAction()->isEnabled() &&
                              !tela->mnuExtrapolacao->menuAction()->isEnabled();
            QCOMPARE(g.lstParametros->topLevelItemCount(), 2);
            // Column 1 of a row holds A with five decimals.
            QCOMPARE(g.lstParametros->topLevelItem(0)->text(1), fmtNumber(a.Trecho(1).A, 5));
            // the input's refusals keep it open
            int passo = 0;
            // passo counts the calls to the parameter input. Only the first call walks through the
            // two refusals: OK with no colour chosen, then h0 at the lowest stage. Each call then
            // sets K to 20 + passo, after the post-increment. So the first call gives K = 21 and
            // the eleventh gives K = 31.
            g.executarParametros = [&](TDigitarParametrosCurva& d) {
                if (passo++ == 0) {
                    test::responderMensagem(&semCor, QMessageBox::Ok);
                    d.bo_OkClick();
                    d.escolherCor = [](QWidget*, const QColor&) { return QColor(0, 200, 0); };
                    d.edtCorClick();
                    d.edtH0->setText(fmtNumber(fitting::MenorCotaTrecho(a.Trecho(1)) / 100, 2));
                    test::responderMensagem(&h0Ruim, QMessageBox::Ok);
                    d.bo_OkClick();
                    // The refusals should leave the input unconfirmed. If it was confirmed anyway,
                    // the hook returns at this point.
                    if (d.confirmado) return true;
                }
                d.escolherCor = [](QWidget*, const QColor&) { return QColor(0, 200, 0); };
                d.edtCorClick();
                d.edtK->setText(fmtNumber(20 + passo, 5));
                d.edtM->setText(fmtNumber(1.6, 5));
                d.edtH0->setText(fmtNumber(0.3, 2));
                d.bo_OkClick();
                return d.confirmado;
            };
            // Row 0 is edited eleven times. Each confirmed edit adds a new row on top, and the
            // list keeps ten rows.
            for (int i = 0; i < 11; ++i) {
                // the segment-1 row: first at opening, then the newest on top
                const int row = 0;
                g.lstParametros->setCurrentItem(g.lstParametros->topLevelItem(row));
                g.lstParametros->topLevelItem(row)->setSelected(true);
                g.bu_editarClick();
            }
            linhasFinais = g.lstParametros->topLevelItemCount();
            primeiraDepoisDeOnze = g.lstParametros->topLevelItem(0)->text(1);
            // eleven trial curves drawn over the original one
            QCOMPARE(test::linhasNaCor(tela->grafico->model(), 0x00C800), 11 * 101);
            QCOMPARE(a.Trecho(1).Cor, 0x00C800u);
            // "Limpar curvas traçadas": one curve per segment again
            g.bu_limparClick();
            QCOMPARE(test::linhasNaCor(tela->grafico->model(), 0x00C800), 101);
            // "Retraçar curvas originais": the list from the segments as they are now
            g.bu_retracarOriginaisClick();
            QCOMPARE(g.lstParametros->topLevelItemCount(), 2);
            // "Retraçar curva": the selected row in another colour, on top
            g.escolherCor = [](QWidget*, const QColor&) { return QColor(200, 0, 200); };
            g.lstParametros->setCurrentItem(g.lstParametros->topLevelItem(1));
            g.lstParametros->topLevelItem(1)->setSelected(true);
            g.bu_retracarClick();
            QCOMPARE(g.lstParametros->topLevelItemCount(), 3);
            QCOMPARE(g.lstParametros->topLevelItem(0)->text(0), QString("2"));
            QCOMPARE(a.Trecho(2).Cor, 0xC800C8u);
        };
        // The trigger returns only after the hook has run. The checks inside the hook are repeated
        // as values here so the slot fails if the hook was never reached.
        tela->Fixandoostrsparmetros1->trigger();
        QCOMPARE(aberturas, 1);
        QVERIFY(menusDesligados);
        QCOMPARE(semCor.text, QString("Deve selecionar cor para a nova curva!"));
        QCOMPARE(semCor.caption, QString("Atenção"));
        QCOMPARE(h0Ruim.text, QString("Valor de h0 não deve ultrapassar a menor cota das medições da estação"));
        QCOMPARE(h0Ruim.caption, QString("Erro"));
        QCOMPARE(linhasFinais, 10);
        // The top row shows the eleventh edit, whose K is 20 + 11 = 31.
        QCOMPARE(primeiraDepoisDeOnze, fmtNumber(31, 5));  // the eleventh edit on top
        // closed: colours back, parameters as last set, menus on, chart redrawn
        QCOMPARE(fitting::CoresTrechos(a), coresAntes);
        // The colours are restored, but the parameters of the last edit stay: K became A, M became
        // N, and h0 is 0.3. No green line is left on the chart.
        QCOMPARE(a.Trecho(1).A, 31.0);
        QCOMPARE(a.Trecho(1).N, 1.6);
        QCOMPARE(a.Trecho(1).H0, 0.3);
        QVERIFY(tela->mnuCurvaTarvo->menuAction()->isEnabled());
        QVERIFY(tela->mnuExtrapolacao->menuAction()->isEnabled());
        QCOMPARE(test::linhasNaCor(tela->grafico->model(), 0x00C800), 0);
        QCOMPARE(test::linhasNaCor(tela->grafico->model(), 0x0000FF), 101);
        // The legend shows the new A with four decimals.
        QVERIFY(ParamTreeView::html(tela->trvLegenda->topLevelItem(1)).contains(fmtNumber(31, 4)));
    }
};

QTEST_MAIN(TestManualFitting)
#include "test_manual_fitting.moc"

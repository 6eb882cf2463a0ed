// The modal build: its main window's commands, the analysis window opened
// for one station, and the Hidro batch import (queries, station walk, stops).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <QCheckBox>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>

#include "../../core/hidro/hidrofixture.h"
#include "import/hidro/hidrodb.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TControleEstacao.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/entry/TDigitarRios.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/import/TImportacaoHidroLote.h"
#include "ui/import/TRelatorioImportacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicialLite.h"
#include "ui/views/Grafico.h"
#include "ui/views/TGraficos.h"
#include "ui/views/TTelaMedicao.h"
#include "ui/views/TTelaMedicaoLite.h"

using namespace tarvo;
using namespace tarvo::ui;
namespace h = tarvo::import::hidro;

// Registers OpcoesCarga with Qt's meta-type system so that QTest::addColumn and QFETCH can carry
// it through the rows of consultaDeMedicoesPorOpcoes.
Q_DECLARE_METATYPE(tarvo::ui::OpcoesCarga)

namespace {

// Inserts a station with only its code and description set and returns the id from insertEstacao;
// callers pass that id on to medida and to the analysis windows.
int64_t novaEstacao(int64_t codigo, const char* nome = "Posto") {
    db::Estacao e;
    e.Codigo = codigo;
    e.Descricao = nome;
    return app().dm.insertEstacao(e);
}

// Estacao is a double field, so the station id is cast. Each call adds one measurement with its
// number, stage and discharge to the open database.
void medida(int64_t est, double num, double cota, double vazao) {
    db::Medida m;
    m.Estacao = static_cast<double>(est);
    m.Numero = num;
    m.Cota = cota;
    m.Vazao = vazao;
    app().dm.insertMedida(m);
}

// Keeps the order the Hidro query gives and writes -1 for a gauging with no number, so a
// comparison checks both which rows came and in what order.
std::vector<double> numeros(const std::vector<h::MedicaoHidro>& v) {
    std::vector<double> r;
    for (auto& m : v) r.push_back(m.NumMedicao.value_or(-1));
    return r;
}

// Sorted, so assertions on local measurement numbers do not depend on the order qu_medida1 returns
// them in.
std::vector<double> numerosLocais(int64_t est) {
    std::vector<double> r;
    for (auto& m : app().dm.qu_medida1(est)) r.push_back(m.Numero);
    std::sort(r.begin(), r.end());
    return r;
}

// Runs `f` on the first modal window of type T that shows within `ms`.
QAction* acaoMenu(QMenuBar* barra, const QString& menu, const QString& item) {
    // Matches the top-level text exactly, with its & marker, then searches only that menu's own
    // actions, one level deep. It returns the first match or nullptr, so the tests wrap it in
    // QVERIFY as an existence check.
    for (QAction* a : barra->actions())
        if (a->text() == menu && a->menu())
            for (QAction* b : a->menu()->actions())
                if (b->text() == item) return b;
    return nullptr;
}

} // namespace

// The slots run in declaration order and share one database and one generated Hidro file. Later
// slots rely on rows left by earlier ones: 2001 from comandosHabilitadosEPickerCancelado, 2002
// from janelaDeAnalise, and 1001/1002 from the batch tests.
class TestLite : public QObject {
    Q_OBJECT
    test::TempDir dir;
    // Path of the Hidro file that initTestCase builds once; every batch test reopens it.
    std::filesystem::path hidro;

private slots:
    // The lite flag is set before any window is built, and the database is opened in the temporary
    // folder that every later slot writes to.
    void initTestCase() {
        app().lite = true;
        app().dm.open(dir.path());
        test::HidroSpec s;
        // Station 1004 names river 99, which is never added with s.rio, so estacoesLote reports it
        // as having no defined river.
        s.rio(10, "RIO A").estacao(1001, "POSTO UM", "10").estacao(1002, "POSTO DOIS", "10");
        s.estacao(1003, "POSTO TRES", "10").estacao(1004, "SEM RIO CONHECIDO", "99");
        using M = test::HidroSpec::Med;
        // station 1001: one row per situation and consistency that matters
        M m1{1001, "1"};                                  // new, raw
        M m2{1001, "2"}; m2.temporario = 0; m2.nivel = 2; // permanent, consisted
        M m3{1001, "3"}; m3.nivel = 0;                    // new, no level
        M m4{1001, "4"}; m4.importado = 1;                // imported, new, raw
        M m5{1001, "5"}; m5.removido = 1;                 // removed
        M m6{1001, "6"}; m6.repetido = 1;                 // duplicate
        // each a gauging of its own (stages 110 to 160)
        int cota = 100;
        for (auto* m : {&m1, &m2, &m3, &m4, &m5, &m6}) {
            m->cota = std::to_string(cota += 10);
            s.medicao(*m);
        }
        { M m{1002, "7"}; m.cota = "170"; s.medicao(m); }
        { M m{1002, "8"}; m.cota = "180"; s.medicao(m); }
        // 1002: a permanent consisted number given to two gaugings
        M d1{1002, "20"}; d1.temporario = 0; d1.nivel = 2;
        // A copy of d1 that differs only in stage, so station 1002 holds number 20 twice.
        // numeroRepetidoNoLotePassaPeloRelatorio expects the report to show 20 and offer 21.
        M d2 = d1; d2.cota = "210";
        s.medicao(d1).medicao(d2);
        // Station 1003 is the one loteCriaEstacaoPeloDialogo later creates through the dialog; its
        // single gauging 9 is what then arrives.
        s.medicao(M{1003, "9"});
        s.medicao(M{1004, "1"});
        // profiles: 1001 has one with verticals, 1002 none
        s.perfil({501, 1001, "3"}).vertical(501, 0, 500).vertical(501, 10.5, 120).vertical(501, 20, 480);
        // A profile with no verticals, so perfisLote offers nothing for 1002 and the section batch
        // stops there.
        s.perfil({502, 1002, "1"});
        // 1005, profiles only: survey 4 raw and consisted, same number and date
        s.estacao(1005, "POSTO CINCO", "10");
        { test::HidroSpec::Perf p{503, 1005, "4"}; p.nivel = 1; s.perfil(p); }
        // Profile 504 keeps the default level and gets three verticals against 503's two. The
        // picker tells them apart by these, and row 1 is 504.
        s.perfil({504, 1005, "4"});
        s.vertical(503, 0, 50).vertical(503, 8, 40);
        s.vertical(504, 0, 52).vertical(504, 4, 30).vertical(504, 8, 41);
        // Writes the file into the temporary folder and keeps its path for the rest of the run.
        hidro = s.build(dir);
    }

    void riosCriadosNoMenuEditar() {
        TInicialLite w;
        QVERIFY(w.Rios2->isEnabled());
        const size_t antes = app().dm.qu_rio1().size();
        QStringList listados;
        // The input-dialog handler is registered inside the rivers-dialog handler, so it waits
        // only for the dialog that bo_Novo opens.
        test::quandoDialogo<TDigitarRios>([&](TDigitarRios* d) {
            test::quandoDialogo<QInputDialog>([](QInputDialog* i) {
                i->setTextValue("Ribeirão Lite");
                i->accept();
            });
            d->bo_Novo->click();
            // The list is read before bo_Fechar, while the dialog still exists.
            for (int i = 0; i < d->lstRios->count(); ++i) listados << d->lstRios->item(i)->text();
            d->bo_Fechar->click();
        });
        w.Rios2->trigger();
        QVERIFY(listados.contains("Ribeirão Lite"));
        // Counting against antes makes the check hold whatever rivers earlier slots left behind.
        QCOMPARE(app().dm.qu_rio1().size(), antes + 1);
    }

    void comandosHabilitadosEPickerCancelado() {
        TInicialLite w;
        for (QAction* a : {w.DNAEEsec1, w.Hidrologiacop1, w.Hidromdb1, w.Hidrologiasec1, w.Hidromdb2,
                           w.TabeladeriosHidro1, w.HidroWeb1, w.Estao1, w.Mediesdeestao1, w.Seo1, w.Rio1,
                           w.Rios1})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
        // Gives the picker one station with one measurement. This station, code 2001, is reused by
        // importacaoDeTextoPeloMenu.
        int64_t id = novaEstacao(2001);
        medida(id, 1, 100, 10);
        // every command on one station: the picker closed without a pick opens nothing
        for (QAction* a : {w.Rio1, w.Mediesdeestao1, w.Seo1, w.Avaliartrechos1}) {
            bool picker = false, outra = false;
            // The first modal window must be the picker, which is closed without a pick. A second
            // watcher then waits 1000 ms and flags any window that opens after it.
            test::quandoModal([&](QWidget* m) {
                picker = m->windowTitle() == "Seleção de estação";
                m->close();
                test::quandoModal([&](QWidget* m2) {
                    outra = true;
                    m2->close();
                }, 1000);
            });
            a->trigger();
            // Waits longer than the inner watcher's 1000 ms, so it has either fired or expired
            // before the flags are read.
            QTest::qWait(1200);
            QVERIFY2(picker, qPrintable(a->text()));
            QVERIFY2(!outra, qPrintable(a->text()));
        }
        // None of the four commands left an analysis open.
        QVERIFY(!TTelaMedicaoLite::instance()->tela->analiseAberta());

        // the station bank opens the analysis window and the data charts of this build
        bool banco = false;
        test::quandoModal([&](QWidget* m) {
            auto c = qobject_cast<TControleEstacao*>(m);
            // banco is true only if the modal window is a TControleEstacao and both navigation
            // buttons are enabled.
            banco = c && c->DBNavigationButton2->isEnabled() && c->DBNavigationButton6->isEnabled();
            m->close();
        });
        w.Rios1->trigger();
        QVERIFY(banco);
    }

    // The picker shows whole 8-digit codes; the band of the analysis window a
    // whole date.
    void codigosEDatasInteiros() {
        test::guardaModais(20000);
        int64_t id = novaEstacao(58110002, "JACAREÍ");
        // The second station has a long description, so the first column of the picker must fit
        // the code rather than stretch to the name.
        novaEstacao(14910000, "ESTACAO FLUVIOMETRICA DA PONTE VELHA DO RIO GRANDE");
        db::Medida m;
        m.Estacao = static_cast<double>(id);
        m.Numero = 1;
        m.Cota = 150;
        m.Vazao = 12.5;
        // Only measurement 1 has a date; irParaMedida(0) later expects it shown as 10/05/1965, day
        // first.
        m.Data = Date{1965, 5, 10};
        app().dm.insertMedida(m);
        medida(id, 2, 250, 40);

        auto lista = TSelecionarEstacao::instance();
        int largura = 0, precisa = 0;
        test::TempDir saida;
        test::quandoModal([&](QWidget* d) {
            auto l = d->findChild<QTreeWidget*>("lstEstacao");
            QVERIFY(l);
            largura = l->columnWidth(0);
            // Minimum width for the first column: the advance of the eight digits plus the icon
            // width plus an 8 px margin.
            precisa = l->fontMetrics().horizontalAdvance("58110002") + l->iconSize().width() + 8;
            QTest::qWait(100);
            // The screenshot is only saved for inspection; nothing asserts on it.
            d->grab().save(test::pastaFiguras(saida) + "/lite-selecao-estacao.png");
            d->close();
        });
        // escolher opens the picker modally; the handler above reads the width and closes it, so
        // this call returns without a pick.
        lista->escolher(nullptr);
        QVERIFY2(largura >= precisa, qPrintable(QString("%1 < %2").arg(largura).arg(precisa)));

        auto tela = TTelaMedicaoLite::instance();
        tela->abrir(id);
        tela->show();
        QVERIFY(QTest::qWaitForWindowExposed(tela));
        tela->tela->irParaMedida(0);
        QCOMPARE(tela->tela->lbData->text(), QString("10/05/1965"));
        QVERIFY(tela->tela->lbData->width() >=
                tela->tela->lbData->fontMetrics().horizontalAdvance("10/05/1965"));
        tela->hide();
    }

    void janelaDeAnalise() {
        db::Rio rio;
        rio.IdRio = 77;
        rio.Nome = "RIO DA PONTE";
        app().dm.insertRio(rio);
        db::Estacao est;
        est.Codigo = 2002;
        est.Descricao = "Ponte";
        est.Rio = 77;
        int64_t id = app().dm.insertEstacao(est);
        db::CurvaDefault d;  // segment 1: red power law
        d.Trecho = 1;
        d.Cor = 255;
        d.Algoritmo = 1;
        app().dm.insertCurvaDefault(d);
        // Five measurements with stage 50·i and discharge 3·i², for example i = 2 gives 100 and
        // 12, and i = 5 gives 250 and 75.
        for (int i = 1; i <= 5; ++i) medida(id, i, 50.0 * i, 3.0 * i * i);
        auto w = TTelaMedicaoLite::instance();
        w->abrir(id);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The title carries the station code first and the river name in parentheses last.
        QVERIFY(w->windowTitle().startsWith("Estação: 2002"));
        QVERIFY(w->windowTitle().endsWith("(RIO DA PONTE)"));
        auto t = w->tela;
        QVERIFY(t->analiseAberta());
        QCOMPARE(t->analise().Medidas.size(), size_t(5));
        // the band shows the measurement and its deviation, the legend floats hidden
        QVERIFY(w->pnlLegenda->isVisible());
        QCOMPARE(w->pnlLegenda->height(), 39);
        QVERIFY(t->lbPercentual->isVisible());
        QCOMPARE(t->lbPercentual->parentWidget(), w->pnlLegenda);
        // The band starts on the first measurement, whose stage is 50, shown with two decimals.
        QCOMPARE(t->lbCota->text(), fmtNumber(50, 2));
        QVERIFY(!t->lstDesvios->isVisible());
        QVERIFY(!t->sbtCotaVazao->isVisible());
        QVERIFY(!w->pnlParametros->isVisible());
        // The hidden parameters box already has its fixed size of 289 by 177.
        QCOMPARE(w->pnlParametros->size(), QSize(289, 177));
        // menus of its own
        QVERIFY(acaoMenu(w->MenuMedicao, "&Curva Tarvo", "Mostrar &dados da estação"));
        QVERIFY(acaoMenu(w->MenuMedicao, "&Seção", "&Mostrar"));
        QVERIFY(acaoMenu(w->MenuMedicao, "&Seção", "&Editar"));
        // The discharge table stays disabled until a segment is fitted.
        QVERIFY(!w->om_RelacaoVazoes->isEnabled());
        QAction* grafico = acaoMenu(w->MenuMedicao, "&Opções", "Gráfico");
        QVERIFY(grafico && grafico->menu());
        QCOMPARE(grafico->menu()->actions().size(), 1);
        // The Gráfico submenu holds one action only: the pan command owned by the view's command
        // set.
        QCOMPARE(grafico->menu()->actions().first(), t->comandos->mnuPan);
        // the legend box follows the check mark and keeps its lines when hidden
        int linhas = t->trvLegenda->topLevelItemCount();
        QVERIFY(linhas >= 1);
        w->mnuLegenda->trigger();
        QVERIFY(w->pnlParametros->isVisible());
        // the box can be dragged, and stays whole inside the chart
        auto arrastar = [&](QPoint de, QPoint para) {
            auto p = w->pnlParametros;
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(de), p->mapToGlobal(QPointF(de)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(p, &press);
            QMouseEvent move(QEvent::MouseMove, QPointF(para), p->mapToGlobal(QPointF(para)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(p, &move);
        };
        QPoint antes = w->pnlParametros->pos();
        arrastar({10, 10}, {40, 30});
        // Dragging from (10,10) to (40,30) moves the box by exactly (30,20).
        QCOMPARE(w->pnlParametros->pos(), antes + QPoint(30, 20));
        arrastar({10, 10}, {5000, 5000});
        // A move far outside the chart is clamped. QRect::bottomRight is one pixel inside, so
        // adding (1,1) must land exactly on the chart's width and height.
        QCOMPARE(w->pnlParametros->geometry().bottomRight() + QPoint(1, 1),
                 QPoint(t->grafico->width(), t->grafico->height()));
        w->mnuLegenda->trigger();
        QVERIFY(!w->pnlParametros->isVisible());
        // Hiding the box does not remove legend lines.
        QCOMPARE(t->trvLegenda->topLevelItemCount(), linhas);
        // navigation moves the band
        t->btUltimaMedicao->click();
        QCOMPARE(t->lbCota->text(), fmtNumber(250, 2));

        // a fitted segment: its deviation in the band, the table of discharges enabled
        t->executarCriterios = [](TfrmParmsCurva& c) {
            c.bo_OkClick();
            return c.Aceito;
        };
        // Fitting adds one segment and one legend line, and enables the discharge table.
        t->Seleodeparmetros1->trigger();
        QCOMPARE(t->analise().NumTrechos(), 1);
        QCOMPARE(t->trvLegenda->topLevelItemCount(), linhas + 1);
        QVERIFY(w->om_RelacaoVazoes->isEnabled());
        t->btPrimeiraMedicao->click();
        // On the first measurement the band shows the first deviation text as formatted by
        // numeroTela, ending in a percent sign.
        QCOMPARE(t->lbPercentual->text(), numeroTela(t->analise().DesviosTexto[0]));
        QVERIFY(t->lbPercentual->text().endsWith("%"));
        QStringList calculadas, desvios;
        test::quandoModal([&](QWidget* m) {
            auto grade = m->findChild<QTableWidget*>("grdDados");
            // Only the window titled Dados calculados is read. Column 4 holds the computed
            // discharge and column 5 the deviation; an empty cell counts as an empty string, so
            // the row count still matches.
            if (grade && m->windowTitle() == "Dados calculados")
                for (int r = 0; r < grade->rowCount(); ++r) {
                    calculadas << (grade->item(r, 4) ? grade->item(r, 4)->text() : QString());
                    desvios << (grade->item(r, 5) ? grade->item(r, 5)->text() : QString());
                }
            m->close();
        });
        w->om_RelacaoVazoes->trigger();
        QCOMPARE(calculadas.size(), 5);
        for (int r = 0; r < 5; ++r) {
            QVERIFY(!calculadas[r].isEmpty());
            // The grid shows the deviation texts unchanged, without numeroTela's formatting.
            QCOMPARE(desvios[r], QString::fromStdString(t->analise().DesviosTexto[size_t(r)]));
        }

        // the station summary in a window of its own, without the curve page
        w->om_MostraCurvas->trigger();
        auto resumo = TfrmDadosEstacao::instance();
        QVERIFY(resumo->isVisible());
        QVERIFY(resumo->window() != w);
        QVERIFY(!resumo->SpeedButton1->isVisible());
        QVERIFY(!resumo->pagDados->isTabVisible(1));
        QCOMPARE(resumo->edtCodigo->text(), QString("2002"));
        // the fitted segment was never saved: closing asks, Cancelar keeps all
        test::Mensagem pergunta;
        // Answers the save question with Cancel: the window stays open and the unsaved segment is
        // kept.
        test::responderMensagem(&pergunta, QMessageBox::Cancel);
        w->reject();
        QCOMPARE(pergunta.text, QString("Salvar as curvas da estação 2002 antes de fechar a análise?"));
        QVERIFY(w->isVisible());
        QVERIFY(t->analiseAberta());
        QCOMPARE(t->analise().NumTrechos(), 1);
        // With Discard the window closes, takes the summary with it and closes the analysis.
        test::responderMensagem(&pergunta, QMessageBox::Discard);
        w->reject();
        QVERIFY(!w->isVisible());
        QVERIFY(!resumo->isVisible());
        QVERIFY(!t->analiseAberta());
    }

    void avaliarTrechosAbreOsGraficosDaEstacaoEscolhida() {
        TInicialLite w;
        QString titulo;
        bool graficos = false;
        test::quandoDialogo<TSelecionarEstacao>([&](TSelecionarEstacao* p) {
            // Selects the row whose code column reads 2002 (from janelaDeAnalise), then waits for
            // the next dialog before pressing OK.
            for (int i = 0; i < p->lstEstacao->topLevelItemCount(); ++i)
                if (p->lstEstacao->topLevelItem(i)->text(0) == "2002")
                    p->lstEstacao->setCurrentItem(p->lstEstacao->topLevelItem(i));
            test::quandoDialogo<QDialog>([&](QDialog* d) {
                titulo = d->windowTitle();
                graficos = d->findChild<TGraficos*>() != nullptr;
                d->close();
            });
            p->bo_Ok->click();
        });
        w.Avaliartrechos1->trigger();
        // The expected title has two spaces before the river in parentheses.
        QCOMPARE(titulo, QString("Analisar dados - estacao: 2002 Ponte  (RIO DA PONTE)"));
        QVERIFY(graficos);
    }

    void estacaoSemMedicoesFechaAJanela() {
        int64_t id = novaEstacao(2003);
        test::Mensagem msg;
        test::responderMensagem(&msg, QMessageBox::Ok);
        test::guardaModais(8000);
        // Station 2003 has no measurements, so abrirModal shows the message with an empty caption
        // and leaves the window hidden.
        TTelaMedicaoLite::abrirModal(nullptr, id);
        QVERIFY(msg.vista);
        QCOMPARE(msg.text, QString("Não há medições para esta seção !"));
        QCOMPARE(msg.caption, QString());
        QVERIFY(!TTelaMedicaoLite::instance()->isVisible());
        QVERIFY(!TTelaMedicaoLite::instance()->tela->analiseAberta());
    }

    void consultaDeMedicoesPorOpcoes_data() {
        QTest::addColumn<OpcoesCarga>("o");
        QTest::addColumn<QList<double>>("esperados");
        // Argument order: importado, permanente, novo, bruto, consistido.
        auto op = [](bool imp, bool perm, bool novo, bool bruto, bool cons) {
            OpcoesCarga o;
            o.importado = imp;
            o.permanente = perm;
            o.novo = novo;
            o.bruto = bruto;
            o.consistido = cons;
            return o;
        };
        // Gauging 3 has level 0 and still comes with the raw ones; 4 is imported, and 5 and 6 are
        // removed or repeated, so none of them appear.
        QTest::newRow("novos brutos") << op(false, false, true, true, false) << QList<double>{1, 3};
        QTest::newRow("sem consistência: só nível 0") << op(false, true, true, false, false)
                                                    << QList<double>{3};
        QTest::newRow("permanentes consistidos") << op(false, true, false, false, true)
                                                << QList<double>{2};
        QTest::newRow("todos os não importados") << op(false, true, true, true, true)
                                                << QList<double>{1, 2, 3};
        // With neither new nor permanent ticked nothing is returned, even with both levels ticked.
        QTest::newRow("nem novos nem permanentes") << op(false, false, false, true, true)
                                                  << QList<double>{};
        // With importado ticked only gauging 4 is returned.
        QTest::newRow("importados") << op(true, true, true, true, true) << QList<double>{4};
    }
    void consultaDeMedicoesPorOpcoes() {
        QFETCH(OpcoesCarga, o);
        QFETCH(QList<double>, esperados);
        // Each row reopens the file, so no row depends on another.
        auto a = h::ArquivoHidro::abrir(hidro.string());
        auto got = numeros(medicoesLote(a, 1001, o));
        QCOMPARE(QList<double>(got.begin(), got.end()), esperados);
    }

    void estacoesEPerfisDoLote() {
        auto a = h::ArquivoHidro::abrir(hidro.string());
        auto e = estacoesLote(a);
        // All five stations come in file order, including 1005, which has profiles only.
        QCOMPARE(e.size(), size_t(5));
        QCOMPARE(e[0].codigo, int64_t(1001));
        QCOMPARE(QString::fromStdString(e[0].NomeRio), QString("RIO A"));
        QCOMPARE(e[3].codigo, int64_t(1004));  // its river is not in the river table
        QVERIFY(!e[3].rioDefinido);
        TMostrarEstacoesHidroLote picker;
        picker.carregar(e);
        // The picker writes "sem rio definido" in column 2 for a station whose river is not in the
        // table.
        QCOMPARE(picker.lstEstacoes->topLevelItem(3)->text(2), QString("sem rio definido"));
        QCOMPARE(perfisLote(a, 1001).size(), size_t(1));
        QVERIFY(perfisLote(a, 1002).empty());  // a profile without verticals is not offered
    }

    void loteDeMedicoesParaNoCancelamento() {
        int64_t um = novaEstacao(1001);
        medida(um, 99, 10, 1);
        // The hooks are restored before any assertion, because a failing QCOMPARE returns from the
        // slot and would leave them installed for later slots.
        auto salvo = passosLote();
        int criadas = 0, configuradas = 0;
        QString titulo;
        bool removidoFixo = false;
        // Marks rows 0 to 2, which are stations 1001, 1002 and 1003.
        passosLote().escolherEstacoes = [](TMostrarEstacoesHidroLote& d) {
            for (size_t i = 0; i < 3; ++i) d.marcar(i, true);
            return true;
        };
        passosLote().novaEstacao = [&](const h::EstacaoHidro& e) -> std::optional<int64_t> {
            ++criadas;
            return novaEstacao(e.codigo, "nova");
        };
        passosLote().configurar = [&](TfrmConfigImport& d) {
            titulo = d.windowTitle();
            // The removed-rows option is shown but disabled.
            removidoFixo = !d.chkRemovido->isEnabled();
            ++configuradas;
            // Returning false on the second station ends the whole batch, so 1003 is never reached
            // or created.
            if (configuradas == 2) return false;  // the second station's options cancelled
            d.chkNovo->setChecked(true);
            d.chkBruto->setChecked(true);
            return true;
        };
        ImportaDadosMDBLote(nullptr, QString::fromStdString(hidro.string()), [](int) {});
        passosLote() = salvo;
        QCOMPARE(configuradas, 2);
        QCOMPARE(titulo, QString("Parâmetros para carga"));
        QVERIFY(removidoFixo);
        QCOMPARE(criadas, 1);  // 1002 was created before its options were asked
        // The local measurement 99 is gone: the batch replaces the station's measurements rather
        // than adding to them.
        QCOMPARE(numerosLocais(um), (std::vector<double>{1, 3}));  // level 0 always comes
        auto dois = app().dm.estacaoPorCodigo(1002);
        QVERIFY(dois);
        QVERIFY(numerosLocais(dois->IdEstacao).empty());
        QVERIFY(!app().dm.estacaoPorCodigo(1003));
    }

    void loteSemRegistrosMantemAsMedicoes() {
        auto um = app().dm.estacaoPorCodigo(1001);
        QVERIFY(um);
        auto antes = numerosLocais(um->IdEstacao);
        auto salvo = passosLote();
        passosLote().escolherEstacoes = [](TMostrarEstacoesHidroLote& d) {
            d.marcar(0, true);
            return true;
        };
        // With no option ticked the query finds nothing. The station keeps the numbers left by the
        // previous slot, and a message names the case.
        passosLote().configurar = [](TfrmConfigImport&) { return true; };  // nothing ticked
        test::Mensagem msg;
        test::responderMensagem(&msg, QMessageBox::Ok);
        ImportaDadosMDBLote(nullptr, QString::fromStdString(hidro.string()), [](int) {});
        passosLote() = salvo;
        QVERIFY(msg.vista);
        QCOMPARE(msg.text, QString("Sem registros para a estação"));
        QCOMPARE(numerosLocais(um->IdEstacao), antes);
    }

    void loteDeSecoes() {
        auto salvo = passosLote();
        int perfis = 0;
        passosLote().escolherEstacoes = [](TMostrarEstacoesHidroLote& d) {
            d.marcar(0, true);  // 1001: one profile
            d.marcar(1, true);  // 1002: none with verticals, the batch stops
            d.marcar(2, true);
            return true;
        };
        // Counts each time the profile picker opens, and accepts only when it lists exactly one
        // profile.
        passosLote().escolherPerfil = [&](TMostrarPerfisHidro& d) {
            ++perfis;
            return d.grdPerfis->rowCount() == 1;
        };
        passosLote().novaEstacao = [](const h::EstacaoHidro& e) -> std::optional<int64_t> {
            return novaEstacao(e.codigo, "nova");
        };
        test::Mensagem msg;
        test::responderMensagem(&msg, QMessageBox::Ok);
        ImportaDadosSecaoMDBLote(nullptr, QString::fromStdString(hidro.string()), [](int) {});
        passosLote() = salvo;
        // The picker opened only for 1001. For 1002 the message came first and the batch stopped
        // before 1003.
        QCOMPARE(perfis, 1);
        QVERIFY(msg.vista);
        QCOMPARE(msg.text, QString("Não há perfis de seção para uma das estações selecionadas!"));
        auto um = app().dm.estacaoPorCodigo(1001);
        auto pts = app().dm.qu_ponto1(um->IdEstacao);
        QCOMPARE(pts.size(), size_t(3));
        QCOMPARE(pts[1].X, 10.5);
        QCOMPARE(pts[1].Y, 120.0);
        // Each point records the Hidro profile it came from, 501, stored as a double.
        QCOMPARE(pts[1].Perfil.value_or(0), 501.0);
        QVERIFY(!app().dm.estacaoPorCodigo(1003));
    }

    // Two profiles share survey number and date: the picker tells them apart
    // by level and points, and the picked one alone is imported.
    void loteDeSecaoComLevantamentosIrmaos() {
        auto salvo = passosLote();
        QStringList cabecalho, linhas;
        passosLote().escolherEstacoes = [](TMostrarEstacoesHidroLote& d) {
            d.marcar(4, true);  // 1005
            return true;
        };
        passosLote().escolherPerfil = [&](TMostrarPerfisHidro& d) {
            for (int c = 0; c < d.grdPerfis->columnCount(); ++c)
                cabecalho << d.grdPerfis->horizontalHeaderItem(c)->text();
            for (int r = 0; r < d.grdPerfis->rowCount(); ++r) {
                QStringList l;
                for (int c = 0; c < d.grdPerfis->columnCount(); ++c)
                    if (c != 1) l << d.grdPerfis->item(r, c)->text();  // not the time
                linhas << l.join('|');
            }
            d.grdPerfis->selectRow(1);
            return true;
        };
        passosLote().novaEstacao = [](const h::EstacaoHidro& e) -> std::optional<int64_t> {
            return novaEstacao(e.codigo, "nova");
        };
        ImportaDadosSecaoMDBLote(nullptr, QString::fromStdString(hidro.string()), [](int) {});
        passosLote() = salvo;
        QCOMPARE(cabecalho, QStringList({"Data", "Hora", "NumLevantamento", "Nível", "#pto"}));
        // Each row shows the date, survey number, level with its label and point count: 503 has
        // two points and 504 three.
        QCOMPARE(linhas, QStringList({"10/05/2019|4|1 (Bruto)|2", "10/05/2019|4|2 (Consistido)|3"}));
        auto cinco = app().dm.estacaoPorCodigo(1005);
        QVERIFY(cinco);
        auto pts = app().dm.qu_ponto1(cinco->IdEstacao);
        QCOMPARE(pts.size(), size_t(3));
        // Only the picked profile, 504, was imported; none of 503's points are present.
        for (auto& p : pts) QCOMPARE(p.Perfil.value_or(0), 504.0);
    }

    void importacaoDeTextoPeloMenu() {
        // an existing station: its measurements are replaced, the count reported
        auto e = app().dm.estacaoPorCodigo(2001);
        QVERIFY(e);
        auto arquivo = dir / "a.cop";
        // A header line with the station code, then two records with CRLF endings; the second
        // field of each (12 and 13) becomes the measurement number.
        test::writeFile(arquivo, "2001 texto\r\n15/03/98 12 135 48.30 0.62 77.90\r\n"
                                 "16/04/20 13 140 50.5 0.70 80\r\n");
        TInicialLite w;
        test::escolherArquivo(arquivo);
        test::Mensagem msg;
        test::responderMensagem(&msg, QMessageBox::Ok);
        w.Hidrologiacop1->trigger();
        QCOMPARE(msg.text, QString("Total de registros inseridos: 2"));
        // Measurement 1, added earlier to 2001, is replaced, leaving only the two imported ones.
        QCOMPARE(numerosLocais(e->IdEstacao), (std::vector<double>{12, 13}));
    }

    void loteDeMedicoesPeloMenuComAsJanelas() {
        auto um = app().dm.estacaoPorCodigo(1001);
        QVERIFY(um);
        TInicialLite w;
        test::escolherArquivo(hidro);
        QString titulo;
        bool limpas = false;
        test::quandoDialogo<TMostrarEstacoesHidroLote>([&](TMostrarEstacoesHidroLote* d) {
            titulo = d->windowTitle();
            QCOMPARE(d->lstEstacoes->topLevelItemCount(), 5);
            d->lstEstacoes->topLevelItem(0)->setCheckState(0, Qt::Checked);
            test::quandoDialogo<TfrmConfigImport>([&](TfrmConfigImport* o) {
                // The options dialog opens with nothing ticked and names station 1001.
                limpas = !o->chkNovo->isChecked() && !o->chkBruto->isChecked() &&
                         o->lblEstacao->text() == "1001";
                o->chkPermanente->setChecked(true);
                o->chkConsistido->setChecked(true);
                o->bo_Ok->click();
            });
            d->bo_Ok->click();
        });
        w.Hidromdb1->trigger();
        QCOMPARE(titulo, QString::fromStdString(hidro.string()));
        QVERIFY(limpas);
        // Permanent consisted gives only gauging 2, replacing the {1, 3} left by the earlier
        // batches.
        QCOMPARE(numerosLocais(um->IdEstacao), (std::vector<double>{2}));

        // the picker closed without "Ok": nothing changes
        test::escolherArquivo(hidro);
        test::quandoDialogo<TMostrarEstacoesHidroLote>([](TMostrarEstacoesHidroLote* d) {
            d->lstEstacoes->topLevelItem(0)->setCheckState(0, Qt::Checked);
            d->close();
        });
        w.Hidromdb1->trigger();
        QCOMPARE(numerosLocais(um->IdEstacao), (std::vector<double>{2}));
    }

    void numeroRepetidoNoLotePassaPeloRelatorio() {
        auto dois = app().dm.estacaoPorCodigo(1002);
        QVERIFY(dois);
        // An extra local measurement, 55, which Cancelar must keep and Importar must replace.
        medida(dois->IdEstacao, 55, 10, 1);
        auto antes = numerosLocais(dois->IdEstacao);
        auto salvo = passosLote();
        int configuradas = 0;
        passosLote().escolherEstacoes = [](TMostrarEstacoesHidroLote& d) {
            d.marcar(1, true);
            return true;
        };
        passosLote().configurar = [&](TfrmConfigImport& d) {
            ++configuradas;
            d.chkPermanente->setChecked(true);
            d.chkConsistido->setChecked(true);
            return true;
        };
        // "Cancelar" leaves the station with its rows;
        // "Importar" writes both gaugings, the second under a new number.
        for (bool importar : {false, true}) {
            // The count is reset each pass, so the later check shows the options were asked once
            // per run.
            configuradas = 0;
            bool relatorio = false;
            TInicialLite w;
            test::escolherArquivo(hidro);
            test::quandoDialogo<TRelatorioImportacao>([&](TRelatorioImportacao* d) {
                relatorio = true;
                QCOMPARE(d->tabela->rowCount(), 1);
                QCOMPARE(d->tabela->item(0, 1)->text(), QString("20"));
                // One report row: the repeated number 20 in column 1 and the offered new number 21
                // in column 5.
                QCOMPARE(d->tabela->item(0, 5)->text(), QString("21"));
                (importar ? d->btnImportar : d->btnCancelar)->click();
            }, 8000);
            test::guardaModais(15000);
            w.Hidromdb1->trigger();
            QVERIFY(relatorio);
            QCOMPARE(configuradas, 1);
            QCOMPARE(numerosLocais(dois->IdEstacao),
                     importar ? (std::vector<double>{20, 21}) : antes);
        }
        passosLote() = salvo;
    }

    void tabelaDeRiosPeloMenu() {
        TInicialLite w;
        test::escolherArquivo(hidro);
        test::Mensagem msg;
        test::responderMensagem(&msg, QMessageBox::Ok);
        w.TabeladeriosHidro1->trigger();
        QCOMPARE(msg.text, QString("Dados atualizados!"));
        // River 10, RIO A, comes from the fixture's river table.
        auto rio = app().dm.rioPorId(10);
        QVERIFY(rio);
        QCOMPARE(QString::fromStdString(rio->Nome), QString("RIO A"));
    }

    void loteCriaEstacaoPeloDialogo() {
        QVERIFY(!app().dm.estacaoPorCodigo(1003));
        TInicialLite w;
        // Row 2 is station 1003, which has not been created yet, so the batch opens the
        // new-station dialog for it.
        auto marcarTres = [](TMostrarEstacoesHidroLote* d) {
            d->lstEstacoes->topLevelItem(2)->setCheckState(0, Qt::Checked);
            d->bo_Ok->click();
        };
        // the station dialog cancelled: the batch ends, nothing is created
        test::escolherArquivo(hidro);
        QString titulo, codigo, nome;
        bool opcoes = false;
        test::quandoDialogo<TMostrarEstacoesHidroLote>([&](TMostrarEstacoesHidroLote* d) {
            test::quandoDialogo<TDigitarEstacao>([&](TDigitarEstacao* e) {
                titulo = e->windowTitle();
                codigo = e->EditEstacao->text();
                nome = e->EditDescricao->text();
                // The options watcher waits only 1500 ms; it must not fire, because a cancelled
                // station dialog ends the batch.
                test::quandoDialogo<TfrmConfigImport>([&](TfrmConfigImport* o) {
                    opcoes = true;
                    o->close();
                }, 1500);
                e->bo_Cancela->click();
            });
            marcarTres(d);
        });
        w.Hidromdb1->trigger();
        // Waits past the 1500 ms watcher so that opcoes is final before it is read.
        QTest::qWait(1600);
        QCOMPARE(titulo, QString("Inserir nova estação"));
        // The dialog is prefilled with the Hidro code and name.
        QCOMPARE(codigo, QString("1003"));
        QCOMPARE(nome, QString("POSTO TRES"));
        QVERIFY(!opcoes);
        QVERIFY(!app().dm.estacaoPorCodigo(1003));

        // confirmed with a river: created, then its measurements come
        test::escolherArquivo(hidro);
        test::quandoDialogo<TMostrarEstacoesHidroLote>([&](TMostrarEstacoesHidroLote* d) {
            test::quandoDialogo<TDigitarEstacao>([&](TDigitarEstacao* e) {
                test::quandoDialogo<TfrmConfigImport>([&](TfrmConfigImport* o) {
                    o->chkNovo->setChecked(true);
                    o->chkBruto->setChecked(true);
                    o->bo_Ok->click();
                });
                // Picks the second entry of the river list before confirming the station.
                e->cboRio->setCurrentIndex(1);
                e->bo_Ok->click();
            });
            marcarTres(d);
        });
        w.Hidromdb1->trigger();
        auto tres = app().dm.estacaoPorCodigo(1003);
        QVERIFY(tres);
        QCOMPARE(QString::fromStdString(tres->Descricao), QString("POSTO TRES"));
        // Once the station is created, new raw gaugings bring its single gauging 9.
        QCOMPARE(numerosLocais(tres->IdEstacao), (std::vector<double>{9}));
    }
};

QTEST_MAIN(TestLite)
#include "test_lite.moc"

// The Hidro browser on the shared Hidro fixture (list filling, groups,
// measurements, profiles and chart) and on small files written here: a
// damaged one, and the messages of the two imports.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "../../core/hidro/hidrofixture.h"
#include "import/hidro/hidrodb.h"
#include "modal.h"
#include "telas.h"
#include "ui/import/TRelatorioImportacao.h"
#include "testsupport.h"
#include "ui/import/hidro/TMostrarEstacoesHidro.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {
// Searches only the top-level rows by their column-0 text and returns null when none matches. A
// station listed under a heading row is not found this way.
QTreeWidgetItem* linha(QTreeWidget* l, const QString& texto) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(0) == texto) return l->topLevelItem(i);
    return nullptr;
}
} // namespace

// The browser is a singleton shared by all tests, so each test reopens a file and cleanup hides
// the window.
class TestHidroBrowser : public QObject {
    Q_OBJECT
    test::TempDir dir;
    // This second folder is handed to pastaFiguras for the saved pictures.
    test::TempDir saida;
    // Stays empty when the shared fixture is missing, and the tests that need it skip.
    std::string fixture;

    // Waiting for the window to be exposed lets the later checks on column widths and panel text
    // see a laid-out window.
    void abrir(const std::string& arquivo) {
        auto w = TMostrarEstacoesHidro::instance();
        w->abrir(std::make_shared<import::hidro::ArquivoHidro>(
            import::hidro::ArquivoHidro::abrir(arquivo)));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

private slots:
    void initTestCase() {
        // The real fixture is shared data; the tests on files written here
        // run without it.
        auto d = test::sharedDir();
        // The fixture is looked up under tools/ of the shared folder.
        if (d && std::filesystem::exists(*d / "tools" / "hidro_fixture.mdb"))
            fixture = (*d / "tools" / "hidro_fixture.mdb").string();
        // The main window refreshes itself after an import, failed or not:
        // it must find its data folder without asking.
        app().configFile = QString::fromStdString((dir / "analyst.INI").string());
        // Setting the config file and data folder lets the refresh after an import open its data
        // without a dialog.
        app().dataOverride = QString::fromStdString(dir.path().string());
        app().dm.open(dir.path());
    }
    // Hiding after each test leaves the singleton hidden, which arquivoDanificadoPeloMenu relies
    // on when it checks that no browser opened.
    void cleanup() { TMostrarEstacoesHidro::instance()->hide(); }

    // Two stations with a river plus one heading row make three top-level rows; the heading holds
    // the one station without a river.
    void listasAoAbrirEAoEscolher() {
        if (fixture.empty()) QSKIP("hidro_fixture.mdb absent");
        abrir(fixture);
        auto w = TMostrarEstacoesHidro::instance();
        QCOMPARE(w->windowTitle(), QString::fromStdString(fixture));
        // 37340000's river is not in Rio: listed last, under a heading row.
        QCOMPARE(w->lstEstacoes->topLevelItemCount(), 3);
        auto semRio = w->lstEstacoes->topLevelItem(2);
        QCOMPARE(semRio->text(0), QString("sem rio definido"));
        QVERIFY(!(semRio->flags() & Qt::ItemIsSelectable));
        QCOMPARE(semRio->childCount(), 1);
        QCOMPARE(semRio->child(0)->text(0), QString("37340000"));
        QVERIFY(semRio->isExpanded());
        QCOMPARE(w->pnlEstacao->text(), QString("    Sem estacao selecionada"));
        QVERIFY(!w->btnImportarMedicoes->isEnabled());
        QVERIFY(!w->btnImportarSecao->isEnabled());
        QVERIFY(w->lstEstacoes->isColumnHidden(3));
        QVERIFY(w->lstEstacoes->columnWidth(0) >= 72);  // widened to whole codes

        auto jac = linha(w->lstEstacoes, "58110002");
        QVERIFY(jac);
        QCOMPARE(jac->text(1), QString("JACAREÍ"));
        QCOMPARE(jac->text(2), QString("RIO PARAÍBA DO SUL"));
        w->lstEstacoes->setCurrentItem(jac);
        QCOMPARE(w->pnlEstacao->text(), QString("   58110002 JACAREÍ"));
        // Jacareí has two measurement groups. The first, raw group lists 85 measurements, and the
        // import button waits until a group is picked.
        QCOMPARE(w->lstMedidasHidro->topLevelItemCount(), 2);
        auto g0 = w->lstMedidasHidro->topLevelItem(0);
        QCOMPARE(g0->text(0) + "|" + g0->text(1) + "|" + g0->text(2), QString("Novo|Bruto|85"));
        auto g1 = w->lstMedidasHidro->topLevelItem(1);
        QCOMPARE(g1->text(0) + "|" + g1->text(1), QString("Permanente|Consistido"));
        QCOMPARE(w->lstPerfis->topLevelItemCount(), 34);
        QVERIFY(w->btnImportarSecao->isEnabled());
        QVERIFY(!w->btnImportarMedicoes->isEnabled());
        // The section chart stays empty until a profile row is chosen.
        QCOMPARE(w->rcSecao->model().size(), size_t(0));

        w->lstMedidasHidro->setCurrentItem(g0);
        QCOMPARE(w->lstMedidas->topLevelItemCount(), 85);
        QVERIFY(w->btnImportarMedicoes->isEnabled());
        QCOMPARE(w->lstMedidas->headerItem()->text(3), QString("Vazao"));

        w->lstPerfis->setCurrentItem(w->lstPerfis->topLevelItem(0));
        QCOMPARE(w->rcSecao->model().size(), size_t(65));  // survey 1: 65 verticals

        // Another station: the groups and profiles follow, the chart empties.
        w->lstEstacoes->setCurrentItem(linha(w->lstEstacoes, "14911000"));
        QCOMPARE(w->lstMedidasHidro->topLevelItemCount(), 1);
        QCOMPARE(w->lstMedidas->topLevelItemCount(), 0);
        QCOMPARE(w->lstPerfis->topLevelItemCount(), 1);
        QCOMPARE(w->rcSecao->model().size(), size_t(0));

        // The station without river is chosen like the others; its heading
        // is no station.
        w->lstEstacoes->setCurrentItem(semRio->child(0));
        // a name too long for the panel is cut there and kept whole in its tip
        const QString painel("   37340000 ESTAÇÃO 37340000 (NOME NÃO INFORMADO)");
        // Either the whole text fits, or it is cut and the whole text moves to the tooltip.
        QVERIFY2(w->pnlEstacao->text() == painel || w->pnlEstacao->toolTip() == painel,
                 qPrintable(w->pnlEstacao->text()));
        QCOMPARE(w->lstPerfis->topLevelItemCount(), 60);
        // Choosing the heading row counts as no station: the panel resets and the profiles and
        // section button clear.
        w->lstEstacoes->setCurrentItem(semRio);
        QVERIFY(!w->estacaoSelecionada());
        QCOMPARE(w->pnlEstacao->text(), QString("    Sem estacao selecionada"));
        QCOMPARE(w->lstPerfis->topLevelItemCount(), 0);
        QVERIFY(!w->btnImportarSecao->isEnabled());

        // A new opening starts with empty lists and chart.
        w->lstEstacoes->setCurrentItem(linha(w->lstEstacoes, "14911000"));
        w->lstPerfis->setCurrentItem(w->lstPerfis->topLevelItem(0));
        QVERIFY(w->rcSecao->model().size() > 0);
        w->hide();
        // Reopening the same file clears groups, profiles, chart and the current row.
        abrir(fixture);
        QCOMPARE(w->lstMedidasHidro->topLevelItemCount(), 0);
        QCOMPARE(w->lstPerfis->topLevelItemCount(), 0);
        QCOMPARE(w->rcSecao->model().size(), size_t(0));
        QVERIFY(!w->lstEstacoes->currentItem());
    }

    // Survey 3 of Jacareí (15/08/1997) exists raw and consisted: two rows,
    // each drawn and imported on its own (74 points, not 148).
    void umaLinhaPorLevantamento() {
        if (fixture.empty()) QSKIP("hidro_fixture.mdb absent");
        abrir(fixture);
        auto w = TMostrarEstacoesHidro::instance();
        w->lstEstacoes->setCurrentItem(linha(w->lstEstacoes, "58110002"));
        // Page 1 of pagDados shows the profiles.
        w->pagDados->setCurrentIndex(1);
        std::vector<QTreeWidgetItem*> lev3;
        for (int i = 0; i < w->lstPerfis->topLevelItemCount(); ++i) {
            auto it = w->lstPerfis->topLevelItem(i);
            if (it->text(2) == "15/08/1997" && it->text(3) == "3") lev3.push_back(it);
        }
        QCOMPARE(lev3.size(), size_t(2));
        QCOMPARE(lev3[0]->text(1) + "|" + lev3[0]->text(4), QString("Bruto|74"));
        QCOMPARE(lev3[1]->text(1) + "|" + lev3[1]->text(4), QString("Consistido|74"));

        test::guardaModais(20000);
        // The consisted row (register 92) is imported first and the raw row (81) second. Each
        // import replaces the station's points, so there are 74 points after each, not 148, and
        // every point carries the register of the row last imported.
        for (auto [it, registro] : {std::pair{lev3[1], 92.0}, std::pair{lev3[0], 81.0}}) {
            w->lstPerfis->setCurrentItem(it);
            QCOMPARE(w->rcSecao->model().size(), size_t(74));
            test::Mensagem total;
            test::responderMensagem(&total, QMessageBox::Ok);
            w->btnImportarSecao->click();
            QCOMPARE(total.text, QString("Total de registros para a secao 58110002 JACAREÍ: 74"));
            auto e = app().dm.estacaoPorCodigo(58110002);
            QVERIFY(e);
            auto pts = app().dm.qu_ponto1(e->IdEstacao);
            QCOMPARE(pts.size(), size_t(74));
            // value_or(0) makes a point without a Perfil fail the comparison.
            for (auto& p : pts) QCOMPARE(p.Perfil.value_or(0), registro);
        }
    }

    // A damaged file: the command shows why in a message box and opens no
    // browser.
    void arquivoDanificadoPeloMenu() {
        // The usage map of the verticals' table names a row its page does
        // not have, as in the damaged files met in the field.
        test::HidroSpec spec;
        spec.rio(9000, "RIO DOCE").estacao(100, "PONTE ALTA", "9000");
        spec.medicao(test::HidroSpec::Med{100, "1"});
        spec.perfil(test::HidroSpec::Perf{7, 100, "1"});
        for (int i = 0; i < 5; ++i) spec.vertical(7, i, 100 - i);
        std::string b = test::readFile(spec.build(dir));
        // Multiplying the page index by 4096 gives the byte offset of the table definition page,
        // and one byte inside it is overwritten.
        b[test::paginaDefinicaoJet(b, 5) * 4096 + 55] = char(0xf0);
        auto arq = dir / "danificado.mdb";
        test::writeFile(arq, b);
        auto w = TInicial::instance();
        test::escolherArquivo(arq);
        test::Mensagem m;
        QTimer::singleShot(100, [&] { test::responderMensagem(&m, QMessageBox::Ok); });
        test::guardaModais(12000);
        // The menu command opens the file set by escolherArquivo. On damage it reports the table
        // in a message box and leaves the browser hidden.
        w->Hidromdb2->trigger();
        QVERIFY(m.vista);
        QVERIFY2(m.text.startsWith("O arquivo \"" + QString::fromStdString(arq.string()) +
                                   "\" está danificado (tabela "),
                 qPrintable(m.text));
        QVERIFY(!TMostrarEstacoesHidro::instance()->isVisible());
    }

    // On a small file built here, with a group that repeats a number.
    void mensagensDasImportacoes() {
        // Station 100 has a raw group of measurements "2" and "1" (stage 120), and a consisted
        // group (temporario 0, nivel 2) with two measurements both numbered "5", the second at
        // stage 130.
        test::HidroSpec spec;
        spec.rio(9000, "RIO DOCE");
        spec.estacao(100, "PONTE ALTA", "9000");
        using M = test::HidroSpec::Med;
        spec.medicao(M{100, "2"});
        { M m{100, "1"}; m.cota = "120"; spec.medicao(m); }
        { M m{100, "5"}; m.temporario = 0; m.nivel = 2; spec.medicao(m); }
        { M m{100, "5"}; m.temporario = 0; m.nivel = 2; m.cota = "130"; spec.medicao(m); }
        spec.perfil(test::HidroSpec::Perf{7, 100, "3"});
        spec.vertical(7, 0, 500).vertical(7, 4, 300).vertical(7, 9, 480);
        abrir(spec.build(dir).string());
        auto w = TMostrarEstacoesHidro::instance();
        test::guardaModais(20000);
        w->lstEstacoes->setCurrentItem(w->lstEstacoes->topLevelItem(0));

        test::Mensagem semGrupo;
        test::responderMensagem(&semGrupo, QMessageBox::Ok);
        // The button is forced on so that the click reaches the handler's own check for a chosen
        // group.
        w->btnImportarMedicoes->setEnabled(true);
        w->btnImportarMedicoes->click();
        QVERIFY(semGrupo.vista);
        QCOMPARE(semGrupo.caption, QString("Erro"));
        QCOMPARE(semGrupo.text, QString("Deve-se selecionar um grupo de medidas para importar"));

        std::vector<int> progresso;
        w->progresso = [&](int p) { progresso.push_back(p); };
        w->lstMedidasHidro->setCurrentItem(w->lstMedidasHidro->topLevelItem(0));
        test::Mensagem total;
        test::responderMensagem(&total, QMessageBox::Ok);
        w->btnImportarMedicoes->click();
        QCOMPARE(total.text, QString("Total de registros para a estação 100 PONTE ALTA: 2"));
        // With two records, progress is reported at 50 and then 100 percent.
        QCOMPARE(progresso, (std::vector<int>{50, 100}));
        auto e = app().dm.estacaoPorCodigo(100);
        QVERIFY(e);
        QCOMPARE(app().dm.qu_medida1(e->IdEstacao).size(), size_t(2));
        QCOMPARE(app().dm.rioPorId(9000)->Nome, std::string("RIO DOCE"));

        // The consisted group repeats a number: the report comes first;
        // "Cancelar" changes nothing, "Importar" gives the second one a new number.
        w->lstMedidasHidro->setCurrentItem(w->lstMedidasHidro->topLevelItem(1));
        // The first pass cancels the report and the second imports. The report lists the repeated
        // number 5, its stage 130 and the new number 6. Either way the station keeps two
        // measurements: cancel leaves 1 and 2, and import replaces them with 5 and 6.
        for (bool importar : {false, true}) {
            bool relatorio = false;
            test::Mensagem fim;
            test::quandoDialogo<TRelatorioImportacao>([&](TRelatorioImportacao* d) {
                relatorio = true;
                QCOMPARE(d->tabela->rowCount(), 1);
                QCOMPARE(d->tabela->item(0, 1)->text(), QString("5"));
                QCOMPARE(d->tabela->item(0, 3)->text(), QString("130"));
                QCOMPARE(d->tabela->item(0, 5)->text(), QString("6"));
                if (importar) test::responderMensagem(&fim, QMessageBox::Ok);
                (importar ? d->btnImportar : d->btnCancelar)->click();
            });
            w->btnImportarMedicoes->click();
            QVERIFY(relatorio);
            QCOMPARE(fim.vista, importar);
            auto m = app().dm.qu_medida1(e->IdEstacao);
            QCOMPARE(m.size(), size_t(2));
            QCOMPARE(m[0].Numero, importar ? 5.0 : 1.0);
            QCOMPARE(m[1].Numero, importar ? 6.0 : 2.0);
        }
        QCOMPARE(app().dm.qu_medida1(e->IdEstacao)[1].Cota, 130.0);

        w->pagDados->setCurrentIndex(1);
        w->lstPerfis->setCurrentItem(w->lstPerfis->topLevelItem(0));
        // The three verticals of profile 7 become three chart points.
        QCOMPARE(w->rcSecao->model().size(), size_t(3));
        test::Mensagem secao;
        test::responderMensagem(&secao, QMessageBox::Ok);
        w->btnImportarSecao->click();
        QCOMPARE(secao.text, QString("Total de registros para a secao 100 PONTE ALTA: 3"));
        QCOMPARE(app().dm.qu_ponto1(e->IdEstacao).size(), size_t(3));
        // Cleared because the callback holds a reference to a local vector that ends with this
        // test, while the browser lives on.
        w->progresso = nullptr;
    }

    // Whole 8-digit codes and dates in the columns; a 50-character name is cut
    // inside the panel instead of pushing it past the dialog's edge.
    void colunasCabemENomeLongoNoPainel() {
        // A 50-character name, the case the panel must cut.
        const std::string longo = "ESTACAO FLUVIOMETRICA DA PONTE VELHA DO RIO GRANDE";  // 50
        test::HidroSpec spec;
        spec.rio(9000, "RIO GRANDE");
        spec.estacao(58110002, "JACAREI", "9000").estacao(14910000, longo, "9000");
        using M = test::HidroSpec::Med;
        spec.medicao(M{58110002, "1"});
        { M m{14910000, "1"}; m.data = test::q("1965-05-10"); spec.medicao(m); }
        { M m{14910000, "2"}; m.data = test::q("2019-09-08"); m.cota = "130"; spec.medicao(m); }
        spec.perfil(test::HidroSpec::Perf{7, 14910000, "3"});
        spec.vertical(7, 0, 500).vertical(7, 4, 300).vertical(7, 9, 480);
        abrir(spec.build(dir).string());
        auto w = TMostrarEstacoesHidro::instance();
        const int larguraAntes = w->width();
        // Compares a column's width with the pixel width of a sample text plus an allowance. For
        // column 0 the allowance is the icon width plus 8. A short column is logged before
        // failing.
        auto cabe = [](QTreeWidget* l, int col, const QString& t, int extra = 0) {
            const int precisa = l->fontMetrics().horizontalAdvance(t) + extra;
            if (l->columnWidth(col) >= precisa) return true;
            qWarning() << l->objectName() << col << l->columnWidth(col) << "<" << precisa;
            return false;
        };
        QCOMPARE(w->lstEstacoes->topLevelItemCount(), 2);
        QVERIFY(cabe(w->lstEstacoes, 0, "58110002", w->lstEstacoes->iconSize().width() + 8));

        auto it = linha(w->lstEstacoes, "14910000");
        QVERIFY(it);
        w->lstEstacoes->setCurrentItem(it);
        QTest::qWait(50);
        // Choosing the long-name station must not widen the window; the panel cuts its text with
        // an ellipsis and keeps the whole name in the tooltip.
        QCOMPARE(w->width(), larguraAntes);
        QVERIFY(w->pnlEstacao->width() <= w->width());
        QVERIFY(w->pnlEstacao->text().endsWith(QChar(0x2026)));
        QVERIFY(w->pnlEstacao->toolTip().contains(QString::fromStdString(longo)));

        w->lstMedidasHidro->setCurrentItem(w->lstMedidasHidro->topLevelItem(0));
        QCOMPARE(w->lstMedidas->topLevelItemCount(), 2);
        QVERIFY(cabe(w->lstMedidas, 1, "08/09/2019"));
        w->pagDados->setCurrentIndex(1);
        // The profile date column is checked with a sample date of the same dd/mm/yyyy width.
        QVERIFY(cabe(w->lstPerfis, 2, "10/05/2019"));
        w->pagDados->setCurrentIndex(0);
        QTest::qWait(100);
        // Back on the first page, the window is saved as a picture after a short wait for
        // repainting.
        QVERIFY(w->grab().save(test::pastaFiguras(saida) + "/hidro-estacoes.png"));
    }
};

QTEST_MAIN(TestHidroBrowser)
#include "test_hidro_browser.moc"

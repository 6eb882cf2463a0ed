// The file import commands of the main window: open dialog, station dialog
// for an unknown code, final count, progress window closed on errors.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "modal.h"
#include "testsupport.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/import/TRelatorioImportacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Espera.h"
#include "ui/shell/TInicial.h"

using namespace tarvo;
using namespace tarvo::ui;


// Both tests after initTestCase share one temporary database, and QtTest runs the slots in
// declaration order, so the second test finds station 4242 and its two gaugings left by the first.
class TestFileImportCommands : public QObject {
    Q_OBJECT
    test::TempDir dir;
private slots:
    // Data folder and config file both point into the temporary directory, and river 1 exists for
    // the stations the tests create or insert.
    void initTestCase() {
        app().dataOverride = QString::fromStdString(dir.path().string());
        app().configFile = QString::fromStdString((dir / "x.INI").string());
        app().dm.open(dir.path());
        app().dm.insertRio(db::Rio{1, "RIO TESTE"});
    }
    void unknownCodeAsksForTheStationThenReportsTheCount();
    void badFileShowsTheLineAndClosesTheProgressWindow();
    void reportListsSkippedAndRenumberedRowsBeforeWriting();
};

// Only the first line carries the station code, with trailing text that must be ignored; the two
// gauging rows below it become the "2" in the final message.
void TestFileImportCommands::unknownCodeAsksForTheStationThenReportsTheCount() {
    auto file = dir / "a.cop";
    test::writeFile(file, "4242 trailing text\r\n15/03/98 12 135 48.30 0.62 77.90\r\n"
                          "16/04/20 13 140 50.5 0.70 80\r\n");
    auto w = TInicial::instance();
    QVERIFY(w->Hidrologiacop1->isEnabled());
    test::escolherArquivo(file);
    bool dialogSeen = false;
    // Queued before trigger(), because the command blocks in modal dialogs; the handler runs
    // inside their event loop and registers the message box handler before confirming the station.
    QTimer::singleShot(100, [&] {
        test::quandoModal([&](QWidget* m) {
            auto d = qobject_cast<TDigitarEstacao*>(m);
            QVERIFY(d);
            dialogSeen = true;
            QCOMPARE(d->windowTitle(), QString("Inserir nova estação"));
            QCOMPARE(d->EditEstacao->text(), QString("4242"));
            QCOMPARE(d->EditDescricao->text(), QString("Estação código 4242"));
            d->cboRio->setCurrentIndex(1);
            d->bo_Ok->click();
            test::quandoModal([](QWidget* mm) {
                auto box = qobject_cast<QMessageBox*>(mm);
                QVERIFY(box);
                QCOMPARE(box->text(), QString("Total de registros inseridos: 2"));
                QCOMPARE(box->windowTitle(), QString("4242"));
                box->button(QMessageBox::Ok)->click();
            });
        });
    });
    test::guardaModais(12000);
    w->Hidrologiacop1->trigger();
    // QVERIFY inside a lambda only returns from that lambda, so this flag is what proves the
    // station dialog actually appeared.
    QVERIFY(dialogSeen);
    auto e = app().dm.estacaoPorCodigo(4242);
    QVERIFY(e);
    QCOMPARE(app().dm.qu_medida1(e->IdEstacao).size(), size_t(2));
    QVERIFY(!TImportaDados::instance()->isVisible());
}

void TestFileImportCommands::badFileShowsTheLineAndClosesTheProgressWindow() {
    auto file = dir / "b.cop";
    test::writeFile(file, "4242\r\n15/03/98 12 135 48.30 0.62 77.90\r\n31/02/99 13 1 1 1 1\r\n");
    auto w = TInicial::instance();
    test::escolherArquivo(file);
    test::Mensagem m;
    QTimer::singleShot(100, [&] { test::responderMensagem(&m, QMessageBox::Ok); });
    test::guardaModais(12000);
    w->Hidrologiacop1->trigger();
    QVERIFY(m.vista);
    QVERIFY2(m.text.contains("b.cop"), qPrintable(m.text));
    QVERIFY2(m.text.contains("3"), qPrintable(m.text)); // the line
    QVERIFY(!TImportaDados::instance()->isVisible());
    auto e = app().dm.estacaoPorCodigo(4242);
    QCOMPARE(app().dm.qu_medida1(e->IdEstacao).size(), size_t(2)); // unchanged
}

void TestFileImportCommands::reportListsSkippedAndRenumberedRowsBeforeWriting() {
    db::Estacao est;
    est.Codigo = 4343;
    est.Descricao = "RELATORIO";
    est.Rio = 1;
    const int64_t id = app().dm.insertEstacao(est);
    db::Medida antiga;
    antiga.Estacao = static_cast<double>(id);
    antiga.Numero = 1;
    antiga.Cota = 1;
    antiga.Vazao = 1;
    app().dm.insertMedida(antiga);
    auto file = dir / "r.cop";
    test::writeFile(file, "4343\r\n06/07/2001 25 102 122.8 0.9 136\r\n"
                          "24/01/2002 25 37 59.14 0.5 118\r\n06/07/2001 31 102 122.8 0.9 136\r\n");
    auto w = TInicial::instance();
    // The same file is imported twice: first the report is cancelled, then it is confirmed.
    for (bool importar : {false, true}) {
        test::escolherArquivo(file);
        bool visto = false, mensagem = false;
        QTimer::singleShot(100, [&] {
            test::quandoDialogo<TRelatorioImportacao>([&](TRelatorioImportacao* d) {
                visto = true;
                // Nothing is written while the report is open.
                QCOMPARE(app().dm.qu_medida1(id).size(), size_t(1));
                QCOMPARE(d->tabela->rowCount(), 2);
                auto celula = [d](int r, int c) { return d->tabela->item(r, c)->text(); };
                QCOMPARE(celula(0, 0), QString("linha 4"));
                QCOMPARE(celula(0, 1), QString("31"));
                QCOMPARE(celula(0, 5), QString("ignorada"));
                QCOMPARE(celula(0, 6), QString("repete linha 2"));
                QCOMPARE(celula(1, 1), QString("25"));
                QCOMPARE(celula(1, 2), QString("24/01/2002"));
                QCOMPARE(celula(1, 3), QString("37"));
                QCOMPARE(celula(1, 4), QString("59.14"));
                QCOMPARE(celula(1, 5), QString("26"));
                // The table shows every column without a scroll bar.
                QVERIFY(d->tabela->horizontalHeader()->length() <= d->tabela->viewport()->width());
                if (!importar) {
                    d->btnCancelar->click();
                    return;
                }
                test::quandoModal([&](QWidget* mm) {
                    auto box = qobject_cast<QMessageBox*>(mm);
                    QVERIFY(box);
                    mensagem = true;
                    QCOMPARE(box->text(), QString("Total de registros inseridos: 2"));
                    box->button(QMessageBox::Ok)->click();
                });
                // The message box handler is registered before the click, so it is already waiting
                // when the total appears.
                d->btnImportar->click();
            });
        });
        test::guardaModais(12000);
        w->Hidrologiacop1->trigger();
        QVERIFY(visto);
        // The total message appears only on the pass that imports.
        QCOMPARE(mensagem, importar);
        auto m = app().dm.qu_medida1(id);
        // Cancelling left the single old gauging numbered 1 as it was.
        if (!importar) {
            QCOMPARE(m.size(), size_t(1));
            QCOMPARE(m[0].Numero, 1.0);
            continue;
        }
        QCOMPARE(m.size(), size_t(2));
        QCOMPARE(m[0].Numero, 25.0);
        QCOMPARE(m[1].Numero, 26.0);
        QCOMPARE(m[1].Vazao, 59.14);
    }
    // The progress window must be closed once both passes end.
    QVERIFY(!TImportaDados::instance()->isVisible());
}

QTEST_MAIN(TestFileImportCommands)
#include "test_file_import_commands.moc"

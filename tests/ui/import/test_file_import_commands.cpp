// The file import commands of the main window: open dialog, station dialog
// for an unknown code, final count, progress window closed on errors.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "modal.h"
#include "testsupport.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Espera.h"
#include "ui/shell/TInicial.h"

using namespace tarvo;
using namespace tarvo::ui;


class TestFileImportCommands : public QObject {
    Q_OBJECT
    test::TempDir dir;
private slots:
    void initTestCase() {
        app().dataOverride = QString::fromStdString(dir.path().string());
        app().configFile = QString::fromStdString((dir / "x.INI").string());
        app().dm.open(dir.path());
        app().dm.insertRio(db::Rio{1, "RIO TESTE"});
    }
    void unknownCodeAsksForTheStationThenReportsTheCount();
    void badFileShowsTheLineAndClosesTheProgressWindow();
};

void TestFileImportCommands::unknownCodeAsksForTheStationThenReportsTheCount() {
    auto file = dir / "a.cop";
    test::writeFile(file, "4242 trailing text\r\n15/03/98 12 135 48.30 0.62 77.90\r\n"
                          "16/04/20 13 140 50.5 0.70 80\r\n");
    auto w = TInicial::instance();
    QVERIFY(w->Hidrologiacop1->isEnabled());
    test::escolherArquivo(file);
    bool dialogSeen = false;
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

QTEST_MAIN(TestFileImportCommands)
#include "test_file_import_commands.moc"

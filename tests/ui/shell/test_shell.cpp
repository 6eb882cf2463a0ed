// The main window: menu tree, title panels, data directory on first run.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "modal.h"
#include "testsupport.h"
#include "ui/shell/Aplicacao.h"
#include "ui/shell/AppContext.h"
#include "common/error.h"
#include "ui/shell/Centralizar.h"
#include "ui/shell/EscolherDiretorio.h"
#include "ui/shell/Messages.h"
#include "ui/shell/TInicial.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {
// Flattens the menu tree depth first into "parent > child" paths, with "-" for separators. Each
// submenu's entries follow the entry that opens it.
void listarMenu(const QList<QAction*>& actions, const QString& prefix, QStringList& out) {
    for (QAction* a : actions) {
        if (a->isSeparator()) {
            out << prefix + "-";
            continue;
        }
        out << prefix + a->text();
        if (a->menu()) listarMenu(a->menu()->actions(), prefix + a->text() + " > ", out);
    }
}
} // namespace

// QtTest runs these slots in the order they are declared.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void menuTreeHasTheExactCaptions();
    void titlePanelsAreCentredTogether();
    void folderChooserStaysInsideItsRoot();
    void firstRunAsksForTheFolderAndWritesOneSection();
    void cancellingTheFirstRunChooserClosesTheWindow();
    void anErrorOfAGuardedCommandIsShownAndTheProgramGoesOn();
};

// The captions are compared with their & accelerators. A fresh window lists "(nenhum)" under the
// recent curve files.
void TestShell::menuTreeHasTheExactCaptions() {
    TInicial w;
    QStringList got;
    listarMenu(w.menuBar()->actions(), "", got);
    QStringList expected = {
        "&Arquivo",
        "&Arquivo > &Importar dados",
        "&Arquivo > &Importar dados > &Resumo de medições",
        "&Arquivo > &Importar dados > &Resumo de medições > DNAEE (*.rsm)",
        "&Arquivo > &Importar dados > &Resumo de medições > Texto (*.cop)",
        "&Arquivo > &Importar dados > &Resumo de medições > Hidro (*.mdb)",
        "&Arquivo > &Importar dados > &Seção Transversal",
        "&Arquivo > &Importar dados > &Seção Transversal > &Texto (*.sec)",
        "&Arquivo > &Importar dados > &Seção Transversal > Hidro (*.mdb)",
        "&Arquivo > &Importar dados > Tabela de rios (Hidro)",
        "&Arquivo > &Importar dados > HidroWeb (*.csv, *.zip)",
        "&Arquivo > &Editar",
        "&Arquivo > &Editar > &Criar estação",
        "&Arquivo > &Editar > &Resumo de medições",
        "&Arquivo > &Editar > E&ditar estação",
        "&Arquivo > &Editar > R&ios",
        "&Arquivo > &Editar > -",
        "&Arquivo > &Editar > Localização de dados",
        "&Arquivo > -",
        "&Arquivo > Arquivos de curvas &recentes",
        "&Arquivo > Arquivos de curvas &recentes > (nenhum)",
        "&Arquivo > -",
        "&Arquivo > &Sobre . . .",
        "&Arquivo > -",
        "&Arquivo > &Fechar",
    };
    QCOMPARE(got, expected);
    QCOMPARE(w.windowTitle(), QString("Curva Tarvo para Windows"));
    QCOMPARE(w.BitBtn4->text(), QString("Salvar curvas"));
    QCOMPARE(w.BitBtn5->text(), QString("Carregar curvas"));
    QCOMPARE(w.Panel6->height(), 41);
}

// Each row is worked through the rule left = (w - tw) / 2 and top = (h - th - ch) / 2, truncated
// toward zero. For example, (1000 - 560) / 2 = 220 and (800 - 130 - 90) / 2 = 290. For the row
// 100×100, the values are -461 / 2 → -230 and -121 / 2 → -60. The credits panel sits just below
// the title, at top + th.
void TestShell::titlePanelsAreCentredTogether() {
    struct Case {
        int w, h, tw, th, ch, left, top;
    } cases[] = {
        {1000, 800, 560, 130, 90, 220, 290},
        {1001, 801, 560, 130, 90, 220, 290}, // odd sizes truncate
        {400, 100, 560, 130, 90, -80, -60},  // smaller pane: negative, not clamped
        {561, 219, 560, 130, 90, 0, 0},      // -0.5 truncates toward zero
        {100, 100, 561, 130, 91, -230, -60},
    };
    for (auto& c : cases) {
        auto p = centrarPaineis(c.w, c.h, c.tw, c.th, c.ch);
        QCOMPARE(p.titulo, QPoint(c.left, c.top));
        QCOMPARE(p.creditos, QPoint(c.left, c.top + c.th));
    }
    // and the live window places its panels by that rule when resized
    PainelDireito painel;
    painel.resize(300, 200);
    // After a resize, FormPaint is what places Panel2 and Panel3.
    painel.FormPaint();
    auto p = centrarPaineis(300, 200, painel.Panel2->width(), painel.Panel2->height(),
                            painel.Panel3->height());
    QCOMPARE(painel.Panel2->pos(), p.titulo);
    QCOMPARE(painel.Panel3->pos(), p.creditos);
}

void TestShell::folderChooserStaysInsideItsRoot() {
    // Paths are compared by component, so a trailing slash on the root does not matter, "/a/bc" is
    // not under "/a/b", and an empty root accepts any path.
    QVERIFY(dentroDaRaiz("/a/b", "/a/b"));
    QVERIFY(dentroDaRaiz("/a/b/c", "/a/b"));
    QVERIFY(dentroDaRaiz("/a/b/c", "/a/b/"));
    QVERIFY(!dentroDaRaiz("/a/bc", "/a/b"));
    QVERIFY(!dentroDaRaiz("/a", "/a/b"));
    QVERIFY(dentroDaRaiz("/x", ""));
}

void TestShell::firstRunAsksForTheFolderAndWritesOneSection() {
    test::TempDir tmp;
    auto dados = tmp / "dados";
    std::filesystem::create_directories(dados);
    app().configFile = QString::fromStdString((tmp / "analyst.INI").string());
    // dataOverride is cleared so the data folder must come from the config file, which does not
    // exist yet.
    app().dataOverride.reset();

    test::Mensagem msg;
    test::responderMensagem(&msg, QMessageBox::Ok);
    bool chooserSeen = false;
    // after the message, the folder chooser: pick the data folder
    QTimer::singleShot(50, [&] {
        // The handler ignores any modal that is not a file dialog, so the error box shown first is
        // left to responderMensagem. "fileNameEdit" is the object name of the path field in Qt's
        // own file dialog.
        test::quandoModal([&](QWidget* w) {
            auto fd = qobject_cast<QFileDialog*>(w);
            if (!fd) return;
            chooserSeen = true;
            auto edit = fd->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(edit);
            edit->setText(QString::fromStdString(dados.string()));
            QMetaObject::invokeMethod(fd, "accept");
        }, 8000);
    });
    test::guardaModais(15000);

    TInicial& w = *TInicial::instance();
    w.show();
    QVERIFY(test::esperar([&] { return w.initialised; }, 15000));
    QVERIFY(msg.vista);
    QCOMPARE(msg.caption, QString("Erro"));
    QCOMPARE(msg.text, QString("É necessário configurar a localização do banco de dados da aplicação!"));
    QVERIFY(chooserSeen);
    // Exactly one [CONFIG] section with a PATH line is written, with CRLF line ends.
    QCOMPARE(QString::fromStdString(test::readFile(tmp / "analyst.INI")),
             QString("[CONFIG]\r\nPATH=%1\r\n").arg(QString::fromStdString(dados.string())));
    QVERIFY(std::filesystem::exists(dados / "tarvo.sqlite"));
    QCOMPARE(w.stsDiretorio->text(), QString::fromStdString(dados.string()));
    // The database is closed so the next slot starts with none open.
    app().dm.close();
}

void TestShell::cancellingTheFirstRunChooserClosesTheWindow() {
    test::TempDir tmp;
    app().configFile = QString::fromStdString((tmp / "analyst.INI").string());
    app().dataOverride.reset();
    // A null record answers the box with Ok without keeping its text.
    test::responderMensagem(nullptr, QMessageBox::Ok);
    QTimer::singleShot(50, [] {
        test::quandoModal([](QWidget* w) {
            if (auto fd = qobject_cast<QFileDialog*>(w)) fd->reject();
        }, 8000);
    });
    test::guardaModais(15000);
    TInicial w;
    w.show();
    QVERIFY(test::esperar([&] { return !w.isVisible(); }, 15000));
    QVERIFY(!w.initialised);
    QVERIFY(!std::filesystem::exists(tmp / "analyst.INI")); // nothing written
    // Cancelling the chooser writes no config and opens no database.
    QVERIFY(!app().dm.isOpen());
}

void TestShell::anErrorOfAGuardedCommandIsShownAndTheProgramGoesOn() {
    // A command guarded as every menu command and handler is: its error is
    // shown, from the command, and the window stays.
    QPushButton b(QStringLiteral("Comando"));
    QObject::connect(&b, &QPushButton::clicked, &b, [&b] {
        // The thrown tarvo::Error becomes a box whose text and caption are the two constructor
        // arguments.
        tarvo::ui::comando(&b, [] { throw tarvo::Error("Falha de teste", "Erro"); });
    });
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    test::Mensagem m;
    test::responderMensagem(&m, QMessageBox::Ok);
    test::guardaModais(8000);
    // A real mouse click sends the throw through Qt's signal dispatch, as a user's click would.
    QTest::mouseClick(&b, Qt::LeftButton);
    QVERIFY(m.vista);
    QCOMPARE(m.text, QString("Falha de teste"));
    QCOMPARE(m.caption, QString("Erro"));
    QVERIFY(b.isVisible());
}

// The application object: Portuguese Qt dialogs, a last-resort catch that logs.
int main(int argc, char** argv) {
    // The application object must exist before the test object and qExec.
    tarvo::ui::Aplicacao a(argc, argv);
    TestShell t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_shell.moc"

// "HidroWeb (*.csv, *.zip)" of the main window: the preview of a download the
// test writes, the choices it hands to the import, the gaugings' report, and
// the refusals (cancel, a damaged row) that leave the database as it was.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "../../core/hidroweb/estacaodump.h"
#include "../../core/hidroweb/hidrowebfixture.h"
#include "curves/oficial.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/import/ConexoesHidroWeb.h"
#include "ui/import/TImportacaoHidroWeb.h"
#include "ui/import/TRelatorioImportacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Espera.h"
#include "ui/shell/TInicial.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

constexpr int64_t kCodigo = 37340000;

QString celula(QTableWidget* t, int r, int c) { return t->item(r, c)->text(); }

} // namespace

class TestHidroWebImport : public QObject {
    Q_OBJECT
    test::TempDir dir;
    std::filesystem::path pacote;

    // Triggers the menu item on `arquivo`; `previa` answers the preview
    // (returning whether to import); the final message box is recorded.
    test::Mensagem importar(const std::filesystem::path& arquivo,
                            std::function<bool(TImportacaoHidroWeb&)> previa, bool* previaVista) {
        *previaVista = false;
        executarPreviaHidroWeb() = [previa, previaVista](TImportacaoHidroWeb& d) {
            *previaVista = true;
            return previa(d);
        };
        // only a message box is answered here (the report is the test's own),
        // and only while the command runs
        test::Mensagem m;
        QTimer caixa;
        caixa.setInterval(20);
        connect(&caixa, &QTimer::timeout, [&] {
            if (auto b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m.caption = b->windowTitle();
                m.text = b->text();
                m.vista = true;
                b->button(QMessageBox::Ok)->click();
            }
        });
        caixa.start();
        test::escolherArquivo(arquivo);
        test::guardaModais(15000);
        TInicial::instance()->HidroWeb1->trigger();
        caixa.stop();
        return m;
    }

private slots:
    void initTestCase() {
        app().dataOverride = QString::fromStdString(dir.path().string());
        app().configFile = QString::fromStdString((dir / "x.INI").string());
        app().dm.open(dir.path());
        app().dm.insertRio(db::Rio{5, "RIO DOCE"});
        pacote = dir / "Medicoes_convencionais.zip";
        test::writeFile(pacote, hwfix::pacote(hwfix::latin1(hwfix::resumoUtf8()),
                                              hwfix::latin1(hwfix::perfilUtf8()),
                                              hwfix::latin1(hwfix::curvasUtf8())));
    }
    void previewShowsTheFileAndImportsTheChoices();
    void cancellingThePreviewOrTheReportChangesNothing();
    void damagedRowNamesInnerFileAndLineAndChangesNothing();
    void fileWithCurvesOnlyOffersOnlyCurves();
    void realBundleAtTheRawLevelThroughTheReport();
};

void TestHidroWebImport::previewShowsTheFileAndImportsTheChoices() {
    QVERIFY(TInicial::instance()->HidroWeb1->isEnabled());
    QVERIFY(!app().dm.estacaoPorCodigo(kCodigo));
    bool vista = false;
    auto figuras = std::make_shared<test::TempDir>();
    auto m = importar(pacote, [figuras](TImportacaoHidroWeb& d) {
        // an unknown station: it will be created, named by the user
        [&] {
            QVERIFY2(d.lblEstacao->text().contains("37340000"), qPrintable(d.lblEstacao->text()));
            QVERIFY(d.lblEstacao->text().contains("não existe"));
            QVERIFY(!d.grpNovaEstacao->isHidden());
            QCOMPARE(d.edtNome->text(), QString("Estação código 37340000"));
            QCOMPARE(d.cboRio->itemText(0), QString("(sem rio)"));
            // gaugings of both levels with their counts and dates
            QCOMPARE(d.tblNiveis->rowCount(), 2);
            QCOMPARE(celula(d.tblNiveis, 0, 0), QString("1 (bruto)"));
            QCOMPARE(celula(d.tblNiveis, 0, 1), QString("4"));   // rows
            QCOMPARE(celula(d.tblNiveis, 0, 2), QString("2"));   // importable
            QCOMPARE(celula(d.tblNiveis, 1, 2), QString("3"));
            QCOMPARE(celula(d.tblNiveis, 1, 5), QString("10/07/1969 a 05/03/1973"));
            QCOMPARE(d.nivel(), 2); // consisted by default
            // surveys: date, level, number, verticals, width; the latest chosen
            QCOMPARE(d.tblLevantamentos->rowCount(), 2);
            QCOMPARE(celula(d.tblLevantamentos, 0, 0), QString("18/10/2018"));
            QCOMPARE(celula(d.tblLevantamentos, 0, 2), QString("31"));
            QCOMPARE(celula(d.tblLevantamentos, 0, 3), QString("5"));
            QCOMPARE(celula(d.tblLevantamentos, 1, 3), QString("3"));
            QCOMPARE(d.levantamento(), std::optional<int>(1));
            // columns sized to their content: no date cut short
            auto* t = d.tblLevantamentos;
            QVERIFY(t->columnWidth(0) >= t->fontMetrics().horizontalAdvance("18/10/2018"));
            QCOMPARE(d.tblCurvas->rowCount(), 3);
            QVERIFY(d.chkMedicoes->isChecked() && d.chkSecao->isChecked() && d.chkCurvas->isChecked());
            QVERIFY(d.btnImportar->isEnabled());
            // a new station needs a name
            d.edtNome->clear();
            QVERIFY(!d.btnImportar->isEnabled());
        }();
        d.edtNome->setText("PONTE DO RIO");
        d.cboRio->setCurrentIndex(d.cboRio->findText("RIO DOCE"));
        d.escolherNivel(2);
        d.escolherLevantamento(2);
        // the dialog as the user sees it fits the smallest screen we support
        d.show();
        QTest::qWait(300);
        [&] {
            QVERIFY(d.width() <= 1366 && d.height() <= 800);
            QImage img = d.grab().toImage();
            QVERIFY(img.save(QString::fromStdString((*figuras / "previa.png").string())));
        }();
        return true;
    }, &vista);
    QVERIFY(vista);
    QVERIFY(m.vista);
    QVERIFY2(m.text.contains("medições de nível 2: 3 importadas"), qPrintable(m.text));
    QVERIFY(!TImportaDados::instance()->isVisible());

    auto e = app().dm.estacaoPorCodigo(kCodigo);
    QVERIFY(e);
    QCOMPARE(QString::fromStdString(e->Descricao), QString("PONTE DO RIO"));
    QCOMPARE(e->Rio, std::optional<double>(5));
    auto medidas = app().dm.qu_medida1(e->IdEstacao);
    QCOMPARE(medidas.size(), size_t(3));
    QCOMPARE(medidas.front().Numero, 180.0);
    QCOMPARE(medidas.back().Vazao, 88.25);
    // survey 2 (1986): three verticals
    auto dump = hwfix::conteudo(app().dm);
    QVERIFY2(dump.find("37340000|0.0|900.0|null|\n37340000|80.5|120.0|null|\n"
                       "37340000|165.0|950.0|null|\n--") != std::string::npos,
             dump.c_str());
    QCOMPARE(curves::curvasOficiais(app().dm.db(), e->IdEstacao).size(), size_t(3));
    // the station list was read again
    QVERIFY(test::itemEstacao(kCodigo));
}

void TestHidroWebImport::cancellingThePreviewOrTheReportChangesNothing() {
    auto e = app().dm.estacaoPorCodigo(kCodigo);
    QVERIFY(e); // left by the test before
    const auto antes = hwfix::conteudo(app().dm);

    // the preview cancelled: no message, nothing written
    bool vista = false;
    auto m = importar(pacote, [](TImportacaoHidroWeb&) { return false; }, &vista);
    QVERIFY(vista);
    QVERIFY(!m.vista);

    // raw gaugings: the report lists the skipped and the renumbered rows;
    // cancelling it writes nothing either (not even the survey or the curves)
    bool relatorio = false;
    QTimer::singleShot(100, [&] {
        test::quandoDialogo<TRelatorioImportacao>([&](TRelatorioImportacao* d) {
            relatorio = true;
            QCOMPARE(d->tabela->rowCount(), 3); // gauge reading, exact copy, repeated number
            QVERIFY2(d->lblResumo->text().contains("ResumoDescarga_C_37340000.csv"),
                     qPrintable(d->lblResumo->text()));
            d->btnCancelar->click();
        }, 10000);
    });
    m = importar(pacote, [](TImportacaoHidroWeb& d) {
        // the code is known: no new-station box
        [&] {
            QVERIFY(d.grpNovaEstacao->isHidden());
            QVERIFY(d.lblEstacao->text().contains("PONTE DO RIO"));
        }();
        d.escolherNivel(1);
        return true;
    }, &vista);
    QVERIFY(relatorio);
    QVERIFY(m.vista);
    QVERIFY2(m.text.contains("cancelada"), qPrintable(m.text));
    QCOMPARE(hwfix::conteudo(app().dm), antes);
}

void TestHidroWebImport::damagedRowNamesInnerFileAndLineAndChangesNothing() {
    const auto antes = hwfix::conteudo(app().dm);
    std::string resumo = hwfix::resumoUtf8();
    const std::string certo = "11/07/1969;;181;120;15,4";
    resumo.replace(resumo.find(certo), certo.size(), "11/07/1969;;181;120;15x4");
    const std::string cabecalhos = hwfix::latin1(
        hwfix::preambulo(hwfix::legendaCurva(), 37340000) + hwfix::kCabecalhoCurva + "\r\n");
    struct Caso {
        const char* arquivo;
        std::string bytes;
        std::vector<QString> trechos;
    } casos[] = {
        {"ruim.zip",
         hwfix::pacote(hwfix::latin1(resumo), hwfix::latin1(hwfix::perfilUtf8()),
                       hwfix::latin1(hwfix::curvasUtf8())),
         {"ruim.zip/ResumoDescarga_C_37340000.zip/ResumoDescarga_C_37340000.csv",
          "linha 13, campo Vazao", "nenhum dado foi alterado"}},
        // a table with its header and no row: no station to import into
        {"curvadescarga_vazia.csv", cabecalhos, {"curvadescarga_vazia.csv", "nenhuma linha"}},
        // a download of daily stages only
        {"cotas.zip", hwfix::zipa({{"cotas_C_37340000.csv", hwfix::latin1(hwfix::cotasUtf8())}}),
         {"cotas.zip"}},
    };
    for (auto& c : casos) {
        auto arquivo = dir / c.arquivo;
        test::writeFile(arquivo, c.bytes);
        bool vista = false;
        auto m = importar(arquivo, [](TImportacaoHidroWeb&) { return true; }, &vista);
        QVERIFY2(!vista, c.arquivo); // refused before any preview
        QVERIFY2(m.vista, c.arquivo);
        for (auto& t : c.trechos) QVERIFY2(m.text.contains(t), qPrintable(m.text));
        QVERIFY(!TImportaDados::instance()->isVisible());
        QCOMPARE(hwfix::conteudo(app().dm), antes);
    }
}

void TestHidroWebImport::fileWithCurvesOnlyOffersOnlyCurves() {
    auto curvas = dir / "curvadescarga_C_37340000.csv";
    // one more segment than before: the import replaces the level's curves
    test::writeFile(curvas, hwfix::latin1(hwfix::curvasUtf8(
                                {"37340000;2;27942;28000;300;0;1;03/;1;10;0,2;2;;;;;1;"})));
    bool vista = false;
    auto m = importar(curvas, [](TImportacaoHidroWeb& d) {
        [&] {
            QVERIFY(!d.chkMedicoes->isEnabled() && !d.chkMedicoes->isChecked());
            QVERIFY(!d.chkSecao->isEnabled() && !d.chkSecao->isChecked());
            QVERIFY(d.chkCurvas->isChecked());
            QCOMPARE(d.tblCurvas->rowCount(), 4);
            QCOMPARE(celula(d.tblCurvas, 3, 5), QString("03/"));
            auto o = d.opcoes();
            QVERIFY(!o.medicoes && !o.levantamento && o.curvas && !o.criarEstacao);
            // nothing ticked: nothing to import
            d.chkCurvas->setChecked(false);
            QVERIFY(!d.btnImportar->isEnabled());
            d.chkCurvas->setChecked(true);
        }();
        return true;
    }, &vista);
    QVERIFY(vista);
    QVERIFY(m.vista);
    auto e = app().dm.estacaoPorCodigo(kCodigo);
    QCOMPARE(curves::curvasOficiais(app().dm.db(), e->IdEstacao).size(), size_t(4));
    QCOMPARE(app().dm.qu_medida1(e->IdEstacao).size(), size_t(3)); // untouched
}

// The agency's bundle of station 37340000 (shared data, skipped without it):
// the preview's counts, a dialog that fits the screen with dozens of surveys,
// and the raw level through the report of its skipped and renumbered rows.
void TestHidroWebImport::realBundleAtTheRawLevelThroughTheReport() {
    auto shared = test::sharedDir();
    if (!shared) QSKIP("sem a pasta de dados compartilhados");
    auto pacoteReal = *shared / "data" / "ana_hidroweb_37340000" / "raw" / "Medicoes_convencionais.zip";
    auto figuras = std::make_shared<test::TempDir>();
    int linhasRelatorio = -1;
    QTimer::singleShot(100, [&] {
        test::quandoDialogo<TRelatorioImportacao>([&](TRelatorioImportacao* d) {
            linhasRelatorio = d->tabela->rowCount();
            d->btnImportar->click();
        }, 10000);
    });
    bool vista = false;
    auto m = importar(pacoteReal, [figuras](TImportacaoHidroWeb& d) {
        [&] {
            QCOMPARE(celula(d.tblNiveis, 1, 2), QString("324")); // consisted, importable
            QCOMPARE(celula(d.tblNiveis, 0, 1), QString("427")); // raw rows
            QCOMPARE(d.tblCurvas->rowCount(), 19);
            QVERIFY(d.tblLevantamentos->rowCount() > 10);
            d.show();
            QTest::qWait(200);
            QVERIFY2(d.width() <= 1366 && d.height() <= 800,
                     qPrintable(QString("%1 x %2").arg(d.width()).arg(d.height())));
            // the picture of the documentation
            QVERIFY(d.grab().toImage().save(test::pastaFiguras(*figuras) + "/hidroweb-previa.png"));
        }();
        d.escolherNivel(1);
        d.chkSecao->setChecked(false);
        return true;
    }, &vista);
    QVERIFY(vista);
    QCOMPARE(linhasRelatorio, 91 + 6); // skipped, renumbered
    QVERIFY2(m.text.contains("336 importadas"), qPrintable(m.text));
    auto e = app().dm.estacaoPorCodigo(kCodigo);
    QCOMPARE(app().dm.qu_medida1(e->IdEstacao).size(), size_t(336));
    QCOMPARE(curves::curvasOficiais(app().dm.db(), e->IdEstacao).size(), size_t(19));
}

QTEST_MAIN(TestHidroWebImport)
#include "test_hidroweb_import.moc"

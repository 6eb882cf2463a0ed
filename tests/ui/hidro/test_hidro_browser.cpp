// The Hidro browser on the shared Hidro fixture: list filling, groups,
// measurements, profiles and chart, and the messages of the two imports.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "../../core/hidro/hidrofixture.h"
#include "import/hidro/hidrodb.h"
#include "modal.h"
#include "ui/import/TRelatorioImportacao.h"
#include "testsupport.h"
#include "ui/import/hidro/TMostrarEstacoesHidro.h"
#include "ui/shell/AppContext.h"
#include "ui/views/Grafico.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {
QTreeWidgetItem* linha(QTreeWidget* l, const QString& texto) {
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        if (l->topLevelItem(i)->text(0) == texto) return l->topLevelItem(i);
    return nullptr;
}
} // namespace

class TestHidroBrowser : public QObject {
    Q_OBJECT
    test::TempDir dir;
    std::string fixture;

    void abrir(const std::string& arquivo) {
        auto w = TMostrarEstacoesHidro::instance();
        w->abrir(std::make_shared<import::hidro::ArquivoHidro>(
            import::hidro::ArquivoHidro::abrir(arquivo)));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

private slots:
    void initTestCase() {
        auto d = test::sharedDir();
        if (!d || !std::filesystem::exists(*d / "tools" / "hidro_fixture.mdb"))
            QSKIP("hidro_fixture.mdb absent");
        fixture = (*d / "tools" / "hidro_fixture.mdb").string();
        app().dm.open(dir.path());
    }
    void cleanup() { TMostrarEstacoesHidro::instance()->hide(); }

    void listasAoAbrirEAoEscolher() {
        abrir(fixture);
        auto w = TMostrarEstacoesHidro::instance();
        QCOMPARE(w->windowTitle(), QString::fromStdString(fixture));
        QCOMPARE(w->lstEstacoes->topLevelItemCount(), 2);  // 37340000 has no river in Rio
        QCOMPARE(w->pnlEstacao->text(), QString("    Sem estacao selecionada"));
        QVERIFY(!w->btnImportarMedicoes->isEnabled());
        QVERIFY(!w->btnImportarSecao->isEnabled());
        QVERIFY(w->lstEstacoes->isColumnHidden(3));
        QCOMPARE(w->lstEstacoes->columnWidth(0), 72);

        auto jac = linha(w->lstEstacoes, "58110002");
        QVERIFY(jac);
        QCOMPARE(jac->text(1), QString("JACAREÍ"));
        QCOMPARE(jac->text(2), QString("RIO PARAÍBA DO SUL"));
        w->lstEstacoes->setCurrentItem(jac);
        QCOMPARE(w->pnlEstacao->text(), QString("   58110002 JACAREÍ"));
        QCOMPARE(w->lstMedidasHidro->topLevelItemCount(), 2);
        auto g0 = w->lstMedidasHidro->topLevelItem(0);
        QCOMPARE(g0->text(0) + "|" + g0->text(1) + "|" + g0->text(2), QString("Novo|Bruto|85"));
        auto g1 = w->lstMedidasHidro->topLevelItem(1);
        QCOMPARE(g1->text(0) + "|" + g1->text(1), QString("Permanente|Consistido"));
        QCOMPARE(w->lstPerfis->topLevelItemCount(), 34);
        QVERIFY(w->btnImportarSecao->isEnabled());
        QVERIFY(!w->btnImportarMedicoes->isEnabled());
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

        // A new opening starts with empty lists and chart.
        w->lstPerfis->setCurrentItem(w->lstPerfis->topLevelItem(0));
        QVERIFY(w->rcSecao->model().size() > 0);
        w->hide();
        abrir(fixture);
        QCOMPARE(w->lstMedidasHidro->topLevelItemCount(), 0);
        QCOMPARE(w->lstPerfis->topLevelItemCount(), 0);
        QCOMPARE(w->rcSecao->model().size(), size_t(0));
        QVERIFY(!w->lstEstacoes->currentItem());
    }

    // On a small file built here, with a group that repeats a number.
    void mensagensDasImportacoes() {
        if (!test::makeMdb()) QSKIP("make_mdb.py or python3 absent");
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
        QCOMPARE(progresso, (std::vector<int>{50, 100}));
        auto e = app().dm.estacaoPorCodigo(100);
        QVERIFY(e);
        QCOMPARE(app().dm.qu_medida1(e->IdEstacao).size(), size_t(2));
        QCOMPARE(app().dm.rioPorId(9000)->Nome, std::string("RIO DOCE"));

        // The consisted group repeats a number: the report comes first;
        // "Cancelar" changes nothing, "Importar" gives the second one a new number.
        w->lstMedidasHidro->setCurrentItem(w->lstMedidasHidro->topLevelItem(1));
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
        QCOMPARE(w->rcSecao->model().size(), size_t(3));
        test::Mensagem secao;
        test::responderMensagem(&secao, QMessageBox::Ok);
        w->btnImportarSecao->click();
        QCOMPARE(secao.text, QString("Total de registros para a secao 100 PONTE ALTA: 3"));
        QCOMPARE(app().dm.qu_ponto1(e->IdEstacao).size(), size_t(3));
        w->progresso = nullptr;
    }
};

QTEST_MAIN(TestHidroBrowser)
#include "test_hidro_browser.moc"

// Starting from an empty data folder through the windows alone: a river made
// in "Rios", a station saved without a river, measurements typed, a segment
// fitted; then the station edited from the list, and the open analysis
// following changed data (asking first when it has fitted segments).
#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/entry/TDigitarMedicao.h"
#include "ui/entry/TDigitarRios.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/TInicial.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

enum Col { cCodigo, cDescricao, cRio };

// Answers the message boxes that come one after another, in order, each
// within `ms`.
void responderEmSequencia(std::vector<std::pair<test::Mensagem*, QMessageBox::StandardButton>> r,
                          int ms = 5000) {
    if (r.empty()) return;
    test::quandoDialogo<QMessageBox>([r, ms](QMessageBox* box) mutable {
        auto [registro, botao] = r.front();
        if (registro) {
            registro->caption = box->windowTitle();
            registro->text = box->text();
            registro->vista = true;
        }
        if (auto b = box->button(botao))
            b->click();
        else
            box->reject();
        r.erase(r.begin());
        responderEmSequencia(r, ms);
    }, ms);
}

// Records a message box that should not come while `acao` runs.
bool semMensagem(const std::function<void()>& acao) {
    test::Mensagem vista;
    responderEmSequencia({{&vista, QMessageBox::No}}, 800);
    acao();
    QTest::qWait(900);
    return !vista.vista;
}

// Types a name into the river name box and confirms it.
void nomearRio(const QString& nome) {
    test::quandoDialogo<QInputDialog>([nome](QInputDialog* d) {
        d->setTextValue(nome);
        d->accept();
    });
}

// Types measurements in "Resumo de medições" of the selected station.
void digitarMedicoes(TInicial* w, const std::vector<db::Medida>& medidas) {
    test::quandoDialogo<TMedicoesEstacao>([medidas](TMedicoesEstacao* l) {
        test::quandoDialogo<TDigitarMedicao>([medidas](TDigitarMedicao* d) {
            for (const auto& m : medidas) {
                d->EditNumero->setText(QString::number(m.Numero));
                d->EditData->setText(fmtDate(m.Data));
                d->EditCota->setText(fmtNumber(m.Cota, 0));
                d->EditVazao->setText(fmtNumber(m.Vazao, 2));
                d->EditArea->setText(fmtNumber(*m.Area, 2));
                d->EditVelocidade->setText(fmtNumber(*m.Velocidade, 4));
                d->bo_Ok->click();
            }
            d->reject();
        });
        l->bo_InserirMedida->click();
        l->reject();
    });
    w->Mediesdeestao1->trigger();
}

// "Seleção de critérios" in a folder without curve defaults: colour and
// algorithm (power law, h0 0 cm) chosen in the dialog, no bounds, confirmed.
void ajustarSemDefaults(TTelaMedicao* tela) {
    tela->executarCriterios = [](TfrmParmsCurva& d) {
        d.pedirCor = [](const QColor&) { return std::optional<QColor>(QColor(Qt::blue)); };
        d.trvCurvaParamClick(test::noComHref(d.trvCurva, "cor_curva"), "cor_curva");
        d.pedirNumero = [](const QString&, int, double) { return std::optional<double>(0); };
        d.trvCurvaParamChanged(test::noComHref(d.trvCurva, "algoritmo"), "algoritmo",
                               QStringLiteral("Potencial (QELM)"));
        d.bo_OkClick();
        return d.Aceito;
    };
    tela->Seleodeparmetros1Click();
}

} // namespace

class TestEmptyFolder : public QObject {
    Q_OBJECT
    test::TempDir dir;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;
    int64_t idEstacao = 0;
    double idRio = 0;

    QLabel* avisoDesatualizada() { return w->findChild<QLabel*>("stsAnaliseDesatualizada"); }
    void abrirAnaliseComUmTrecho() {
        QVERIFY(test::clicarEstacaoPorId(idEstacao));
        QVERIFY(test::esperar([&] { return tela->analiseAberta(); }));
        if (tela->analise().NumTrechos() == 0) ajustarSemDefaults(tela);
        QCOMPARE(tela->analise().NumTrechos(), 1);
    }

private slots:
    void initTestCase();
    void riverStationMeasurementsAndASegmentFromNothing();
    void stationEditedFromTheListChangesCodeNameAndRiver();
    void changedMeasurementsAskBeforeDroppingTheSegmentsAndMarkTheAnalysisStale();
    void importIntoTheOpenStationReloadsItAndWithoutSegmentsNothingIsAsked();
};

void TestEmptyFolder::initTestCase() {
    app().configFile = QString::fromStdString((dir / "analyst.INI").string());
    std::filesystem::create_directories(dir / "vazia");
    app().dataOverride = QString::fromStdString((dir / "vazia").string());
    test::guardaModais(60000);
    w = TInicial::instance();
    w->resize(1366, 760);
    w->show();
    QVERIFY(test::esperar([&] { return w->initialised; }, 10000));
    tela = TTelaMedicao::instance();
    QVERIFY(app().dm.qu_rio1().empty());
    QVERIFY(app().dm.qu_estacao1().empty());
}

void TestEmptyFolder::riverStationMeasurementsAndASegmentFromNothing() {
    // "Rios": a river created, a refused name, then the river renamed
    QVERIFY(w->Rios2->isEnabled());
    test::Mensagem semNome;
    QStringList listados;
    test::quandoDialogo<TDigitarRios>([&](TDigitarRios* d) {
        QVERIFY(!d->bo_Renomear->isEnabled()); // nothing to rename yet
        nomearRio("Rio Jaguari");
        d->bo_Novo->click();
        nomearRio("  ");
        responderEmSequencia({{&semNome, QMessageBox::Ok}});
        d->bo_Novo->click();
        nomearRio("Rio Jaguari Mirim");
        d->bo_Renomear->click();
        if (qEnvironmentVariableIsSet("TARVO_SCREENSHOT_DIR"))
            d->grab().save(test::pastaFiguras(dir) + "/rios.png");
        for (int i = 0; i < d->lstRios->count(); ++i) listados << d->lstRios->item(i)->text();
        d->bo_Fechar->click();
    });
    w->Rios2->trigger();
    QCOMPARE(semNome.text, QString("Digite o nome do rio."));
    QCOMPARE(listados, QStringList{"Rio Jaguari Mirim"});
    auto rios = app().dm.qu_rio1();
    QCOMPARE(rios.size(), size_t(1));
    QCOMPARE(QString::fromStdString(rios[0].Nome), QString("Rio Jaguari Mirim"));
    idRio = rios[0].IdRio;

    // a station saved without a river
    test::quandoDialogo<TDigitarEstacao>([&](TDigitarEstacao* d) {
        QCOMPARE(d->cboRio->currentText(), QString("sem rio definido"));
        QCOMPARE(d->cboRio->count(), 2);
        d->EditEstacao->setText("58200000");
        d->EditDescricao->setText("Ponte Alta");
        if (qEnvironmentVariableIsSet("TARVO_SCREENSHOT_DIR"))
            d->grab().save(test::pastaFiguras(dir) + "/estacao-sem-rio.png");
        d->bo_Ok->click();
    });
    w->BitBtn1->click();
    auto e = app().dm.estacaoPorCodigo(58200000);
    QVERIFY(e);
    QVERIFY(!e->Rio);
    idEstacao = e->IdEstacao;
    auto linha = test::itemEstacao(58200000);
    QVERIFY(linha);
    QCOMPARE(linha->text(cRio), QString("sem rio definido"));

    // measurements typed in "Resumo de medições"
    QVERIFY(TSelecionarEstacao::instance()->selecionar(idEstacao));
    digitarMedicoes(w, test::medidasPotencia(idEstacao));
    QCOMPARE(app().dm.qu_medida1(idEstacao).size(), size_t(14));

    // the station opened and a segment fitted over all of them
    abrirAnaliseComUmTrecho();
    QCOMPARE(tela->analise().Medidas.size(), size_t(14));
    QVERIFY(tela->analise().AjusteFeito);
    QVERIFY(!avisoDesatualizada()->isVisible());
    if (qEnvironmentVariableIsSet("TARVO_SCREENSHOT_DIR"))
        w->grab().save(test::pastaFiguras(dir) + "/comecar-do-zero.png");
}

void TestEmptyFolder::stationEditedFromTheListChangesCodeNameAndRiver() {
    int64_t outra = test::novaEstacao(58300000, "Outra");
    TSelecionarEstacao::instance()->reabrir();
    QVERIFY(tela->analiseAberta() && tela->analise().NumTrechos() == 1);

    // a code taken by another station is refused and the dialog stays
    test::Mensagem duplicado, pergunta;
    bool codigoEditavel = false, abertoAposDuplicado = false;
    test::quandoDialogo<TDigitarEstacao>([&](TDigitarEstacao* d) {
        codigoEditavel = !d->EditEstacao->isReadOnly();
        d->EditEstacao->setText("58300000");
        test::responderMensagem(&duplicado, QMessageBox::Ok);
        d->bo_Ok->click();
        abertoAposDuplicado = d->isVisible();
        d->EditEstacao->setText("58200001");
        d->EditDescricao->setText("Ponte Alta Nova");
        d->cboRio->setCurrentIndex(d->cboRio->findText("Rio Jaguari Mirim"));
        // the open analysis has a segment: it asks before starting again
        responderEmSequencia({{&pergunta, QMessageBox::Yes}});
        d->bo_Ok->click();
    });
    auto lst = TSelecionarEstacao::instance()->lstEstacao;
    auto item = test::itemEstacao(58200000);
    QVERIFY(item);
    lst->setCurrentItem(item);
    emit lst->itemDoubleClicked(item, 0);
    QVERIFY(codigoEditavel);
    QCOMPARE(duplicado.text, QString("Já existe estação com este código!"));
    QVERIFY(abertoAposDuplicado);
    QCOMPARE(pergunta.text,
             QString("A estação 58200000 foi alterada. Reiniciar a análise com os dados novos?"));

    auto e = app().dm.estacaoPorId(idEstacao);
    QCOMPARE(e->Codigo, int64_t(58200001));
    QCOMPARE(e->Descricao, std::string("Ponte Alta Nova"));
    QCOMPARE(e->Rio, std::optional<double>(idRio));
    QCOMPARE(app().dm.estacaoPorId(outra)->Descricao, std::string("Outra"));
    // the list and the restarted analysis show the new row
    QVERIFY(!test::itemEstacao(58200000));
    QCOMPARE(test::itemEstacao(58200001)->text(cRio), QString("Rio Jaguari Mirim"));
    QCOMPARE(tela->analise().NumTrechos(), 0);
    QCOMPARE(tela->lblCaption->text(),
             QString("Estação: 58200001        Ponte Alta Nova  (Rio Jaguari Mirim)"));

    // the menu command edits the selected station; cancelling changes nothing
    QVERIFY(w->EditarEstacao1->isEnabled());
    test::quandoDialogo<TDigitarEstacao>([](TDigitarEstacao* d) {
        d->cboRio->setCurrentIndex(0);
        d->bo_Cancela->click();
    });
    QVERIFY(TSelecionarEstacao::instance()->selecionar(idEstacao));
    w->EditarEstacao1->trigger();
    QCOMPARE(app().dm.estacaoPorId(idEstacao)->Rio, std::optional<double>(idRio));
}

void TestEmptyFolder::changedMeasurementsAskBeforeDroppingTheSegmentsAndMarkTheAnalysisStale() {
    abrirAnaliseComUmTrecho();
    const size_t antes = tela->analise().Medidas.size();
    auto nova = test::medidasPotencia(idEstacao).back();
    nova.Numero = 15;
    nova.Cota = 500;
    nova.Vazao = 90;

    // "Não": the segment stays over the old data, the status bar says so
    test::Mensagem pergunta;
    QVERIFY(TSelecionarEstacao::instance()->selecionar(idEstacao));
    responderEmSequencia({{&pergunta, QMessageBox::No}});
    digitarMedicoes(w, {nova});
    QCOMPARE(app().dm.qu_medida1(idEstacao).size(), antes + 1);
    QCOMPARE(pergunta.caption, QString("Atenção"));
    QCOMPARE(pergunta.text,
             QString("A estação 58200001 foi alterada. Reiniciar a análise com os dados novos?"));
    QCOMPARE(tela->analise().NumTrechos(), 1);
    QCOMPARE(tela->analise().Medidas.size(), antes);
    QVERIFY(tela->desatualizada());
    QVERIFY(avisoDesatualizada()->isVisible());
    QCOMPARE(avisoDesatualizada()->text(),
             QString("Análise desatualizada: a estação 58200001 foi alterada"));
    if (qEnvironmentVariableIsSet("TARVO_SCREENSHOT_DIR"))
        w->grab().save(test::pastaFiguras(dir) + "/analise-desatualizada.png");

    // clicking the station again reads its data anew
    QVERIFY(test::clicarEstacaoPorId(idEstacao));
    QCOMPARE(tela->analise().Medidas.size(), antes + 1);
    QCOMPARE(tela->analise().NumTrechos(), 0);
    QVERIFY(!tela->desatualizada());
    QVERIFY(!avisoDesatualizada()->isVisible());

    // clicked again with nothing changed: the fitted segment stays
    ajustarSemDefaults(tela);
    QVERIFY(test::clicarEstacaoPorId(idEstacao));
    QCOMPARE(tela->analise().NumTrechos(), 1);

    // the river renamed: the caption follows, the measurements did not
    // change, so nothing is asked and the segment stays
    test::quandoDialogo<TDigitarRios>([](TDigitarRios* d) {
        nomearRio("Rio Jaguari");
        d->bo_Renomear->click();
        d->bo_Fechar->click();
    });
    QVERIFY(semMensagem([&] { w->Rios2->trigger(); }));
    QCOMPARE(test::itemEstacao(58200001)->text(cRio), QString("Rio Jaguari"));
    QCOMPARE(tela->lblCaption->text(),
             QString("Estação: 58200001        Ponte Alta Nova  (Rio Jaguari)"));
    QCOMPARE(tela->analise().NumTrechos(), 1);
    QVERIFY(!tela->desatualizada());
}

void TestEmptyFolder::importIntoTheOpenStationReloadsItAndWithoutSegmentsNothingIsAsked() {
    abrirAnaliseComUmTrecho();
    auto cop = dir / "novas.cop";
    test::writeFile(cop, "58200001 PONTE ALTA\r\n"
                         "15/03/98 1 135 48.30 0.80 60.1\r\n"
                         "16/04/99 2 240 95.00 1.18 80.2\r\n"
                         "01/01/01 3 310 140.5 1.47 95.3\r\n");
    // "Sim": the file's three measurements replace the station's
    test::Mensagem total, pergunta;
    test::escolherArquivo(cop);
    responderEmSequencia({{&total, QMessageBox::Ok}, {&pergunta, QMessageBox::Yes}});
    w->Hidrologiacop1->trigger();
    QCOMPARE(total.text, QString("Total de registros inseridos: 3"));
    QVERIFY(pergunta.vista);
    QCOMPARE(tela->analise().Medidas.size(), size_t(3));
    QCOMPARE(tela->analise().NumTrechos(), 0);
    QVERIFY(!tela->desatualizada());

    // without fitted segments a change is taken at once
    db::Medida m = app().dm.qu_medida1(idEstacao).front();
    m.Numero = 4;
    m.Cota = 400;
    app().dm.insertMedida(m);
    QVERIFY(semMensagem([&] { w->dadosAlterados(); }));
    QCOMPARE(tela->analise().Medidas.size(), size_t(4));
    QVERIFY(tela->analiseAberta());
}

QTEST_MAIN(TestEmptyFolder)
#include "test_empty_folder.moc"

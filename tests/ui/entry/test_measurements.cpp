// A station's measurements: the list, the entry dialog's insert loop and its
// checks, editing, forced points, deletion, and what the command-line tool
// then reads from the data directory.
#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "modal.h"
#include "testsupport.h"
#include "ui/entry/EntradaComum.h"
#include "ui/entry/TDigitarMedicao.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/TInicial.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {
// A number typed as the machine writes it.
QString num(const char* pointText) {
    // Replaces every '.' with the separator returned by separadorDecimal(), so a literal such as
    // "15.5" is typed as "15,5" where the separator is a comma. The same test values then parse on
    // either setting.
    return QString(pointText).replace('.', QChar(separadorDecimal()));
}

// Types into an edit; a field meant to stay empty is typed into and erased,
// as a user must do for OK to count it.
void tecla(QLineEdit* e, const QString& text) {
    // QLineEdit reports a change only when the text differs, so setting "" on an empty edit would
    // reach the dialog as no edit at all. Typing a space first makes the following empty text a
    // real change, which the dialog then counts as typed.
    if (text.isEmpty() && e->text().isEmpty()) e->setText(" ");
    e->setText(text);
}

// Fills the six fields in the dialog's order. The four numeric fields go through num, while number
// and date are typed as given. An empty argument leaves that field empty but still counted as
// typed, as at the call that types row 3 without date, area or velocity.
void digitar(TDigitarMedicao* d, const char* n, const char* data, const char* cota,
             const char* vazao, const char* area, const char* vel) {
    tecla(d->EditNumero, n);
    tecla(d->EditData, data);
    tecla(d->EditCota, num(cota));
    tecla(d->EditVazao, num(vazao));
    tecla(d->EditArea, num(area));
    tecla(d->EditVelocidade, num(vel));
}

// The tests index the result expecting number order: rows typed as 1, 3, 2 come back as 1, 2, 3.
std::vector<db::Medida> medidas(int64_t est) { return app().dm.qu_medida1(est); }
} // namespace

class TestMeasurements : public QObject {
    Q_OBJECT
    test::TempDir dir;
    // Both fields are shared by every slot. QtTest runs the slots in declaration order, and each
    // relies on the rows left by the ones before it: three typed measurements, number 2 with cota
    // 150, and the forced point 1000 added in the edit test and deleted in the next.
    TInicial* w = nullptr;
    int64_t est = 0;

private slots:
    void initTestCase();
    void emptyStationOffersOnlyInsert();
    void insertLoopEnablesOkOnlyWhenAllSixFieldsWereTyped();
    void badValuesAreRefusedNamingTheField();
    void duplicateNumberCancelsTheRowAndClosesTheDialog();
    void editKeepsTheNumberAndForcedPointsRefuseEditing();
    void deleteAsksFirstAndForcedPointsMayBeDeleted();
    void commandLineToolReadsWhatTheWindowsWrote();
};

void TestMeasurements::initTestCase() {
    // Both paths point into the temporary directory and are set before the main window is first
    // created. The command-line test later passes the same directory as --data.
    app().configFile = QString::fromStdString((dir / "analyst.INI").string());
    app().dataOverride = QString::fromStdString(dir.path().string());
    test::guardaModais(60000);
    w = TInicial::instance();
    w->show();
    // Data is inserted only after the window reports it is initialised, waiting at most 10000 ms.
    QVERIFY(test::esperar([&] { return w->initialised; }, 10000));
    // The station's river value 1.0 refers to this river's id 1, which is why the tool later
    // reports "Rio Grande" for the station.
    app().dm.insertRio(db::Rio{1, "Rio Grande"});
    est = app().dm.insertEstacao(db::Estacao{0, 1.0, 61000000, {}, "Medições"});
    // The list is reloaded so it shows the station inserted behind its back, then that station is
    // made current. The first slot checks this through estacaoPosicionada().
    TSelecionarEstacao::instance()->reabrir();
    QVERIFY(TSelecionarEstacao::instance()->selecionar(est));
}

void TestMeasurements::emptyStationOffersOnlyInsert() {
    QString titulo;
    bool inserir = false, editar = true, deletar = true, exportar = true;
    int linhas = -1;
    // The handler is registered before the action that opens the dialog, because that action runs
    // the dialog modally and returns only after the handler closes it. Each flag starts at the
    // opposite of its expected value, so a handler that never ran fails the checks.
    test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
        titulo = l->windowTitle();
        linhas = l->grdMedidas->rowCount();
        inserir = l->bo_InserirMedida->isEnabled();
        editar = l->bo_EditarMedida->isEnabled();
        deletar = l->bo_DeletarMedida->isEnabled();
        exportar = l->boExportarmedida->isEnabled();
        l->reject();
    });
    // Opening the list through the menu with no measurements yet shows a window titled with the
    // station code, zero rows, and only insertion enabled.
    w->Mediesdeestao1->trigger();
    QCOMPARE(titulo, QString("61000000"));
    QCOMPARE(linhas, 0);
    QVERIFY(inserir);
    QVERIFY(!editar && !deletar && !exportar);
    QCOMPARE(estacaoPosicionada(), est);
}

void TestMeasurements::insertLoopEnablesOkOnlyWhenAllSixFieldsWereTyped() {
    struct Passo {
        // Each default is the opposite of the value the test expects, so a step that never ran
        // fails.
        bool okAntes = true, okCinco = true, okSeis = false, okVoltaVazio = false;
        QString titulo;
    } p;
    // Counts the two points where the dialog must still be open: right after the first OK, with a
    // fresh empty row, and before the final reject. The expected total is 2.
    int abertoApos = 0;
    auto lista = TMedicoesEstacao::instance();
    test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
        // Registered inside the list's handler, before the insert button is clicked, because that
        // click runs the entry dialog modally.
        test::quandoDialogo<TDigitarMedicao>([&](TDigitarMedicao* d) {
            p.titulo = d->windowTitle();
            p.okAntes = d->bo_Ok->isEnabled();
            d->EditNumero->setText("1");
            d->EditData->setText("05/03/1998");
            d->EditCota->setText("120");
            d->EditVazao->setText(num("15.5"));
            d->EditArea->setText(num("30.25"));
            // Five of six fields typed with velocity still untouched: OK must stay disabled.
            p.okCinco = d->bo_Ok->isEnabled();
            d->EditVelocidade->setText(num("0.51"));
            p.okSeis = d->bo_Ok->isEnabled();
            d->EditArea->clear(); // changed back to empty: still counts as typed
            p.okVoltaVazio = d->bo_Ok->isEnabled();
            d->EditArea->setText(num("30.25"));
            // A confirmed row is posted and the dialog stays open for the next one, with the
            // fields cleared and OK disabled again.
            d->bo_Ok->click();
            // a fresh row at once
            if (d->isVisible() && !d->bo_Ok->isEnabled() && d->EditNumero->text().isEmpty())
                ++abertoApos;
            // Row 3 is typed before row 2 to show that rows are stored by number whatever the
            // typing order. Its empty date, area and velocity come back as empty optionals.
            digitar(d, "3", "", "180", "40.1", "", "");
            d->bo_Ok->click();
            digitar(d, "2", "01/04/1998", "150", "25", "45", "0.55");
            d->bo_Ok->click();
            // a fourth row begun and left unconfirmed is discarded
            d->EditNumero->setText("4");
            d->EditCota->setText("10");
            if (d->isVisible()) ++abertoApos;
            d->reject();
        });
        l->bo_InserirMedida->click();
        l->reject();
    });
    // Opens the list directly for the station rather than through the menu. The handlers above
    // drive it until its reject returns here.
    TMedicoesEstacao::instance()->mostrar(est, "61000000");
    QCOMPARE(p.titulo, QString("Inserir medição"));
    QVERIFY(!p.okAntes);
    QVERIFY(!p.okCinco);
    QVERIFY(p.okSeis);
    QVERIFY(p.okVoltaVazio);
    QCOMPARE(abertoApos, 2);
    // Counts the rows the dialog actually posted during the loop: rows 1, 3 and 2.
    QCOMPARE(TDigitarMedicao::instance()->gravados, 3);
    auto ms = medidas(est);
    QCOMPARE(ms.size(), size_t(3));
    QCOMPARE(ms[0].Numero, 1.0);
    QCOMPARE(ms[0].Data, std::optional<Date>(Date{1998, 3, 5}));
    QCOMPARE(ms[0].Vazao, 15.5);
    QCOMPARE(ms[0].Area, std::optional<double>(30.25));
    QCOMPARE(ms[0].Velocidade, std::optional<double>(0.51));
    QCOMPARE(ms[1].Numero, 2.0);
    QCOMPARE(ms[2].Numero, 3.0);
    QVERIFY(!ms[2].Data && !ms[2].Area && !ms[2].Velocidade); // left empty, stored empty
    // A measurement's station is stored as a double, so the station id is compared in that form.
    QCOMPARE(ms[0].Estacao, double(est));
    (void)lista;
}

void TestMeasurements::badValuesAreRefusedNamingTheField() {
    struct Caso {
        const char* campo;
        const char* texto;
        QString mensagem;
    } casos[] = {
        {"EditVazao", "abc", "O valor \"abc\" do campo \"Vazão\" não é um número válido."},
        {"EditData", "30/02/1999", "A data \"30/02/1999\" do campo \"Data\" não é válida: use o "
                                   "formato dd/mm/aaaa."},
        {"EditArea", "100000000", "Valor acima do máximo"},
        {"EditNumero", "7.5", "O campo \"Número\" deve conter um número inteiro (digitado \"7.5\")."},
    };
    // Each case opens a fresh list and dialog and records into its own Mensagem. The row starts
    // valid, then one field is overwritten, so the expected message can only come from that field.
    for (auto& c : casos) {
        test::Mensagem m;
        bool aberto = false, focoNoCampo = false;
        test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
            test::quandoDialogo<TDigitarMedicao>([&](TDigitarMedicao* d) {
                digitar(d, "9", "01/01/2000", "100", "10", "20", "0.5");
                auto e = d->findChild<QLineEdit*>(c.campo);
                e->setText(QString(c.texto));
                // Registered before the click because the refusal appears as a modal box while OK
                // is being handled.
                test::responderMensagem(&m, QMessageBox::Ok);
                d->bo_Ok->click();
                aberto = d->isVisible();
                // Any of three signs counts as the cursor returning to the refused field: it is
                // the focus widget, it has focus, or its whole text is selected.
                focoNoCampo = QApplication::focusWidget() == e || e->hasFocus() ||
                              e->selectedText() == e->text();
                d->reject();
            });
            l->bo_InserirMedida->click();
            l->reject();
        });
        TMedicoesEstacao::instance()->mostrar(est, "x");
        QCOMPARE(m.text, c.mensagem);
        QVERIFY(aberto);
        QVERIFY(focoNoCampo);
        QCOMPARE(medidas(est).size(), size_t(3)); // nothing posted
    }
}

// Number 2 already exists from the insert loop. Unlike the refusals above, this error closes the
// dialog, so the handler needs no reject of its own.
void TestMeasurements::duplicateNumberCancelsTheRowAndClosesTheDialog() {
    test::Mensagem m;
    bool fechou = false;
    test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
        test::quandoDialogo<TDigitarMedicao>([&](TDigitarMedicao* d) {
            digitar(d, "2", "01/01/2000", "999", "99", "1", "1");
            test::responderMensagem(&m, QMessageBox::Ok);
            d->bo_Ok->click();
            fechou = !d->isVisible();
        });
        l->bo_InserirMedida->click();
        l->reject();
    });
    TMedicoesEstacao::instance()->mostrar(est, "x");
    QCOMPARE(m.text, QString("Já existe medida com esta numeração!"));
    QCOMPARE(m.caption, QString("Erro!"));
    QVERIFY(fechou);
    auto ms = medidas(est);
    QCOMPARE(ms.size(), size_t(3));
    QCOMPARE(ms[1].Cota, 150.0); // the existing number 2 is untouched
}

// The forced point is inserted straight into the data rather than typed. With number 1000 it is
// listed fourth, at row 3, after numbers 1 to 3.
void TestMeasurements::editKeepsTheNumberAndForcedPointsRefuseEditing() {
    db::Medida forcado;
    forcado.Estacao = double(est);
    forcado.Numero = 1000;
    forcado.Cota = 500;
    forcado.Vazao = 800;
    forcado.Ponto_obrigatorio = 2;
    int64_t idForcado = app().dm.insertMedida(forcado);

    QString titulo, vazaoMostrada;
    bool numeroAtivo = true, okAtivo = false, forcadoListado = false, editorAbriu = false;
    test::Mensagem recusa;
    test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
        forcadoListado = l->grdMedidas->rowCount() == 4 &&
                         l->grdMedidas->item(3, 0)->text() == "1000";
        // the measurement numbered 2
        l->grdMedidas->selectRow(1);
        test::quandoDialogo<TDigitarMedicao>([&](TDigitarMedicao* d) {
            titulo = d->windowTitle();
            numeroAtivo = d->EditNumero->isEnabled();
            okAtivo = d->bo_Ok->isEnabled();
            vazaoMostrada = d->EditVazao->text();
            // The flow typed as 25 is shown with two decimals ("25.00"). It is replaced here,
            // while the number field stays disabled during editing.
            d->EditVazao->setText(num("26.75"));
            d->bo_Ok->click();
        });
        l->bo_EditarMedida->click();
        // the forced point
        QVERIFY(l->selecionarMedida(idForcado));
        // Editing a forced point shows only this refusal box. The editor watch below gives up
        // after 500 ms, and the 700 ms wait lets that time run out before the list closes.
        test::responderMensagem(&recusa, QMessageBox::Ok);
        test::quandoDialogo<TDigitarMedicao>([&](TDigitarMedicao* d) {
            editorAbriu = true;
            d->reject();
        }, 500);
        l->bo_EditarMedida->click();
        QTest::qWait(700);
        l->reject();
    });
    TMedicoesEstacao::instance()->mostrar(est, "x");
    QVERIFY(forcadoListado);
    QCOMPARE(titulo, QString("Editar medição"));
    QVERIFY(!numeroAtivo);
    QVERIFY(okAtivo);
    QCOMPARE(vazaoMostrada, num("25.00"));
    auto ms = medidas(est);
    QCOMPARE(ms[1].Numero, 2.0);
    QCOMPARE(ms[1].Vazao, 26.75);
    QCOMPARE(ms[1].Data, std::optional<Date>(Date{1998, 4, 1}));
    QCOMPARE(recusa.text, QString("Não é permitido alterar ponto obrigatório!"));
    QCOMPARE(recusa.caption, QString("Erro"));
    QVERIFY(!editorAbriu);
    // The forced point's flow stays at its inserted 800.
    QCOMPARE(app().dm.medidaPorId(idForcado)->Vazao, 800.0);
}

void TestMeasurements::deleteAsksFirstAndForcedPointsMayBeDeleted() {
    test::Mensagem pergunta;
    size_t depoisNao = 0, depoisSim = 0;
    test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
        // Row 3 is the forced point. Answering No keeps all four rows; the second attempt,
        // answered Yes without recording, removes it, so forced points can be deleted although not
        // edited.
        l->grdMedidas->selectRow(3); // the forced point, numbered 1000
        test::responderMensagem(&pergunta, QMessageBox::No);
        l->bo_DeletarMedida->click();
        depoisNao = l->medidas().size();
        test::responderMensagem(nullptr, QMessageBox::Yes);
        l->bo_DeletarMedida->click();
        depoisSim = l->medidas().size();
        l->reject();
    });
    TMedicoesEstacao::instance()->mostrar(est, "x");
    QCOMPARE(pergunta.text, QString("Confirma deleção de medição?"));
    QCOMPARE(pergunta.caption, QString("Deleção"));
    QCOMPARE(depoisNao, size_t(4));
    QCOMPARE(depoisSim, size_t(3));
    for (auto& m : medidas(est)) QVERIFY(m.Numero != 1000);
}

// Afterwards the station holds the three typed measurements plus forced point 2000, so the tool's
// count of 4 includes forced points. It also holds one section point.
void TestMeasurements::commandLineToolReadsWhatTheWindowsWrote() {
    // one more forced point: the count includes it
    db::Medida f;
    f.Estacao = double(est);
    f.Numero = 2000;
    f.Cota = 1;
    f.Vazao = 1;
    f.Ponto_obrigatorio = 1;
    app().dm.insertMedida(f);
    app().dm.insertPonto(db::Ponto{double(est), 0, 100, 0, {}});
    auto tool = test::tarvoTool();
    QVERIFY2(std::filesystem::exists(tool), tool.string().c_str());
    std::string out;
    // Paths are wrapped in quotes so a temporary directory containing spaces still reaches the
    // tool as one argument.
    int rc = test::runCommand("\"" + tool.string() + "\" stations --data \"" + dir.path().string() +
                                  "\" --json",
                              &out);
    QCOMPARE(rc, 0);
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    // On failure, the tool's raw output is printed in place of a bare assertion.
    QVERIFY2(doc.isArray(), out.c_str());
    // The temporary folder holds only the station made in initTestCase.
    QCOMPARE(doc.array().size(), 1);
    auto o = doc.array().at(0).toObject();
    QCOMPARE(o["codigo"].toInteger(), 61000000);
    QCOMPARE(o["nome"].toString(), QString("Medições"));
    QCOMPARE(o["rio"].toString(), QString("Rio Grande"));
    QCOMPARE(o["medidas"].toInteger(), 4);
    QCOMPARE(o["pontos_secao"].toInteger(), 1);
}

QTEST_MAIN(TestMeasurements)
#include "test_measurements.moc"

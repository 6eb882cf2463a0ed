// Stations in the main window: creating them from the menu and the toolbar,
// editing, deleting, and picking one in the list.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/entry/ConexoesEstacao.h"
#include "ui/entry/EntradaComum.h"
#include "ui/entry/TControleEstacao.h"
#include "ui/entry/TDigitarCodigoEstacao.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/entry/TMedicoesEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Espera.h"
#include "ui/shell/TInicial.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {
// counts the stations the data module's station query returns; slots compare it before and after
// an action to prove that exactly one or no station was posted
int contarEstacoes() { return static_cast<int>(app().dm.qu_estacao1().size()); }

// null means the station has no row in the list, which is how the slots check that a deleted
// station is gone
QTreeWidgetItem* linhaDoCodigo(int64_t codigo) { return test::itemEstacao(codigo); }

// scrolls first so that visualItemRect gives an on-screen rectangle, then clicks the viewport at
// its centre so the list's own mouse handling runs and estacaoClicada is emitted as for a user
void clicar(QTreeWidgetItem* it) {
    auto lst = TSelecionarEstacao::instance()->lstEstacao;
    lst->scrollToItem(it);
    QTest::mouseClick(lst->viewport(), Qt::LeftButton, {}, lst->visualItemRect(it).center());
}
} // namespace

// QtTest runs these slots in declaration order and they share one database: stations 200 and 300,
// and the measurements added to station 50, are made by earlier slots and expected by later ones
class TestStations : public QObject {
    Q_OBJECT
    test::TempDir dir;
    TInicial* w = nullptr;
    // holds the database id of station 100, not its code; later slots select, edit and finally
    // delete that station through it
    int64_t idRio1 = 0, idEst100 = 0;

private slots:
    void initTestCase();
    void menuRefusesAnExistingCodeBeforeTheStationDialog();
    void toolbarChecksCodeAndRefusesADuplicateWhenPosting();
    void editShowsTheStoredRiverAndKeepsItUntouched();
    void deleteAskedNoChangesNothingYesRemovesEverythingMeasured();
    void pickingAStationPositionsItAndTheSameRowDoesNotReload();
    void stationBankShowsCountsAndOpensTheMeasurementList();
    void pickerConfirmsOnlyASelectedStation();
};

// the configuration file and data directory are pointed at the temporary directory before the main
// window is fetched and shown
void TestStations::initTestCase() {
    app().configFile = QString::fromStdString((dir / "analyst.INI").string());
    std::filesystem::create_directories(dir / "dados");
    app().dataOverride = QString::fromStdString((dir / "dados").string());
    test::guardaModais(20000);
    w = TInicial::instance();
    w->show();
    // setup waits up to 10 s for the main window to finish initialising before seeding data
    QVERIFY(test::esperar([&] { return w->initialised; }, 10000));
    auto& dm = app().dm;
    // seeds rivers 56 and 12, station 100 on river 56 and station 50 on river 12; the single Ponto
    // belongs to station 100, so the deletion slot counts one Ponto row for it
    dm.insertRio(db::Rio{56, "Rio Doce"});
    dm.insertRio(db::Rio{12, "Rio Abaeté"});
    idEst100 = dm.insertEstacao(db::Estacao{0, 56.0, 100, {}, "Cachoeira"});
    dm.insertEstacao(db::Estacao{0, 12.0, 50, {}, "Ponte"});
    dm.insertPonto(db::Ponto{static_cast<double>(idEst100), 0, 300, 0, {}});
    // reloads the picker list so that the seeded stations have rows
    TSelecionarEstacao::instance()->reabrir();
    QVERIFY(w->BitBtn1->isEnabled() && w->BitBtn2->isEnabled());
    QVERIFY(w->Estao1->isEnabled() && w->Mediesdeestao1->isEnabled());
    // the edit button must exist but start hidden
    QVERIFY(botaoEditarEstacao(w) && botaoEditarEstacao(w)->isHidden());
}

// the menu path asks for the code alone first; an existing code is refused with the dialog left
// open and its field reset to "0", and a free code then opens the station dialog carrying that
// code
void TestStations::menuRefusesAnExistingCodeBeforeTheStationDialog() {
    test::Mensagem msg;
    QString codigoDepois, titulo;
    bool ficouAberto = false, estacaoAbriu = false, codigoEditavel = false;
    test::quandoDialogo<TDigitarCodigoEstacao>([&](TDigitarCodigoEstacao* d) {
        titulo = d->windowTitle();
        d->edCodigo->setText("100");
        // the answer is armed before the click, because the refusal message box appears during the
        // click
        test::responderMensagem(&msg, QMessageBox::Ok);
        d->bo_Ok->click();
        ficouAberto = d->isVisible();
        codigoDepois = d->edCodigo->text();
        // a free code goes on to the station dialog with the code set
        test::quandoDialogo<TDigitarEstacao>([&](TDigitarEstacao* e) {
            estacaoAbriu = true;
            codigoEditavel = !e->EditEstacao->isReadOnly();
            // the station dialog receives the 200 typed in the code dialog
            QCOMPARE(e->EditEstacao->text(), QString("200"));
            e->cboRio->setCurrentIndex(e->cboRio->findText("Rio Doce"));
            e->EditDescricao->setText("Nova do menu");
            e->bo_Ok->click();
        });
        // the station dialog's handler is registered before this click, which is what opens it
        d->edCodigo->setText("200");
        d->bo_Ok->click();
    });
    // the row count is taken before the trigger so the list can be shown to grow by exactly one
    int linhasAntes = TSelecionarEstacao::instance()->lstEstacao->topLevelItemCount();
    w->Estao1->trigger();
    QCOMPARE(titulo, QString("Nova estação"));
    QVERIFY(msg.vista);
    QCOMPARE(msg.text, QString("Já existe estação com este código!!"));
    QCOMPARE(msg.caption, QString("Erro"));
    QVERIFY(ficouAberto);
    QCOMPARE(codigoDepois, QString("0"));
    QVERIFY(estacaoAbriu);
    QVERIFY(codigoEditavel);
    auto nova = app().dm.estacaoPorCodigo(200);
    QVERIFY(nova);
    QCOMPARE(nova->Descricao, std::string("Nova do menu"));
    QCOMPARE(nova->Rio, std::optional<double>(56));
    // the new station is listed at once
    QCOMPARE(TSelecionarEstacao::instance()->lstEstacao->topLevelItemCount(), linhasAntes + 1);
    QVERIFY(linhaDoCodigo(200));

    // cancelling the code dialog creates nothing
    int antes = contarEstacoes();
    // the code dialog is one reused instance; after a cancel its field must be back to "0" for the
    // next opening
    test::quandoDialogo<TDigitarCodigoEstacao>([](TDigitarCodigoEstacao* d) {
        d->edCodigo->setText("999");
        d->bo_Cancela->click();
    });
    w->Estao1->trigger();
    QCOMPARE(contarEstacoes(), antes);
    QCOMPARE(TDigitarCodigoEstacao::instance()->edCodigo->text(), QString("0"));
}

// the toolbar path opens the station dialog directly with an editable code; OK refuses a code of
// 0, a non-integer and a duplicate in turn, keeping the dialog and its typed fields, and only the
// fourth click posts
void TestStations::toolbarChecksCodeAndRefusesADuplicateWhenPosting() {
    int antes = contarEstacoes();
    test::Mensagem semCodigo, duplicado, codigoRuim;
    bool abertoAposDuplicado = false;
    test::quandoDialogo<TDigitarEstacao>([&](TDigitarEstacao* d) {
        QVERIFY(!d->EditEstacao->isReadOnly());
        // no river by default, then the rivers ordered by name
        QCOMPARE(d->cboRio->currentIndex(), 0);
        QCOMPARE(d->cboRio->itemText(0), QString("sem rio definido"));
        QCOMPARE(d->cboRio->itemText(1), QString("Rio Abaeté"));
        d->EditDescricao->setText("Barra");
        // index 0 is "sem rio definido", 1 is "Rio Abaeté" and 2 is "Rio Doce", so this picks
        // river 56
        d->cboRio->setCurrentIndex(2);
        test::responderMensagem(&semCodigo, QMessageBox::Ok);
        d->bo_Ok->click(); // the code was never typed and is 0
        d->EditEstacao->setText("12a");
        test::responderMensagem(&codigoRuim, QMessageBox::Ok);
        d->bo_Ok->click();
        d->EditEstacao->setText("100");
        test::responderMensagem(&duplicado, QMessageBox::Ok);
        d->bo_Ok->click();
        abertoAposDuplicado = d->isVisible();
        // what was typed stays: correcting the code posts it
        d->EditEstacao->setText("300");
        d->bo_Ok->click();
    });
    w->BitBtn1->click();
    QCOMPARE(semCodigo.text, QString("Deve ser escolhido algum código para a estação!"));
    QCOMPARE(semCodigo.caption, QString("Erro!"));
    QCOMPARE(codigoRuim.text,
             QString("O código da estação \"12a\" não é válido: digite um número inteiro."));
    QCOMPARE(duplicado.text, QString("Já existe estação com este código!"));
    QCOMPARE(duplicado.caption, QString("Erro!"));
    QVERIFY(abertoAposDuplicado);
    // three refused clicks and one accepted click add exactly one station
    QCOMPARE(contarEstacoes(), antes + 1);
    auto e = app().dm.estacaoPorCodigo(300);
    QVERIFY(e);
    QCOMPARE(e->Descricao, std::string("Barra"));
    QCOMPARE(e->Rio, std::optional<double>(56)); // "Rio Doce", second by name
    // the refused duplicate left the existing station 100 unchanged
    QCOMPARE(app().dm.estacaoPorCodigo(100)->Descricao, std::string("Cachoeira"));
    // the toolbar path refreshes the list (the menu's station 200 shows up too)
    QVERIFY(linhaDoCodigo(300));
    QVERIFY(linhaDoCodigo(200));

    // cancelling posts nothing
    test::quandoDialogo<TDigitarEstacao>([](TDigitarEstacao* d) {
        d->EditEstacao->setText("301");
        // index 0 means no river; the cancel must post nothing even with a code typed
        d->cboRio->setCurrentIndex(0);
        d->bo_Cancela->click();
    });
    w->BitBtn1->click();
    QVERIFY(!app().dm.estacaoPorCodigo(301));
}

void TestStations::editShowsTheStoredRiverAndKeepsItUntouched() {
    auto lista = TSelecionarEstacao::instance();
    lista->reabrir();
    // the edit button acts on the selected station, so station 100 must be found and selected
    // first
    QVERIFY(lista->selecionar(idEst100));
    bool somenteLeitura = false;
    QString rioMostrado;
    test::quandoDialogo<TDigitarEstacao>([&](TDigitarEstacao* d) {
        somenteLeitura = d->EditEstacao->isReadOnly();
        rioMostrado = d->cboRio->currentText();
        d->EditDescricao->setText("Cachoeira Grande");
        d->bo_Ok->click(); // no river touched: the stored one counts
    });
    botaoEditarEstacao(w)->click();
    QVERIFY(!somenteLeitura); // the main window's edit may correct the code too
    // the combo opens on the river already stored for the station
    QCOMPARE(rioMostrado, QString("Rio Doce"));
    QCOMPARE(app().dm.estacaoPorId(idEst100)->Rio, std::optional<double>(56));
    auto e = app().dm.estacaoPorId(idEst100);
    QCOMPARE(e->Descricao, std::string("Cachoeira Grande"));
    QCOMPARE(e->Codigo, int64_t(100));
    // column 1 of the list holds the description, refreshed after the edit
    QCOMPARE(linhaDoCodigo(100)->text(1), QString("Cachoeira Grande"));
}

// station 100 gets two measurements and a Medida_obr row; answering No keeps everything, and
// answering Yes removes the station with its Medida and Ponto rows but leaves Medida_obr
void TestStations::deleteAskedNoChangesNothingYesRemovesEverythingMeasured() {
    auto& dm = app().dm;
    double est = static_cast<double>(idEst100);
    db::Medida m;
    m.Estacao = est;
    m.Numero = 1;
    m.Cota = 100;
    m.Vazao = 5;
    dm.insertMedida(m);
    m.Numero = 2;
    // m is reused, so the second row differs only in its number and this flag
    m.Ponto_obrigatorio = 1; // a forced point goes too
    dm.insertMedida(m);
    dm.insertMedidaObr(db::MedidaObr{1, est, 100, 5, 2, ""});
    // the table name comes only from the fixed literals below; the station id is bound as a
    // parameter
    auto contar = [&](const char* tabela) {
        auto st = dm.db().prepare(std::string("SELECT count(*) FROM ") + tabela +
                                  " WHERE Estacao = ?");
        st.bind(1, static_cast<int64_t>(idEst100));
        st.step();
        return st.getInt(0);
    };
    auto lista = TSelecionarEstacao::instance();
    lista->reabrir();
    lista->FormShow();
    QVERIFY(lista->selecionar(idEst100));
    // the narrowed column shows whether the list is rebuilt after the question, even when the
    // answer is No
    lista->lstEstacao->setColumnWidth(1, 10);

    test::Mensagem pergunta;
    test::responderMensagem(&pergunta, QMessageBox::No);
    w->BitBtn2->click();
    QCOMPARE(pergunta.text, QString("Confirma deleção de estação ?"));
    QCOMPARE(pergunta.caption, QString("Deleção"));
    QVERIFY(dm.estacaoPorId(idEst100));
    QCOMPARE(contar("Medida"), 2);
    QCOMPARE(contar("Ponto"), 1);
    QCOMPARE(lista->lstEstacao->columnWidth(1), 154); // the columns are set again anyway

    QVERIFY(lista->selecionar(idEst100));
    // answers Yes without recording the message
    test::responderMensagem(nullptr, QMessageBox::Yes);
    w->BitBtn2->click();
    QVERIFY(!dm.estacaoPorId(idEst100));
    QCOMPARE(contar("Medida"), 0);
    QCOMPARE(contar("Ponto"), 0);
    QCOMPARE(contar("Medida_obr"), 1); // the mandatory-point list stays
    QVERIFY(!linhaDoCodigo(100));

    // with no row selected nothing is asked
    lista->lstEstacao->clearSelection();
    int antes = contarEstacoes();
    // captured by value as a shared pointer, so the handler never refers to this slot's locals
    auto perguntou = std::make_shared<bool>(false);
    test::quandoModal([perguntou](QWidget* m) {
        *perguntou = true;
        if (auto d = qobject_cast<QDialog*>(m)) d->reject();
    }, 300);
    w->BitBtn2->click();
    // waits longer than the handler's 300 ms window, so a late question would still have set the
    // flag
    QTest::qWait(400);
    QVERIFY(!*perguntou);
    QCOMPARE(contarEstacoes(), antes);
}

// station 700 has no river and one Ponto; 700 and 50 each get two measurements, so clicking either
// opens its analysis
void TestStations::pickingAStationPositionsItAndTheSameRowDoesNotReload() {
    auto& dm = app().dm;
    auto lista = TSelecionarEstacao::instance();
    int64_t comSecao = dm.insertEstacao(db::Estacao{0, {}, 700, {}, "Sem rio"});
    dm.insertPonto(db::Ponto{static_cast<double>(comSecao), 1, 2, 0, {}});
    // both stations clicked below have measurements, so their analysis opens
    db::Medida m;
    m.Cota = 100;
    m.Vazao = 10;
    for (int64_t id : {comSecao, dm.estacaoPorCodigo(50)->IdEstacao})
        for (int n = 1; n <= 2; ++n) {
            m.Estacao = double(id);
            m.Numero = n;
            // m is reused across the loop; n = 1 gives Cota 100 and Vazao 10, n = 2 gives 200 and
            // 20
            m.Cota = 100 * n;
            m.Vazao = 10 * n;
            dm.insertMedida(m);
        }
    lista->reabrir();
    // a station without a river says so in the list
    auto it700 = linhaDoCodigo(700);
    QVERIFY(it700);
    QCOMPARE(it700->text(2), QString("sem rio definido"));
    // the cross-section picture differs from the plain one
    auto it50 = linhaDoCodigo(50);
    // 700 has a Ponto while 50 and 300 have none, so 50 and 300 must share one icon that differs
    // from 700's
    QVERIFY(it700->icon(0).pixmap(16).toImage() != it50->icon(0).pixmap(16).toImage());
    QVERIFY(it50->icon(0).pixmap(16).toImage() == linhaDoCodigo(300)->icon(0).pixmap(16).toImage());

    // each emission carries the station id and whether the station was reloaded
    QSignalSpy spy(lista, &TSelecionarEstacao::estacaoClicada);
    clicar(it700);
    clicar(linhaDoCodigo(700));
    clicar(linhaDoCodigo(50));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy[0][0].toLongLong(), comSecao);
    QCOMPARE(spy[0][1].toBool(), true);
    QCOMPARE(spy[1][1].toBool(), false); // same row again: no reload
    QCOMPARE(spy[2][1].toBool(), true);
    // the last click leaves station 50 positioned
    QCOMPARE(estacaoPosicionada(), dm.estacaoPorCodigo(50)->IdEstacao);
    // the wait window must not be left on screen after the loads
    QVERIFY(!TfrmAguarde::instance()->isVisible());
}

// three more measurements (numbers 11 to 13) join the two added to station 50 by the previous
// slot, so its #Med column must read 5
void TestStations::stationBankShowsCountsAndOpensTheMeasurementList() {
    auto& dm = app().dm;
    auto e50 = dm.estacaoPorCodigo(50);
    db::Medida m;
    m.Estacao = double(e50->IdEstacao);
    m.Cota = 10;
    m.Vazao = 1;
    for (int n = 11; n <= 13; ++n) {
        m.Numero = n;
        dm.insertMedida(m);
    }
    QStringList cabecalho;
    QList<int> larguras;
    QString med50, tituloLista;
    bool atalhos = true, secao = false, selecionou = false;
    test::quandoDialogo<TControleEstacao>([&](TControleEstacao* b) {
        auto lst = b->lista->lstEstacao;
        for (int c = 0; c < lst->columnCount(); ++c) {
            cabecalho << lst->headerItem()->text(c);
            // hidden columns are recorded as width 0, which is how #P and the second Código appear
            // in the expected widths
            larguras << (lst->isColumnHidden(c) ? 0 : lst->columnWidth(c));
        }
        atalhos = b->DBNavigationButton6->isEnabled() || b->DBNavigationButton2->isEnabled();
        secao = b->DBNavigationButton->isEnabled();
        selecionou = b->lista->selecionar(e50->IdEstacao);
        for (int i = 0; i < lst->topLevelItemCount(); ++i)
            if (lst->topLevelItem(i)->text(0) == "50") med50 = lst->topLevelItem(i)->text(3);
        test::quandoDialogo<TMedicoesEstacao>([&](TMedicoesEstacao* l) {
            tituloLista = l->windowTitle();
            l->reject();
        });
        // opens the measurement list for the selected station; its title joins code, description
        // and river
        b->DBNavigationButton1->click();
        b->reject();
    });
    // the handler closes the dialog with reject, so exec returns once the checks are done
    TControleEstacao::instance()->exec();
    QCOMPARE(cabecalho, QStringList({"Código", "Descrição", "Rio", "#Med", "#P", "Código", "Perfil"}));
    QCOMPARE(larguras, QList<int>({80, 154, 146, 40, 0, 0, 28}));
    QVERIFY(!atalhos); // the analysis windows are not connected in this program
    QVERIFY(secao);    // the cross-section window is
    QVERIFY(selecionou);
    QCOMPARE(med50, QString("5"));
    QCOMPARE(tituloLista, QString("50  Ponte (Rio Abaeté)"));
    QCOMPARE(estacaoPosicionada(), e50->IdEstacao);
}

// escolher returns true only after OK with a row selected; OK with no selection leaves the picker
// open, and a reject returns false while the last chosen id is kept
void TestStations::pickerConfirmsOnlyASelectedStation() {
    auto lista = TSelecionarEstacao::instance();
    int64_t id300 = app().dm.estacaoPorCodigo(300)->IdEstacao;
    bool abertoSemSelecao = false;
    QString titulo, rotulo;
    test::quandoDialogo<TSelecionarEstacao>([&](TSelecionarEstacao* p) {
        titulo = p->windowTitle();
        // the label text is recorded only when it is visible, so an empty value means it was
        // hidden
        rotulo = p->lblEscolha->isVisible() ? p->lblEscolha->text() : QString();
        p->lstEstacao->clearSelection();
        p->bo_Ok->click(); // nothing selected: nothing happens
        abertoSemSelecao = p->isVisible();
        p->selecionar(id300);
        p->bo_Ok->click();
    });
    QVERIFY(lista->escolher(w));
    QCOMPARE(titulo, QString("Seleção de estação"));
    QCOMPARE(rotulo, QString("Escolha a estação:"));
    QVERIFY(abertoSemSelecao);
    QCOMPARE(lista->idSelecionado(), std::optional<int64_t>(id300));

    test::quandoDialogo<TSelecionarEstacao>([](TSelecionarEstacao* p) { p->reject(); });
    QVERIFY(!lista->escolher(w));
    QCOMPARE(lista->idSelecionado(), std::optional<int64_t>(id300)); // unchanged
}

QTEST_MAIN(TestStations)
#include "test_stations.moc"

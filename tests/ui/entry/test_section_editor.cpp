// The cross-section windows on a small database: the editor on the analysis
// screen's page with its merged menu, the point dialog's insert loop and its
// refusals, points kept in distance order, editing that moves a point to a
// corrected distance, deletion, clearing that touches
// only the current station, the read-only profile window opened from the
// criteria dialog, and the editor shown modally from the station bank.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/entry/EntradaComum.h"
#include "ui/entry/TControleEstacao.h"
#include "ui/entry/TDigitarSecao.h"
#include "ui/entry/TMostrarSecao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

constexpr int64_t kCodigoV = 57000001;     // V-shaped section
constexpr int64_t kCodigoOutra = 57000002; // two points, never cleared
constexpr int64_t kCodigoVazia = 57000003; // no section at first

// A number typed as the machine writes it.
QString num(const char* pointText) {
    // Same conversion as in the measurement tests: '.' becomes the separator returned by
    // separadorDecimal().
    return QString(pointText).replace('.', QChar(separadorDecimal()));
}

// Collects only the visible top-level menu titles, so menus hidden when the analysis page switches
// do not appear in the comparison.
QStringList textosMenu(QMenuBar* b) {
    QStringList out;
    for (QAction* a : b->actions())
        if (a->isVisible()) out << a->text();
    return out;
}

// Reduces points to (distance, cota) pairs so whole lists compare in one QCOMPARE, order included.
// This checks that points are kept sorted by distance.
std::vector<std::pair<double, double>> xy(const std::vector<db::Ponto>& v) {
    std::vector<std::pair<double, double>> out;
    for (const auto& p : v) out.emplace_back(p.X, p.Y);
    return out;
}

// Returns the index in pontos() of the point with exactly this distance, or -1 if none has it. The
// grid rows are taken to follow the same order. Exact comparison is enough for values typed as
// whole or short decimals, such as 20 or 10.
int linhaDoX(TDigitarSecao* e, double x) {
    for (size_t i = 0; i < e->pontos().size(); ++i)
        if (e->pontos()[i].X == x) return static_cast<int>(i);
    return -1;
}

} // namespace

class TestSectionEditor : public QObject {
    Q_OBJECT
    test::TempDir dir;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;
    TDigitarSecao* editor = nullptr;
    int64_t idV = 0, idOutra = 0, idVazia = 0;

    // Every station goes on river 5, created in initTestCase. The four measurements are numbered 1
    // to 4, with cota 50, 90, 130, 170 and flow 2, 7, 12, 17.
    int64_t novaEstacao(int64_t codigo, const char* nome) {
        db::Estacao e;
        e.Codigo = codigo;
        e.Descricao = nome;
        e.Rio = 5;
        int64_t id = app().dm.insertEstacao(e);
        // measurements, so that the analysis screen opens the station
        for (int i = 0; i < 4; ++i) {
            db::Medida m;
            m.Estacao = static_cast<double>(id);
            m.Numero = i + 1;
            m.Cota = 50 + 40 * i;
            m.Vazao = 2 + 5 * i;
            app().dm.insertMedida(m);
        }
        return id;
    }
    void ponto(int64_t est, double x, double y) {
        app().dm.insertPonto(db::Ponto{static_cast<double>(est), x, y, 0, {}});
    }
    // A click on the station in the main window's list, then the section page.
    void abrirSecao(int64_t codigo) {
        // Page index 1 is the cross-section tab. The editor is a single instance reparented onto
        // it, so its visibility shows the page really hosts it. QVERIFY here returns only from
        // this helper: the failure is recorded and the calling test goes on.
        if (QTreeWidgetItem* it = test::itemEstacao(codigo)) test::clicarItemEstacao(it);
        QVERIFY(tela->analiseAberta());
        tela->pagTelaMedicao->setCurrentIndex(1);
        QVERIFY(editor->isVisible());
    }

private slots:
    void initTestCase();
    void pageHostsTheEditorAndMergesItsMenu();
    void emptyStationAndStationWithOnePoint();
    void insertLoopStoresPointsOneAfterAnother();
    void editCorrectsTheDistanceAndThePointMovesInTheList();
    void deleteAsksFirstAndLeavesAVanishedPointAlone();
    void clearTouchesOnlyTheCurrentStation();
    void criteriaDialogShowsTheProfileWindow();
    void stationBankShowsTheEditorModally();
};

void TestSectionEditor::initTestCase() {
    app().configFile = QString::fromStdString((dir / "analyst.INI").string());
    app().dataOverride = QString::fromStdString(dir.path().string());
    // The modal guard is given 120000 ms here, longer than the measurement tests use.
    test::guardaModais(120000);
    w = TInicial::instance();
    w->show();
    QVERIFY(test::esperar([&] { return w->initialised; }, 10000));
    // River id 5 matches the river that novaEstacao sets on every station, so the caption and
    // lists can show "RIO CLARO".
    app().dm.insertRio(db::Rio{5, "RIO CLARO"});
    idV = novaEstacao(kCodigoV, "PONTE NOVA");
    ponto(idV, 0, 200);
    ponto(idV, 10, 0);
    ponto(idV, 20, 200);
    idOutra = novaEstacao(kCodigoOutra, "OUTRA");
    ponto(idOutra, 1, 500);
    ponto(idOutra, 2, 400);
    idVazia = novaEstacao(kCodigoVazia, "SEM SECAO");
    // Reloaded after all three stations are inserted; the station-bank test later waits for
    // exactly three rows.
    TSelecionarEstacao::instance()->reabrir();
    tela = TTelaMedicao::instance();
    editor = TDigitarSecao::instance();
}

void TestSectionEditor::pageHostsTheEditorAndMergesItsMenu() {
    abrirSecao(kCodigoV);
    QCOMPARE(editor->parentWidget(), tela->tabSecaoTransversal);
    // Embedded on the page, the editor hides its own menu bar and its commands appear in the main
    // menu. Its reject does not close it there.
    QVERIFY(!editor->barraMenu->isVisible());
    editor->reject(); // Escape on the page leaves the editor in place
    QVERIFY(editor->isVisible());
    QCOMPARE(textosMenu(w->menuBar()), QStringList({"&Arquivo", "Seção transversal"}));
    QStringList itens;
    for (QAction* a : editor->mnuSecao->actions()) itens << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(itens, QStringList({"&Inserir ponto", "&Alterar ponto", "&Deletar ponto", "-",
                                 "&Limpar seção transversal"}));

    // the table in the query's order, two decimals
    QCOMPARE(editor->DBGrid1->rowCount(), 3);
    QCOMPARE(editor->DBGrid1->horizontalHeaderItem(0)->text(), QString("Distância"));
    QCOMPARE(editor->DBGrid1->horizontalHeaderItem(1)->text(), QString("Cota"));
    // Row 2 is distance 20. Both columns show two decimals.
    QCOMPARE(editor->DBGrid1->item(2, 0)->text(), fmtNumber(20, 2));
    QCOMPARE(editor->DBGrid1->item(2, 1)->text(), fmtNumber(200, 2));

    // one red polyline from the first point on; scales fitted, grid at a fifth
    const auto& m = editor->DesenhoSecao->model();
    QCOMPARE(m.size(), size_t(3));
    QCOMPARE(int(m.items()[0].kind), int(views::ItemKind::MoveTo));
    for (const auto& it : m.items()) QCOMPARE(it.color, views::cores::Vermelho);
    QCOMPARE(m.scaleX().rangeLow(), 0.0);
    QCOMPARE(m.scaleX().rangeHigh(), 20.0);
    QCOMPARE(m.scaleY().rangeLow(), 0.0);
    QCOMPARE(m.scaleY().rangeHigh(), 200.0);
    QCOMPARE(m.scaleX().gridDistance(), 4.0);
    QCOMPARE(m.scaleY().gridDistance(), 40.0);

    // the geometry at the stage under the mouse: V section, water at 1 m
    emit editor->DesenhoSecao->mouseMoveInChart(7, 100);
    QString g = editor->lblGeometria->text();
    QVERIFY2(g.startsWith("Cota " + fmtNumber(100, 2) + " cm: área " + fmtNumber(5, 2) +
                          " m², largura " + fmtNumber(10, 2) + " m, perímetro " +
                          fmtNumber(10.2, 2) + " m, raio hidráulico " + fmtNumber(0.49, 3) + " m"),
             qPrintable(g));
    QVERIFY2(g.contains("Margem mais baixa: " + fmtNumber(200, 2) + " cm"), qPrintable(g));
    // A cota of -5 lies below the bed at 0, so no water is in the section.
    emit editor->DesenhoSecao->mouseMoveInChart(7, -5);
    QVERIFY(editor->lblGeometria->text().contains("seção seca"));

    // Back on the analysis page, the section menu leaves the bar and the analysis menus return.
    tela->pagTelaMedicao->setCurrentIndex(0);
    QCOMPARE(textosMenu(w->menuBar()),
             QStringList({"&Arquivo", "&Curva Tarvo", "&Extrapolação", "&Opções"}));
}

void TestSectionEditor::emptyStationAndStationWithOnePoint() {
    abrirSecao(kCodigoVazia);
    // The caption is the code and name separated by two spaces.
    QCOMPARE(editor->windowTitle(), QString("57000003  SEM SECAO"));
    QCOMPARE(editor->DBGrid1->rowCount(), 0);
    QVERIFY(editor->DesenhoSecao->model().empty());
    QVERIFY(editor->Inserirponto1->isEnabled());
    QVERIFY(!editor->omAlterarPonto->isEnabled());
    QVERIFY(!editor->omDeletarPonto->isEnabled());

    // one point is listed but not drawn
    ponto(idVazia, 3, 300);
    editor->FormShow();
    QCOMPARE(editor->DBGrid1->rowCount(), 1);
    QVERIFY(editor->DesenhoSecao->model().empty());
    QVERIFY(editor->omAlterarPonto->isEnabled());
    QVERIFY(editor->omDeletarPonto->isEnabled());
    // All points of the empty station are removed again so the next test starts from an empty
    // section.
    app().dm.qu_DeletePonto(idVazia);
    editor->FormShow();
    QCOMPARE(editor->DBGrid1->rowCount(), 0);
}

void TestSectionEditor::insertLoopStoresPointsOneAfterAnother() {
    abrirSecao(kCodigoVazia);
    QVERIFY(tela->analise().PontosSecao.empty());
    struct Visto {
        QString titulo;
        bool xHabilitado = false;
        int linhasDuranteLoop = -1;
        bool camposLimpos = false;
        test::Mensagem invalido, acima, vazio;
        bool abertoAposErros = false;
    } v;
    bool voltou = false;
    test::quandoDialogo<TDigitarPontoSecao>([&](TDigitarPontoSecao* d) {
        v.titulo = d->windowTitle();
        v.xHabilitado = d->EditX->isEnabled();
        // out of distance order on purpose: listed and drawn by distance
        const char* pontos[][2] = {{"0", "250"}, {"20", "240.5"}, {"10", "30"}};
        for (auto& p : pontos) {
            d->EditX->setText(num(p[0]));
            d->EditCota->setText(num(p[1]));
            d->bo_Ok->click();
        }
        // The grid already has three rows while the dialog is still open, and the dialog's fields
        // are cleared after each OK.
        v.linhasDuranteLoop = editor->DBGrid1->rowCount();
        v.camposLimpos = d->EditX->text().isEmpty() && d->EditCota->text().isEmpty();
        // refusals: nothing is posted and the dialog stays
        d->EditX->setText("abc");
        d->EditCota->setText("1");
        // Each refusal is answered through a box registered just before OK. None posts a point,
        // and the dialog stays open.
        test::responderMensagem(&v.invalido, QMessageBox::Ok);
        d->bo_OkClick();
        d->EditX->setText("5");
        d->EditCota->setText("123456789");
        test::responderMensagem(&v.acima, QMessageBox::Ok);
        d->bo_OkClick();
        d->EditCota->clear();
        test::responderMensagem(&v.vazio, QMessageBox::Ok);
        d->bo_OkClick();
        v.abertoAposErros = d->isVisible();
        // a row typed but not confirmed is discarded on closing
        d->EditX->setText("7");
        d->EditCota->setText("8");
        d->reject();
        voltou = true;
    });
    editor->Inserirponto1->trigger();
    QVERIFY(voltou);
    QCOMPARE(v.titulo, QString("Ponto de Seção"));
    QVERIFY(v.xHabilitado);
    QCOMPARE(v.linhasDuranteLoop, 3);
    QVERIFY(v.camposLimpos);
    QCOMPARE(v.invalido.text, QString("O valor \"abc\" do campo \"Margem\" não é um número válido."));
    QCOMPARE(v.acima.text, QString("Valor acima do máximo"));
    QCOMPARE(v.vazio.text, QString("Preencha o campo \"Cota\"."));
    QVERIFY(v.abertoAposErros);

    auto salvos = app().dm.qu_ponto1(idVazia);
    QCOMPARE(xy(salvos), (std::vector<std::pair<double, double>>{{0, 250}, {10, 30}, {20, 240.5}}));
    QCOMPARE(editor->DBGrid1->rowCount(), 3);
    QCOMPARE(editor->DBGrid1->item(1, 0)->text(), fmtNumber(10, 2));
    // joined in distance order
    const auto& itens = editor->DesenhoSecao->model().items();
    QCOMPARE(itens.size(), size_t(3));
    QCOMPARE(itens[1].x, 10.0);
    QCOMPARE(itens[2].x, 20.0);
    // the analysis of the station sees the new section at once
    QCOMPARE(tela->analise().PontosSecao.size(), size_t(3));
    QVERIFY(editor->omAlterarPonto->isEnabled());
}

void TestSectionEditor::editCorrectsTheDistanceAndThePointMovesInTheList() {
    abrirSecao(kCodigoVazia);
    int r = linhaDoX(editor, 20);
    QVERIFY(r >= 0);
    editor->DBGrid1->selectRow(r);
    int64_t id = editor->pontoAtual()->IdPonto;
    QString x, cota;
    bool xHabilitado = false;
    test::quandoDialogo<TDigitarPontoSecao>([&](TDigitarPontoSecao* d) {
        x = d->EditX->text();
        cota = d->EditCota->text();
        xHabilitado = d->EditX->isEnabled();
        // Distance stays editable when a point is edited, unlike a measurement's number. The point
        // at 20 becomes 5.5, which places it before 10.
        d->EditX->setText(num("5.5")); // typed 20 by mistake: it belongs before 10
        d->EditCota->setText(num("245.75"));
        d->bo_Ok->click();
    });
    // The double click opens the editor for this row. Its handler is registered just above, before
    // the click.
    emit editor->DBGrid1->cellDoubleClicked(r, 0);
    QCOMPARE(x, num("20.00"));
    QCOMPARE(cota, num("240.50"));
    QVERIFY(xHabilitado);
    auto salvos = app().dm.qu_ponto1(idVazia);
    QCOMPARE(xy(salvos), (std::vector<std::pair<double, double>>{{0, 250}, {5.5, 245.75}, {10, 30}}));
    // the same point stays current on its new row
    QCOMPARE(editor->pontoAtual()->IdPonto, id);
    QCOMPARE(editor->DBGrid1->currentRow(), 1);
    QCOMPARE(editor->DBGrid1->item(1, 1)->text(), fmtNumber(245.75, 2));
    QCOMPARE(tela->analise().PontosSecao[1].X, 5.5);
}

void TestSectionEditor::deleteAsksFirstAndLeavesAVanishedPointAlone() {
    abrirSecao(kCodigoVazia);
    // Row of distance 10. Answering No leaves all three points.
    editor->DBGrid1->selectRow(linhaDoX(editor, 10));
    test::Mensagem pergunta;
    test::responderMensagem(&pergunta, QMessageBox::No);
    editor->omDeletarPonto->trigger();
    QCOMPARE(pergunta.caption, QString("Deleção"));
    QCOMPARE(pergunta.text, QString("Confirma deleção de ponto de seção?"));
    QCOMPARE(app().dm.qu_ponto1(idVazia).size(), size_t(3));

    test::responderMensagem(nullptr, QMessageBox::Yes);
    editor->omDeletarPonto->trigger();
    QCOMPARE(xy(app().dm.qu_ponto1(idVazia)),
             (std::vector<std::pair<double, double>>{{0, 250}, {5.5, 245.75}}));
    QCOMPARE(editor->DBGrid1->rowCount(), 2);
    QCOMPARE(tela->analise().PontosSecao.size(), size_t(2));

    // the point went away behind the window's back: nothing else is removed
    editor->DBGrid1->selectRow(0);
    app().dm.deletePonto(editor->pontoAtual()->IdPonto);
    test::responderMensagem(nullptr, QMessageBox::Yes);
    editor->omDeletarPonto->trigger();
    QCOMPARE(xy(app().dm.qu_ponto1(idVazia)),
             (std::vector<std::pair<double, double>>{{5.5, 245.75}}));
    QCOMPARE(editor->DBGrid1->rowCount(), 1);
}

void TestSectionEditor::clearTouchesOnlyTheCurrentStation() {
    abrirSecao(kCodigoV);
    test::Mensagem pergunta;
    test::responderMensagem(&pergunta, QMessageBox::No);
    editor->Limparseotransversal1->trigger();
    QCOMPARE(pergunta.caption, QString("Atenção"));
    QCOMPARE(pergunta.text, QString("Confirma remoção de pontos de seção transversal"));
    // Answering No keeps the V's three points.
    QCOMPARE(app().dm.qu_ponto1(idV).size(), size_t(3));

    test::responderMensagem(nullptr, QMessageBox::Yes);
    editor->Limparseotransversal1->trigger();
    QVERIFY(app().dm.qu_ponto1(idV).empty());
    // Clearing removes only the V's points. The other station's two points and the remaining point
    // of the empty station stay.
    QCOMPARE(xy(app().dm.qu_ponto1(idOutra)),
             (std::vector<std::pair<double, double>>{{1, 500}, {2, 400}}));
    QCOMPARE(app().dm.qu_ponto1(idVazia).size(), size_t(1));
    QVERIFY(editor->DesenhoSecao->model().empty());
    QCOMPARE(editor->DBGrid1->rowCount(), 0);
    QVERIFY(!editor->omAlterarPonto->isEnabled());
    QVERIFY(!editor->omDeletarPonto->isEnabled());
    QVERIFY(tela->analise().PontosSecao.empty());

    // put the V back for the next tests
    ponto(idV, 0, 200);
    ponto(idV, 10, 0);
    ponto(idV, 20, 200);
}

void TestSectionEditor::criteriaDialogShowsTheProfileWindow() {
    {
        // before it is first shown: no caption, the initial view
        TMostrarSecao nova;
        // The block's end destroys this local window, so it never interferes with the instance
        // used below.
        QCOMPARE(nova.windowTitle(), QString());
        const auto& m = nova.DesenhoSecao->model();
        QCOMPARE(m.scaleX().rangeLow(), -6.75);
        QCOMPARE(m.scaleY().rangeHigh(), 3.25);
        QCOMPARE(m.gridColor(), views::cores::Prata);
    }
    abrirSecao(kCodigoOutra); // 1 m wide: widened to the minimum range of 10
    // Back to the analysis page, where the criteria command is triggered.
    tela->pagTelaMedicao->setCurrentIndex(0);
    struct Visto {
        bool visivel = false, tabela = true, menu = true;
        QString titulo;
        double faixaX = 0;
        size_t itens = 0;
        bool usavel = false;
    } v;
    bool aberto = false;
    test::quandoDialogo<TfrmParmsCurva>([&](TfrmParmsCurva* d) {
        aberto = true;
        QAction* mostrar = nullptr;
        // Searches every menu bar inside the dialog for the command. If none is found, mostrar
        // stays null and the visibility check below fails.
        for (auto b : d->findChildren<QMenuBar*>())
            for (QAction* a : b->actions())
                if (a->text() == QString("Mostrar seção")) mostrar = a;
        if (mostrar) mostrar->trigger();
        auto s = TMostrarSecao::instance();
        v.visivel = s->isVisible();
        v.tabela = s->DBGrid1->isVisible();
        v.menu = s->barraMenu->isVisible();
        v.titulo = s->windowTitle();
        const auto& m = s->DesenhoSecao->model();
        v.faixaX = m.scaleX().rangeHigh() - m.scaleX().rangeLow();
        v.itens = m.size();
        // it belongs to the modal dialog, so it takes input while the dialog is open
        v.usavel = s->parentWidget() == d && s->isWindow();
        d->reject();
    });
    tela->Seleodeparmetros1->trigger();
    QVERIFY(aberto);
    QVERIFY(v.visivel);
    QVERIFY(!v.tabela);
    QVERIFY(!v.menu);
    QCOMPARE(v.titulo, QString("57000002  OUTRA"));
    QVERIFY(v.faixaX >= 10);
    QCOMPARE(v.itens, size_t(2));
    QVERIFY(v.usavel);

    // shown on its own, it closes when the analysis ends
    TMostrarSecao::instance()->mostrar(idV);
    QVERIFY(TMostrarSecao::instance()->isVisible());
    QCOMPARE(TMostrarSecao::instance()->DesenhoSecao->model().size(), size_t(3));
    tela->EncerrarAnalise();
    QVERIFY(!TMostrarSecao::instance()->isVisible());
}

void TestSectionEditor::stationBankShowsTheEditorModally() {
    auto banco = TControleEstacao::instance();
    banco->show();
    // Waits until the bank's list shows all three stations inserted in initTestCase.
    QVERIFY(test::esperar([&] { return banco->lista->lstEstacao->topLevelItemCount() == 3; }));
    QVERIFY(banco->DBNavigationButton->isEnabled());
    QVERIFY(banco->lista->selecionar(idOutra));
    struct Visto {
        QString titulo;
        bool menu = false;
        int linhas = -1;
    } v;
    // Opened from the bank, the editor is modal with its own menu bar visible. OK followed by
    // reject inside the point dialog stores one point, (3, 450), after the other station's two.
    test::quandoDialogo<TDigitarSecao>([&](TDigitarSecao* e) {
        v.titulo = e->windowTitle();
        v.menu = e->barraMenu->isVisible();
        v.linhas = e->DBGrid1->rowCount();
        // a point typed here
        test::quandoDialogo<TDigitarPontoSecao>([&](TDigitarPontoSecao* d) {
            d->EditX->setText("3");
            d->EditCota->setText("450");
            d->bo_Ok->click();
            d->reject();
        });
        e->Inserirponto1->trigger();
        v.linhas = e->DBGrid1->rowCount();
        e->reject();
    });
    banco->DBNavigationButton->click();
    QCOMPARE(v.titulo, QString("57000002  OUTRA"));
    QVERIFY(v.menu);
    QCOMPARE(v.linhas, 3);
    QCOMPARE(xy(app().dm.qu_ponto1(idOutra)),
             (std::vector<std::pair<double, double>>{{1, 500}, {2, 400}, {3, 450}}));
    // Closes the bank so no window from this test stays open.
    banco->reject();
}

QTEST_MAIN(TestSectionEditor)
#include "test_section_editor.moc"

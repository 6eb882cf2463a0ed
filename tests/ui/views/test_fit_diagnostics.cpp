// The fit diagnostics on the analysis screen: the refine-h0 tick of the
// criteria dialog, the rows the power law leaves out (hollow, "indefinido"),
// the uncertainty bands toggle, the warnings of the deviation band and of the
// station summary, and the "Resíduos" page.
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>
#include <map>

#include "fitting/analise.h"
#include "fitting/diagnostico.h"
#include "modal.h"
#include "telas.h"
#include "testsupport.h"
#include "ui/curves/TfrmDadosEstacao.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/TInicial.h"
#include "ui/views/Grafico.h"
#include "ui/views/TResiduos.h"
#include "ui/views/TTelaMedicao.h"
#include "views/diagnosticos.h"

using namespace tarvo;
using namespace tarvo::ui;

namespace {

constexpr int64_t kCodigo = 57000001;      // power law with a zero discharge
constexpr int64_t kCodigoLimite = 57000002;  // its h0 search ends on its bound
constexpr double kCotaNula = 215;          // stage of the zero-discharge row
constexpr uint32_t kCor1 = 0x0000FF, kCor2 = 0xC00000;

QStringList textos(QListWidget* l) {
    QStringList v;
    for (int i = 0; i < l->count(); ++i) v << l->item(i)->text();
    return v;
}

} // namespace

class TestFitDiagnostics : public QObject {
    Q_OBJECT
    test::TempDir dir;
    TInicial* w = nullptr;
    TTelaMedicao* tela = nullptr;
    int64_t idEstacao = 0, idLimite = 0;

    void abrir(int64_t codigo) {
        QTreeWidgetItem* it = test::itemEstacao(codigo);
        QVERIFY(it);
        test::clicarItemEstacao(it);
        QVERIFY(tela->analiseAberta());
        tela->abrirEstacao(tela->analise().IdEstacao());  // a fresh analysis each time
    }

    // Fits the next segment with the dialog's defaults, stage bounds when
    // given and the refine tick as asked.
    void ajustar(bool refinar, std::optional<double> de = {}, std::optional<double> ate = {}) {
        tela->executarCriterios = [=](TfrmParmsCurva& d) {
            for (auto [v, href] : {std::pair{de, "cota_inicio"}, std::pair{ate, "cota_fim"}}) {
                if (!v) continue;
                d.pedirNumero = [v](const QString&, int, double) { return v; };
                d.trvCurvaParamClick(test::noComHref(d.trvCurva, href), href);
            }
            d.chkRefinarH0->setChecked(refinar);
            d.bo_OkClick();
            return d.Aceito;
        };
        tela->Seleodeparmetros1Click();
    }

    std::optional<size_t> posicaoDaCota(double cota) {
        const auto& m = tela->analise().Medidas;
        for (size_t i = 0; i < m.size(); ++i)
            if (m[i].Cota == cota) return i;
        return std::nullopt;
    }

private slots:
    void initTestCase();
    void refineTickReachesTheFit();
    void zeroDischargeRowIsHollowAndUndefined();
    void bandsToggleAddsFillsUnderTheMarksAndRemovesThem();
    void residualsPageShowsOneSeriesPerSegmentAndVerdicts();
    void searchEndingOnItsBoundWarnsWithoutStopping();
};

void TestFitDiagnostics::initTestCase() {
    test::abrirDados(dir);
    idEstacao = test::novaEstacao(kCodigo, "PASSO FUNDO");
    for (const auto& m : test::medidasPotencia(idEstacao)) app().dm.insertMedida(m);
    db::Medida nula;
    nula.Estacao = static_cast<double>(idEstacao);
    nula.Numero = 15;
    nula.Cota = kCotaNula;
    nula.Vazao = 0;
    nula.Data = Date{2001, 10, 15};
    app().dm.insertMedida(nula);

    // Q = 5 (h/100 + 0.5)^1.8: the best datum lies below the initial h0 of
    // 0, so the search ends on its lowest candidate
    idLimite = test::novaEstacao(kCodigoLimite, "BARRA SECA");
    for (int i = 0; i < 12; ++i) {
        db::Medida m;
        m.Estacao = static_cast<double>(idLimite);
        m.Numero = i + 1;
        m.Cota = 20 + 25 * i;
        m.Vazao = std::round(5 * std::pow(m.Cota / 100 + 0.5, 1.8) * 100) / 100;
        m.Data = Date{2003, 1 + i, 10};
        app().dm.insertMedida(m);
    }
    app().dm.insertCurvaDefault({1, kCor1, 1, 0});
    app().dm.insertCurvaDefault({2, kCor2, 1, 0});

    w = TInicial::instance();
    tela = TTelaMedicao::instance();
    TSelecionarEstacao::instance()->reabrir();
    test::guardaModais(60000);
}

void TestFitDiagnostics::refineTickReachesTheFit() {
    abrir(kCodigo);
    // the tick is offered for a power law, not for a polynomial
    TfrmParmsCurva dlg;
    dlg.FormShow();
    QVERIFY(dlg.chkRefinarH0->isEnabled());
    QVERIFY(!dlg.chkRefinarH0->isChecked());
    dlg.pedirNumero = [](const QString&, int, double) { return std::optional<double>(2); };
    dlg.trvCurvaParamChanged(test::noComHref(dlg.trvCurva, "algoritmo"), "algoritmo", "Polinomial");
    QVERIFY(!dlg.chkRefinarH0->isEnabled());

    for (bool refinar : {false, true}) {
        abrir(kCodigo);
        ajustar(refinar);
        QCOMPARE(tela->analise().NumTrechos(), 1);
        const auto& t = tela->analise().Trecho(1);
        QCOMPARE(t.RefinarH0, refinar);
        QCOMPARE(t.Busca.Refinado, refinar);
        const double grade = t.Busca.H0Grade;
        // the grid winner is a whole centimetre; a refined h0 lies off the grid, within a centimetre of it
        QCOMPARE(std::round(grade * 100), grade * 100);
        if (refinar) {
            QVERIFY2(std::fabs(t.H0 - grade) > 1e-5, qPrintable(QString::number(t.H0, 'g', 10)));
            QVERIFY(std::fabs(t.H0 - grade) < 0.01);
        } else {
            QCOMPARE(t.H0, grade);
        }
    }
}

void TestFitDiagnostics::zeroDischargeRowIsHollowAndUndefined() {
    abrir(kCodigo);
    ajustar(false);
    const auto& t = tela->analise().Trecho(1);
    const auto fora = fitting::LinhasForaDoAjuste(t);
    QCOMPARE(fora.size(), size_t(1));
    QCOMPARE(t.Pontos[fora[0]].Cota, kCotaNula);

    // drawn as a hollow circle in the segment's colour; the others are crosses
    int ocos = 0, cruzes = 0;
    for (const auto& it : tela->grafico->model().items()) {
        if (it.kind != views::ItemKind::Mark || it.color != kCor1) continue;
        if (it.mark == views::MarkOpenCircle) {
            ++ocos;
            QCOMPARE(it.y, kCotaNula);
            QCOMPARE(it.x, 0.0);
        } else if (it.mark == views::MarkCross) {
            ++cruzes;
        }
    }
    QCOMPARE(ocos, 1);
    QCOMPARE(cruzes, 14);

    // its deviation reads "indefinido"; another row's is a number
    auto pos = posicaoDaCota(kCotaNula);
    QVERIFY(pos);
    tela->irParaMedida(*pos);
    QCOMPARE(tela->lstDesvios->topLevelItemCount(), 1);
    QCOMPARE(tela->lstDesvios->topLevelItem(0)->text(3), QString("indefinido"));
    tela->irParaMedida(*posicaoDaCota(80));
    QVERIFY(tela->lstDesvios->topLevelItem(0)->text(3).endsWith("%"));

    // and the deviation band says it was left out
    QVERIFY(tela->lstAvisos->isVisibleTo(tela));
    bool dito = false;
    for (const auto& s : textos(tela->lstAvisos)) dito |= s.contains("vazão nula fora do ajuste");
    QVERIFY2(dito, qPrintable(textos(tela->lstAvisos).join("\n")));
}

void TestFitDiagnostics::bandsToggleAddsFillsUnderTheMarksAndRemovesThem() {
    abrir(kCodigo);
    QVERIFY(!tela->om_FaixasIncerteza->isChecked());
    ajustar(false);
    auto& m = tela->grafico->model();
    QCOMPARE(m.fillCount(), size_t(0));
    const size_t itensSem = m.size();
    tela->resize(1000, 700);
    tela->show();
    QTest::qWait(50);
    const QImage semFaixas = tela->grafico->image();

    tela->sbtFaixas->click();  // the button runs the menu item
    QVERIFY(tela->om_FaixasIncerteza->isChecked());
    QCOMPARE(m.fillCount(), size_t(2));  // prediction and confidence of the one segment
    QCOMPARE(m.size(), itensSem + 2);
    // the fills come before every mark and line, in the segment's colour
    for (size_t i = 0; i < m.size(); ++i) {
        const auto& it = m.items()[i];
        if (i < 2) {
            QCOMPARE(it.kind, views::ItemKind::Fill);
            QCOMPARE(it.color, kCor1);
        } else {
            QVERIFY(it.kind != views::ItemKind::Fill);
        }
    }
    QVERIFY(m.hasMarker());
    QTest::qWait(50);
    const QImage comFaixas = tela->grafico->image();
    QVERIFY(comFaixas != semFaixas);

    // a second segment gets its own bands while the toggle is on
    ajustar(false, 260);
    QCOMPARE(tela->analise().NumTrechos(), 2);
    QCOMPARE(m.fillCount(), size_t(4));
    QCOMPARE(m.items()[2].color, kCor2);
    QCOMPARE(m.items()[4].kind == views::ItemKind::Fill, false);

    // off again: the fills go, nothing else does
    const size_t itensCom = m.size();
    tela->om_FaixasIncerteza->trigger();
    QVERIFY(!tela->sbtFaixas->isChecked());
    QCOMPARE(m.fillCount(), size_t(0));
    QCOMPARE(m.size(), itensCom - 4);
    tela->hide();
}

void TestFitDiagnostics::residualsPageShowsOneSeriesPerSegmentAndVerdicts() {
    abrir(kCodigo);
    ajustar(false, std::nullopt, 260);
    ajustar(false, 260);
    const auto& a = tela->analise();
    QCOMPARE(a.NumTrechos(), 2);

    // built the first time the page shows
    QVERIFY(!tela->residuos());
    tela->pagTelaMedicao->setCurrentWidget(tela->tabResiduos);
    auto r = tela->residuos();
    QVERIFY(r);

    // one series per segment, in its colour, one mark per row with a deviation
    for (auto* g : {r->rcDesvioCota, r->rcDesvioData}) {
        std::map<uint32_t, int> porCor;
        for (const auto& it : g->model().items())
            if (it.kind == views::ItemKind::Mark) ++porCor[it.color];
        QCOMPARE(porCor.size(), size_t(2));
        for (int k = 1; k <= 2; ++k) {
            int comDesvio = 0;
            for (const auto& x : fitting::ResiduosTrecho(a.Trecho(k))) comDesvio += x.Desvio.has_value();
            QCOMPARE(porCor[a.Trecho(k).Cor], comDesvio);
        }
    }
    // the zero-discharge row (segment 1) has no mark
    for (const auto& it : r->rcDesvioCota->model().items())
        if (it.kind == views::ItemKind::Mark) QVERIFY(it.x != kCotaNula);

    // the verdicts, one row per segment
    QCOMPARE(r->lstTestes->topLevelItemCount(), 2);
    for (int k = 1; k <= 2; ++k) {
        auto it = r->lstTestes->topLevelItem(k - 1);
        QCOMPARE(it->text(0), QString::number(k));
        const auto d = a.Diagnostico(k);
        const QString sinais = it->text(1), seq = it->text(2);
        QVERIFY2(sinais.endsWith(": sem tendência") || sinais.endsWith(": tendência"), qPrintable(sinais));
        QVERIFY(sinais.endsWith(QString::fromStdString(": " + views::veredito(d.Sinais.P))));
        QVERIFY2(seq.contains("sequência"), qPrintable(seq));
        QCOMPARE(seq.endsWith("tendência"), d.Sequencias.P.has_value());
    }

    // shown again after a restart: it follows the analysis
    tela->abrirEstacao(idEstacao);
    QCOMPARE(tela->pagTelaMedicao->currentIndex(), 0);
    tela->pagTelaMedicao->setCurrentWidget(tela->tabResiduos);
    QCOMPARE(tela->residuos(), r);
    QCOMPARE(r->lstTestes->topLevelItemCount(), 1);
    QCOMPARE(r->lstTestes->topLevelItem(0)->text(0), QString("Sem curvas tracadas"));
    int marcas = 0;
    for (const auto& it : r->rcDesvioCota->model().items()) marcas += it.kind == views::ItemKind::Mark;
    QCOMPARE(marcas, 0);
    tela->pagTelaMedicao->setCurrentIndex(0);
}

void TestFitDiagnostics::searchEndingOnItsBoundWarnsWithoutStopping() {
    abrir(kCodigoLimite);
    QVERIFY(tela->lstAvisos->isHidden());
    test::Mensagem caixa;
    test::responderMensagem(&caixa, QMessageBox::Ok);
    ajustar(false);
    QTest::qWait(100);
    QVERIFY2(!caixa.vista, qPrintable(caixa.text));  // said, never asked
    QCOMPARE(tela->analise().NumTrechos(), 1);
    QVERIFY(tela->analise().Trecho(1).Busca.NoLimite);

    // in the deviation band
    QVERIFY(!tela->lstAvisos->isHidden());
    const QStringList linhas = textos(tela->lstAvisos);
    QVERIFY2(linhas.contains(QString::fromStdString(
                 "Trecho 1: " + fitting::TextosAvisos(tela->analise().Avisos(1)).front())),
             qPrintable(linhas.join("\n")));
    QVERIFY(linhas.front().startsWith("Trecho 1: Atenção: a busca de h0 terminou no limite"));
    // and on the segment's line of the current measurement's deviations
    QVERIFY(tela->lstDesvios->topLevelItem(0)->toolTip(3).contains("a busca de h0 terminou no limite"));

    // and in the station summary, under the segment's parameters
    auto resumo = TfrmDadosEstacao::instance();
    QVERIFY(resumo);
    resumo->lstCurvas->setCurrentRow(0);
    auto g = resumo->grdDiagnosticoPot;
    QStringList rotulos, valores;
    for (int i = 0; i < g->rowCount(); ++i) {
        rotulos << g->item(i, 0)->text();
        valores << g->item(i, 1)->text();
    }
    for (const char* r : {"Pontos no ajuste", "Desvio-padrão de ln Q", "Intervalo de 95% de h0 (m)",
                          "Teste dos sinais", "Teste dos sinais a 5%", "Teste das sequências a 5%",
                          "Medições dentro de ±5%", "Medições dentro de ±10%", "Aviso"})
        QVERIFY2(rotulos.contains(QString::fromUtf8(r)), r);
    QCOMPARE(valores[rotulos.indexOf("Pontos no ajuste")], QString("12"));
    const QString veredito = valores[rotulos.indexOf("Teste dos sinais a 5%")];
    QVERIFY2(veredito == "sem tendência" || veredito == "tendência", qPrintable(veredito));
    QVERIFY(valores[rotulos.indexOf("Aviso")].startsWith("a busca de h0 terminou no limite"));
}

QTEST_MAIN(TestFitDiagnostics)
#include "test_fit_diagnostics.moc"

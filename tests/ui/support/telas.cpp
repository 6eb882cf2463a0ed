/*
 * Helpers drive the application's windows the way a user would and build small data sets for
 * window tests. The station helpers work on the TSelecionarEstacao singleton's lstEstacao and emit
 * its itemClicked signal directly, so the connected slots run as on a real click. ajustarTrecho
 * installs a criteria callback on the analysis screen before firing its command. The data helpers
 * write through the data module held by app(), so abrirDados must run first.
 */
#include "telas.h"

#include <QTreeWidget>
#include <QtTest>
#include <cmath>
#include <functional>
#include <optional>

#include "db/demo.h"
#include "testsupport.h"
#include "ui/shell/AppContext.h"
#include "ui/entry/TSelecionarEstacao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/ParamTreeView.h"
#include "ui/shell/TInicial.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::test {

QTreeWidgetItem* noComHref(ui::ParamTreeView* t, const QString& href) {
    QTreeWidgetItem* achado = nullptr;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* n) {
        // achado is checked before the html, so only the first match in depth-first order is kept:
        // a parent comes before its children, and top-level items come in order. The walk still
        // visits the rest of the tree.
        if (!achado && ui::ParamTreeView::html(n).contains("href=\"" + href + "\"")) achado = n;
        for (int i = 0; i < n->childCount(); ++i) walk(n->child(i));
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i) walk(t->topLevelItem(i));
    return achado;
}

int contarPixels(const QImage& img, const QColor& c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor p = img.pixelColor(x, y);
            // Each channel must differ by less than 30. For c = (255,0,0), a pixel (230,20,10)
            // counts and (220,0,0) does not.
            if (std::abs(p.red() - c.red()) < 30 && std::abs(p.green() - c.green()) < 30 &&
                std::abs(p.blue() - c.blue()) < 30)
                ++n;
        }
    return n;
}

int linhasNaCor(const views::ChartModel& m, uint32_t cor) {
    int n = 0;
    for (const auto& it : m.items())
        if (it.kind == views::ItemKind::DrawTo && it.color == cor) ++n;
    return n;
}

QTreeWidgetItem* itemEstacao(int64_t codigo) {
    auto lst = ui::TSelecionarEstacao::instance()->lstEstacao;
    for (int i = 0; i < lst->topLevelItemCount(); ++i)
        if (lst->topLevelItem(i)->text(0) == QString::number(codigo)) return lst->topLevelItem(i);
    return nullptr;
}

void clicarItemEstacao(QTreeWidgetItem* item) {
    auto lst = ui::TSelecionarEstacao::instance()->lstEstacao;
    lst->setCurrentItem(item);
    item->setSelected(true);
    // Emitting the signal runs the connected slots at once, as a mouse click would, without the
    // list being on screen.
    emit lst->itemClicked(item, 0);
}

bool clicarEstacaoPorId(int64_t idEstacao) {
    auto lista = ui::TSelecionarEstacao::instance();
    if (!lista->selecionar(idEstacao)) return false;
    // selecionar has made the station's row current, so currentItem is that row.
    emit lista->lstEstacao->itemClicked(lista->lstEstacao->currentItem(), 0);
    return true;
}

void ajustarTrecho(ui::TTelaMedicao* tela, double de, double ate) {
    // The callback is set before the command runs, so the criteria dialog is answered by it. It
    // sets the lower bound, then the upper bound, by clicking their tree links, presses OK and
    // returns whether the dialog accepted.
    tela->executarCriterios = [de, ate](ui::TfrmParmsCurva& d) {
        d.pedirNumero = [de](const QString&, int, double) { return std::optional<double>(de); };
        d.trvCurvaParamClick(noComHref(d.trvCurva, "cota_inicio"), "cota_inicio");
        // pedirNumero is swapped between the two clicks because each click asks for one number.
        d.pedirNumero = [ate](const QString&, int, double) { return std::optional<double>(ate); };
        d.trvCurvaParamClick(noComHref(d.trvCurva, "cota_fim"), "cota_fim");
        d.bo_OkClick();
        return d.Aceito;
    };
    tela->Seleodeparmetros1Click();
}

ui::TInicial* janelaDasFiguras() {
    auto w = ui::TInicial::instance();
    w->resize(1400, 900);
    w->show();
    // The 300 ms wait lets the resize and painting settle before a picture is grabbed.
    QTest::qWait(300);
    return w;
}

QString pastaFiguras(const TempDir& saida) {
    return qEnvironmentVariableIsSet("TARVO_SCREENSHOT_DIR")
               ? qEnvironmentVariable("TARVO_SCREENSHOT_DIR")
               : QString::fromStdString(saida.path().string());
}

void abrirDados(const TempDir& dir) {
    ui::app().dm.open(dir.path());
    // dataOverride points the program at the same folder the data module has just opened.
    ui::app().dataOverride = QString::fromStdString(dir.path().string());
}

int64_t demoComDoisTrechos(const TempDir& dir) {
    abrirDados(dir);
    int64_t id = db::createDemoStation(ui::app().dm);
    db::CurvaDefault d1{1, 0x0000FF, 1, 0}, d2{2, 0xFF0000, 2, 2};
    ui::app().dm.insertCurvaDefault(d1);
    ui::app().dm.insertCurvaDefault(d2);
    return id;
}

int64_t novaEstacao(int64_t codigo, const std::string& descricao,
                    const std::optional<db::Rio>& rio) {
    db::Estacao e;
    e.Codigo = codigo;
    e.Descricao = descricao;
    if (rio) {
        // The river is stored before the station that refers to it through IdRio.
        ui::app().dm.insertRio(*rio);
        e.Rio = rio->IdRio;
    }
    return ui::app().dm.insertEstacao(e);
}

int64_t outraEstacaoComTresMedicoes() {
    const int64_t outra = novaEstacao(58110099, "OUTRA");
    db::Medida m;
    // The station id goes into a field of type double.
    m.Estacao = double(outra);
    for (int i = 1; i <= 3; ++i) {
        m.Numero = i;
        m.Cota = 100.0 * i;
        m.Vazao = 10.0 * i;
        ui::app().dm.insertMedida(m);
    }
    return outra;
}

std::vector<db::Medida> medidasPotencia(int64_t est) {
    std::vector<db::Medida> v;
    for (int i = 0; i < 14; ++i) {
        db::Medida m;
        m.Estacao = static_cast<double>(est);
        m.Numero = i + 1;
        // This gives stages 80, 110, 140 … 470 for i = 0 … 13.
        m.Cota = 80 + 30 * i;
        // The last factor wobbles by -3%, 0 and +3% for i % 3 = 0, 1 and 2. For i = 1, h = 110 and
        // Q = 20·0.8^1.6 ≈ 13.996, unchanged.
        double q = 20 * std::pow(m.Cota / 100 - 0.3, 1.6) * (1 + 0.03 * ((i % 3) - 1));
        // The flow is rounded to two decimals, so 13.996 becomes 14.00.
        m.Vazao = std::round(q * 100) / 100;
        m.Area = 10 + i;
        // Area is dereferenced because it is optional; it was just set to 10 + i.
        m.Velocidade = m.Vazao / *m.Area;
        // Months cycle through 1 … 9 (i % 9), so the tenth measurement goes back to January and
        // the month stays a single digit after the "0".
        m.Data = Date::fromIso("2001-0" + std::to_string(1 + i % 9) + "-15");
        v.push_back(m);
    }
    return v;
}

} // namespace tarvo::test

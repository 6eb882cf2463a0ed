/*
 * Edits the cross-section points of a station, with a chart of the profile, a table of points and
 * menu commands to insert, alter, delete or clear points. One class serves both as a modal window
 * (executarModal) and embedded in the analysis screen's section page (conectarSecao then
 * hospedar), and the estacao callback says which station applies. FormShow reloads pontos_, the
 * chart, the margin text, the table and the command states from the data module. Each command that
 * changes points reloads and emits pontosAlterados with the station id. TDigitarPontoSecao parses
 * and posts a single point and calls aoGravar after each post. conectarSecao also chains the
 * screen's criteria and end-of-analysis hooks.
 */
#include "ui/entry/TDigitarSecao.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "db/datamodule.h"
#include "entry/secao.h"
#include "extrapolation/geometria.h"
#include "ui/entry/EntradaComum.h"
#include "ui/entry/TMostrarSecao.h"
#include "ui/fitting/TfrmParmsCurva.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Entradas.h"
#include "ui/shell/Messages.h"
#include "ui/views/Grafico.h"
#include "ui/views/TTelaMedicao.h"

namespace tarvo::ui {

namespace {
// The column indexes of the points table; cCount is the number of columns and sizes the width
// table.
enum Col { cX, cY, cCount };
}

TDigitarSecao* TDigitarSecao::instance() {
    // The shared instance is the one embedded in the analysis screen. The QPointer recreates it if
    // it has been deleted.
    static QPointer<TDigitarSecao> w;
    if (!w) w = new TDigitarSecao;
    return w;
}

TDigitarSecao::TDigitarSecao(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarSecao");
    setWindowTitle(QStringLiteral("Dados de Seção"));
    // By default the station is the positioned one; executarModal and conectarSecao replace this
    // callback.
    estacao = [] { return estacaoPosicionada(); };

    auto lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    barraMenu = new QMenuBar(this);
    barraMenu->setObjectName("barraMenu");
    // The menu bar is installed as the layout's menu bar, so hospedar can hide it while the page
    // shows mnuSecao instead.
    lay->setMenuBar(barraMenu);
    mnuSecao = new QMenu(QStringLiteral("Seção transversal"), this);
    mnuSecao->setObjectName("mnuSecao");
    Inserirponto1 = mnuSecao->addAction(QStringLiteral("&Inserir ponto"));
    omAlterarPonto = mnuSecao->addAction(QStringLiteral("&Alterar ponto"));
    omDeletarPonto = mnuSecao->addAction(QStringLiteral("&Deletar ponto"));
    mnuSecao->addSeparator();
    Limparseotransversal1 = mnuSecao->addAction(QStringLiteral("&Limpar seção transversal"));
    barraMenu->addMenu(mnuSecao);

    auto corpo = new QHBoxLayout;
    corpo->setContentsMargins(4, 4, 4, 4);
    auto esquerda = new QVBoxLayout;
    DesenhoSecao = new Grafico(this);
    DesenhoSecao->setObjectName("DesenhoSecao");
    DesenhoSecao->setMinimumSize(240, 160);
    DesenhoSecao->setAxisCaptions(QStringLiteral("Distância (m)"), QStringLiteral("Cota (cm)"));
    DesenhoSecao->model().setGridStyle(views::GridStyle::Solid);
    DesenhoSecao->model().setGridColor(views::cores::Prata);
    DesenhoSecao->model().scaleX().setDecimals(views::TScale::AutoDecimals);
    DesenhoSecao->model().scaleY().setDecimals(views::TScale::AutoDecimals);
    esquerda->addWidget(DesenhoSecao, 1);
    lblGeometria = new QLabel(this);
    lblGeometria->setObjectName("lblGeometria");
    lblGeometria->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblGeometria->setWordWrap(true);
    // room for both lines from the start, so the chart does not jump on hover
    lblGeometria->setMinimumHeight(lblGeometria->fontMetrics().lineSpacing() * 2 + 4);
    lblGeometria->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    esquerda->addWidget(lblGeometria);
    corpo->addLayout(esquerda, 1);

    DBGrid1 = new QTableWidget(0, cCount, this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Distância"), QStringLiteral("Cota")});
    // The cells are never edited in place; every change goes through the point dialog.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->setColumnWidth(cX, 60);
    DBGrid1->setColumnWidth(cY, 48);
    corpo->addWidget(DBGrid1);
    lay->addLayout(corpo, 1);

    // ligar routes each menu action through comando to the member function given.
    auto ligar = [this](QAction* a, void (TDigitarSecao::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] { comando(this, [this, f] { (this->*f)(); }); });
    };
    ligar(Inserirponto1, &TDigitarSecao::Inserirponto1Click);
    ligar(omAlterarPonto, &TDigitarSecao::omAlterarPontoClick);
    ligar(omDeletarPonto, &TDigitarSecao::omDeletarPontoClick);
    ligar(Limparseotransversal1, &TDigitarSecao::Limparseotransversal1Click);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { comando(this, [this] { DBGrid1DblClick(); }); });
    // The chart's y under the mouse is a stage in cm, and it is passed on as the level for the
    // geometry line.
    connect(DesenhoSecao, &Grafico::mouseMoveInChart, this,
            [this](double, double y) { comando(this, [this, y] { mostrarGeometria(y); }); });
    // The commands start disabled until FormShow finds a station.
    atualizarComandos();
    resize(760, 480);
}

void TDigitarSecao::executarModal(QWidget* parent, int64_t idEstacao) {
    TDigitarSecao w(parent);
    // The temporary window is bound to the given station rather than the positioned one.
    w.estacao = [idEstacao]() -> std::optional<int64_t> { return idEstacao; };
    // what is typed here shows on the analysis screen's page too
    connect(&w, &TDigitarSecao::pontosAlterados, instance(), &TDigitarSecao::pontosAlterados);
    w.exec();
}

void TDigitarSecao::hospedar(QWidget* pagina) {
    barraMenu->hide();
    // Passing Qt::Widget makes the dialog a child widget, so isWindow turns false, which reject
    // depends on.
    setParent(pagina, Qt::Widget);
    if (pagina->layout()) pagina->layout()->addWidget(this);
    show();
}

void TDigitarSecao::reject() {
    // Embedded in a page, Escape does nothing instead of hiding the editor.
    if (isWindow()) QDialog::reject();
}

void TDigitarSecao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only shows made by the program reload the data.
    if (!e->spontaneous()) comando(this, [this] { FormShow(); });
}

void TDigitarSecao::FormShow() {
    auto& dm = app().dm;
    // Everything is cleared first, so a missing station or a closed data module leaves an empty
    // chart and table and disabled commands.
    idEstacao_.reset();
    pontos_.clear();
    margem_.clear();
    DesenhoSecao->model().clear();
    auto id = estacao ? estacao() : std::nullopt;
    std::optional<db::Estacao> e;
    if (id && dm.isOpen()) e = dm.estacaoPorId(*id);
    if (e) {
        idEstacao_ = e->IdEstacao;
        setWindowTitle(QString::number(e->Codigo) + "  " + qs(e->Descricao));
        pontos_ = dm.qu_ponto1(e->IdEstacao);
        entry::TracarPerfil(DesenhoSecao->model(), pontos_);
        textoMargem();
    }
    // margem_ is still empty here when there is no station or textoMargem found no margins.
    lblGeometria->setText(margem_);
    DesenhoSecao->replot();
    carregarTabela();
    atualizarComandos();
}

void TDigitarSecao::carregarTabela() {
    // The current point and row are captured before the rows are rebuilt, because the rebuild
    // replaces every item.
    auto atual = pontoAtual();
    int linhaAntiga = DBGrid1->currentRow();
    DBGrid1->setRowCount(static_cast<int>(pontos_.size()));
    auto celula = [&](int row, int col, double v) {
        auto it = new QTableWidgetItem(fmtNumber(v, 2));
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(row, col, it);
    };
    for (int r = 0; r < DBGrid1->rowCount(); ++r) {
        celula(r, cX, pontos_[static_cast<size_t>(r)].X);
        celula(r, cY, pontos_[static_cast<size_t>(r)].Y);
    }
    // the two columns keep at least their design widths and show whole numbers
    const int larguras[cCount] = {60, 48};
    int total = 0;
    for (int c = 0; c < cCount; ++c) {
        DBGrid1->resizeColumnToContents(c);
        DBGrid1->setColumnWidth(c, std::max(DBGrid1->columnWidth(c), larguras[c]));
        total += DBGrid1->columnWidth(c);
    }
    // The table is fixed at the sum of the column widths plus both frame edges plus 20 pixels.
    DBGrid1->setFixedWidth(total + DBGrid1->frameWidth() * 2 + 20);
    // stay on the same point, or on the same line when it is gone
    if (!(atual && selecionarPonto(atual->IdPonto)) && !pontos_.empty())
        DBGrid1->selectRow(std::clamp(linhaAntiga, 0, DBGrid1->rowCount() - 1));
}

void TDigitarSecao::atualizarComandos() {
    bool comPontos = !pontos_.empty();
    // Inserting and clearing need a station; altering and deleting also need at least one point.
    Inserirponto1->setEnabled(idEstacao_.has_value());
    omAlterarPonto->setEnabled(comPontos);
    omDeletarPonto->setEnabled(comPontos);
    Limparseotransversal1->setEnabled(idEstacao_.has_value());
}

void TDigitarSecao::textoMargem() {
    auto m = extrapolation::CalcularMargens(pontos_);
    // When CalcularMargens gives nothing or there are fewer than two points, margem_ stays as
    // FormShow cleared it.
    if (!m || pontos_.size() < 2) return;
    margem_ = QStringLiteral("Margem mais baixa: %1 cm (esquerda %2 cm, direita %3 cm)")
                  .arg(fmtNumber(m->Menor, 2), fmtNumber(m->Esquerda, 2), fmtNumber(m->Direita, 2));
}

void TDigitarSecao::mostrarGeometria(double cota) {
    if (pontos_.size() < 2) {
        lblGeometria->setText(margem_);
        return;
    }
    // The stage in cm is converted to metres for CARGEO; for example, 150 cm is passed as 1.5.
    auto g = extrapolation::CARGEO(pontos_, cota / 100.0);
    QString t = QStringLiteral("Cota %1 cm: ").arg(fmtNumber(cota, 2));
    // An area of zero or less at that stage is shown as a dry section.
    if (g.Area <= 0)
        t += QStringLiteral("seção seca");
    else
        t += QStringLiteral("área %1 m², largura %2 m, perímetro %3 m, raio hidráulico %4 m")
                 .arg(fmtNumber(g.Area, 2), fmtNumber(g.LarguraSuperior, 2),
                      fmtNumber(g.Perimetro, 2), fmtNumber(g.RaioHidraulico, 3));
    if (!margem_.isEmpty()) t += "\n" + margem_;
    lblGeometria->setText(t);
}

std::optional<db::Ponto> TDigitarSecao::pontoAtual() const {
    int r = DBGrid1->currentRow();
    // A row outside the loaded points, such as -1 when nothing is current, gives nothing.
    if (r < 0 || r >= static_cast<int>(pontos_.size())) return std::nullopt;
    return pontos_[static_cast<size_t>(r)];
}

bool TDigitarSecao::selecionarPonto(int64_t idPonto) {
    for (size_t i = 0; i < pontos_.size(); ++i)
        if (pontos_[i].IdPonto == idPonto) {
            DBGrid1->selectRow(static_cast<int>(i));
            return true;
        }
    return false;
}

// ---------------------------------------------------------------- commands

void TDigitarSecao::Inserirponto1Click() {
    if (!idEstacao_) return;
    // The station is copied, so the callback and the signal use the station the command started
    // with even after FormShow runs.
    const int64_t est = *idEstacao_;
    TDigitarPontoSecao d(this);
    d.modo = TDigitarPontoSecao::Modo::Inserir;
    d.idEstacao = est;
    // aoGravar runs after each post. It reloads and reselects the new point while the insert
    // dialog stays open for the next one.
    d.aoGravar = [this, est](int64_t id) {
        FormShow();
        selecionarPonto(id);
        emit pontosAlterados(est);
    };
    d.executar();
}

void TDigitarSecao::omAlterarPontoClick() {
    auto p = pontoAtual();
    if (!p || !idEstacao_) return;
    const int64_t est = *idEstacao_;
    TDigitarPontoSecao d(this);
    d.modo = TDigitarPontoSecao::Modo::Editar;
    d.idEstacao = est;
    d.idPonto = p->IdPonto;
    d.aoGravar = [this, est](int64_t id) {
        FormShow();
        selecionarPonto(id);
        emit pontosAlterados(est);
    };
    d.executar();
}

void TDigitarSecao::omDeletarPontoClick() {
    auto p = pontoAtual();
    if (!p || !idEstacao_) return;
    const int64_t est = *idEstacao_;
    if (!confirmar(this, QStringLiteral("Deleção"),
                   QStringLiteral("Confirma deleção de ponto de seção?")))
        return;
    auto& dm = app().dm;
    // The point is read again before deleting. If it is already gone, the list is only reloaded
    // and no signal is sent.
    if (entry::pontoPorId(dm, p->IdPonto)) {
        dm.deletePonto(p->IdPonto);
        FormShow();
        emit pontosAlterados(est);
    } else {
        FormShow(); // gone already: nothing to delete, the list catches up
    }
}

void TDigitarSecao::Limparseotransversal1Click() {
    if (!idEstacao_) return;
    const int64_t est = *idEstacao_;
    if (!confirmar(this, QStringLiteral("Atenção"),
                   QStringLiteral("Confirma remoção de pontos de seção transversal")))
        return;
    // one statement: only this station's points, all or none
    app().dm.qu_DeletePonto(est);
    DesenhoSecao->model().clear();
    FormShow();
    emit pontosAlterados(est);
}

// ---------------------------------------------------------------- point dialog

TDigitarPontoSecao::TDigitarPontoSecao(QWidget* parent) : QDialog(parent) {
    setObjectName("DigitarPontoSecao");
    setWindowTitle(QStringLiteral("Ponto de Seção"));
    auto lay = new QVBoxLayout(this);
    auto grade = new QGridLayout;
    EditX = new QLineEdit(this);
    EditX->setObjectName("EditX");
    EditCota = new QLineEdit(this);
    EditCota->setObjectName("EditCota");
    // linha is both the grid row and the field index given to nomeCampoPonto.
    int linha = 0;
    for (QLineEdit* e : {EditX, EditCota}) {
        e->setMaxLength(20);
        e->setAlignment(Qt::AlignRight);
        auto l = new QLabel(QString::fromUtf8(entry::nomeCampoPonto(linha)), this);
        l->setBuddy(e);
        grade->addWidget(l, linha, 0);
        grade->addWidget(e, linha, 1);
        ++linha;
    }
    lay->addLayout(grade);
    bo_Ok = botaoOk(this, lay, QStringLiteral("   &Ok"));
    connect(bo_Ok, &QPushButton::clicked, this, [this] { comando(this, [this] { bo_OkClick(); }); });
}

void TDigitarPontoSecao::iniciarInsercao() {
    registro_ = db::Ponto{};
    // The new point belongs to idEstacao, stored as a double in the record.
    registro_.Estacao = static_cast<double>(idEstacao);
    EditX->clear();
    EditCota->clear();
    EditX->setEnabled(true);
    EditX->setFocus();
}

bool TDigitarPontoSecao::executar() {
    gravados = 0;
    if (modo == Modo::Editar) {
        auto p = entry::pontoPorId(app().dm, idPonto);
        // When the point is no longer stored, false is returned and nothing is shown.
        if (!p) return false;
        registro_ = *p;
        auto t = entry::textosPonto(*p, separadorDecimal());
        EditX->setText(qs(t.textos[entry::cpX]));
        EditCota->setText(qs(t.textos[entry::cpCota]));
        EditX->setEnabled(true); // a wrong distance is corrected here, the point moves in the list
        EditCota->setFocus();
        EditCota->selectAll();
    } else {
        iniciarInsercao();
    }
    exec();
    // The result is true when at least one point was posted during this showing.
    return gravados > 0;
}

void TDigitarPontoSecao::bo_OkClick() {
    entry::PontoDigitado t;
    t.textos[entry::cpX] = ss(EditX->text());
    t.textos[entry::cpCota] = ss(EditCota->text());
    db::Ponto p = registro_;
    // lerPonto fills p from the texts; an error's campo picks which field gets the focus back.
    if (auto erro = entry::lerPonto(t, separadorDecimal(), p)) {
        mostrarErro(this, qs(erro->caption), qs(erro->mensagem));
        QLineEdit* e = erro->campo == entry::cpX ? EditX : EditCota;
        e->setFocus();
        e->selectAll();
        return; // nothing is posted
    }
    auto& dm = app().dm;
    if (modo == Modo::Inserir)
        p.IdPonto = dm.insertPonto(p);
    else
        dm.updatePonto(p);
    ++gravados;
    // The callback receives the id of the inserted or edited point.
    if (aoGravar) aoGravar(p.IdPonto);
    if (modo == Modo::Inserir) {
        iniciarInsercao(); // the next point at once, same station
    } else {
        registro_ = p;
        accept();
    }
}

// ---------------------------------------------------------------- analysis screen

void conectarSecao(TTelaMedicao* tela) {
    auto editor = TDigitarSecao::instance();
    // The editor follows the analysed station and has none while no analysis is open.
    editor->estacao = [tela]() -> std::optional<int64_t> {
        if (!tela->analiseAberta()) return std::nullopt;
        return tela->analise().IdEstacao();
    };
    editor->hospedar(tela->tabSecaoTransversal);
    // The section menu is shown as the menu of page 1 of the screen, in place of the hidden menu
    // bar.
    tela->definirMenusPagina(1, {editor->mnuSecao});

    // points typed while a station is analysed count at once for its
    // extrapolations (Stevens and Manning need a section)
    QObject::connect(editor, &TDigitarSecao::pontosAlterados, tela, [tela](int64_t est) {
        comando(tela, [tela, est] {
            // Changes to another station's points are ignored; only the analysed station is
            // reloaded.
            if (!tela->analiseAberta() || tela->analise().IdEstacao() != est) return;
            tela->analise().PontosSecao = app().dm.qu_ponto1(est);
            tela->atualizarComandos();
        });
    });

    // "Mostrar seção" of the criteria dialog: the profile of the analysed station
    auto executar = tela->executarCriterios;
    // The previous hook is kept and called after mostrarSecao is installed. The result is false
    // when there was no previous hook.
    tela->executarCriterios = [executar, tela](TfrmParmsCurva& d) {
        // The QPointer becomes null once the criteria dialog is destroyed, so the callback then
        // passes a null parent.
        QPointer<TfrmParmsCurva> dlg(&d);
        d.mostrarSecao = [dlg, tela] {
            if (tela->analiseAberta())
                TMostrarSecao::instance()->mostrar(tela->analise().IdEstacao(), dlg);
        };
        return executar ? executar(d) : false;
    };

    // the profile window closes with the analysis
    auto encerrar = tela->ganchos.aoEncerrarAnalise;
    // The previous end-of-analysis hook runs first, and the profile window is closed after it.
    tela->ganchos.aoEncerrarAnalise = [encerrar] {
        if (encerrar) encerrar();
        TMostrarSecao::fechar();
    };
}

} // namespace tarvo::ui

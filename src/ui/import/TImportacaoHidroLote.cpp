/*
 * Imports measurements or cross-section profiles from a HIDRO file as a batch. abrirLote opens the
 * file, lists its stations in TMostrarEstacoesHidroLote and keeps the ticked rows. Each ticked
 * station is then found or created locally. It either gets load options from TfrmConfigImport and
 * has its measurements imported, or has one profile chosen in TMostrarPerfisHidro and its
 * verticals imported. Every modal step runs through passosLote(), whose members can be replaced.
 * The dialogs report success only through a confirmado flag, which their Ok button sets and their
 * showEvent clears.
 */
#include "ui/import/TImportacaoHidroLote.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "common/error.h"
#include "import/hidro/importacao.h"
#include "ui/entry/TDigitarEstacao.h"
#include "ui/import/TRelatorioImportacao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Colunas.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {
// The "Ok" button of the batch dialogs: on the right, it sets the dialog's
// confirmed flag and closes it.
QPushButton* botaoConfirma(QDialog* d, QBoxLayout* l, const QString& texto, bool* confirmado,
                           bool padrao) {
    // Only this button sets the flag; closing the dialog by Escape or the title bar leaves it
    // false. When padrao is true, Enter presses this button.
    auto b = new QPushButton(texto, d);
    b->setObjectName("bo_Ok");
    b->setDefault(padrao);
    l->addWidget(b, 0, Qt::AlignRight);
    QObject::connect(b, &QPushButton::clicked, d, [d, confirmado] {
        *confirmado = true;
        d->accept();
    });
    return b;
}
} // namespace

namespace h = import::hidro;

// ---------------------------------------------------------------- windows

TMostrarEstacoesHidroLote::TMostrarEstacoesHidroLote(QWidget* parent) : QDialog(parent) {
    setObjectName("MostrarEstacoesHidroLote");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Escolha uma estação:"), this));
    lstEstacoes = new QTreeWidget(this);
    lstEstacoes->setObjectName("lstEstacoes");
    lstEstacoes->setColumnCount(4);
    lstEstacoes->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Nome da estação"),
                                  QStringLiteral("Rio"), QStringLiteral("Codigo do rio")});
    lstEstacoes->setRootIsDecorated(false);
    lstEstacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstEstacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(lstEstacoes);
    bo_Ok = botaoConfirma(this, l, QStringLiteral("   &Ok"), &confirmado, true);
    setFixedSize(460, 380);
}

void TMostrarEstacoesHidroLote::carregar(const std::vector<h::EstacaoHidro>& estacoes) {
    lstEstacoes->clear();
    for (const auto& e : estacoes) {
        // Rows follow the order of estacoes, which lets marcadas return indexes into that same
        // vector.
        auto it = new QTreeWidgetItem(lstEstacoes);
        it->setText(0, QString::number(e.codigo));
        it->setText(1, qs(e.nome));
        // A station without a defined river shows the fixed kSemRioDefinido text. The river code
        // cell stays empty when there is no code.
        it->setText(2, e.rioDefinido ? qs(e.NomeRio) : QString::fromUtf8(h::kSemRioDefinido));
        it->setText(3, e.RioCodigo ? QString::number(*e.RioCodigo) : QString());
        it->setCheckState(0, Qt::Unchecked);
    }
}

std::vector<size_t> TMostrarEstacoesHidroLote::marcadas() const {
    std::vector<size_t> r;
    for (int i = 0; i < lstEstacoes->topLevelItemCount(); ++i)
        if (lstEstacoes->topLevelItem(i)->checkState(0) == Qt::Checked) r.push_back(static_cast<size_t>(i));
    return r;
}

void TMostrarEstacoesHidroLote::marcar(size_t linha, bool sim) {
    // A row past the end has no item, and the call then does nothing.
    if (auto it = lstEstacoes->topLevelItem(static_cast<int>(linha)))
        it->setCheckState(0, sim ? Qt::Checked : Qt::Unchecked);
}

void TMostrarEstacoesHidroLote::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The flag is reset on each show, so an Ok from an earlier run does not count.
    confirmado = false;
    // A width of 0 hides the column, so the river code is loaded but not displayed.
    const int larguras[] = {72, 168, 161, 0};
    for (int c = 0; c < 4; ++c) {
        lstEstacoes->setColumnHidden(c, larguras[c] == 0);
        if (larguras[c]) lstEstacoes->setColumnWidth(c, larguras[c]);
    }
    ajustarColunas(lstEstacoes);
    // Centres the window on the available area of the screen it is on.
    if (auto s = screen()) move(s->availableGeometry().center() - rect().center());
}

TfrmConfigImport::TfrmConfigImport(QWidget* parent) : QDialog(parent) {
    setObjectName("frmConfigImport");
    setWindowTitle(QStringLiteral("Parâmetros para carga"));
    auto l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Estação"), this));
    lblEstacao = new QLabel(this);
    lblEstacao->setObjectName("lblEstacao");
    QFont f = lblEstacao->font();
    f.setBold(true);
    lblEstacao->setFont(f);
    l->addWidget(lblEstacao);
    auto caixa = [this](const char* nome, const char* texto, QLayout* onde) {
        auto c = new QCheckBox(QString::fromUtf8(texto), this);
        c->setObjectName(nome);
        onde->addWidget(c);
        return c;
    };
    auto situacao = new QGroupBox(QStringLiteral("Situação das medições"), this);
    auto ls = new QVBoxLayout(situacao);
    chkImportado = caixa("chkImportado", "Importados", ls);
    chkPermanente = caixa("chkPermanente", "Permanente", ls);
    chkNovo = caixa("chkNovo", "Novos", ls);
    chkRemovido = caixa("chkRemovido", "Removido", ls);
    // The user cannot tick "Removido", and showEvent unticks it, so opcoes reports it false unless
    // code sets it.
    chkRemovido->setEnabled(false);
    l->addWidget(situacao);
    auto consistencia = new QGroupBox(QStringLiteral("Consistência das medições"), this);
    auto lc = new QVBoxLayout(consistencia);
    chkBruto = caixa("chkBruto", "Dado bruto", lc);
    chkConsistido = caixa("chkConsistido", "Dado consistido", lc);
    l->addWidget(consistencia);
    bo_Ok = botaoConfirma(this, l, QStringLiteral("Ok"), &confirmado, false);
}

OpcoesCarga TfrmConfigImport::opcoes() const {
    OpcoesCarga o;
    o.importado = chkImportado->isChecked();
    o.permanente = chkPermanente->isChecked();
    o.novo = chkNovo->isChecked();
    o.removido = chkRemovido->isChecked();
    o.bruto = chkBruto->isChecked();
    o.consistido = chkConsistido->isChecked();
    return o;
}

void TfrmConfigImport::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Every box starts unticked on each show, so no choice carries over. With nothing ticked,
    // opcoes returns all flags false.
    for (QCheckBox* c : {chkImportado, chkPermanente, chkNovo, chkRemovido, chkBruto, chkConsistido})
        c->setChecked(false);
    confirmado = false;
}

TMostrarPerfisHidro::TMostrarPerfisHidro(QWidget* parent) : QDialog(parent) {
    setObjectName("MostrarPerfisHidro");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Escolha um perfil:"), this));
    grdPerfis = new QTableWidget(this);
    grdPerfis->setObjectName("grdPerfis");
    // Date, level and points tell apart the profiles that share a survey
    // number (the raw and the consisted copies of a survey).
    grdPerfis->setColumnCount(5);
    grdPerfis->setHorizontalHeaderLabels({QStringLiteral("Data"), QStringLiteral("Hora"),
                                          QStringLiteral("NumLevantamento"),
                                          QStringLiteral("Nível"), QStringLiteral("#pto")});
    grdPerfis->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdPerfis->setSelectionMode(QAbstractItemView::SingleSelection);
    grdPerfis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPerfis->verticalHeader()->hide();
    l->addWidget(grdPerfis);
    bo_Ok = botaoConfirma(this, l, QStringLiteral("   &Ok"), &confirmado, true);
    setFixedSize(460, 300);
}

void TMostrarPerfisHidro::carregar(const std::vector<h::PerfilHidro>& perfis) {
    // Rows beyond the new count are removed, and every remaining cell is overwritten below.
    grdPerfis->setRowCount(static_cast<int>(perfis.size()));
    for (size_t i = 0; i < perfis.size(); ++i) {
        const auto& p = perfis[i];
        int r = static_cast<int>(i);
        grdPerfis->setItem(r, 0, new QTableWidgetItem(fmtDate(p.Data)));
        QString hora;
        if (p.Hora) {
            // a time of day kept as a fraction of a day
            double fr = *p.Hora - std::floor(*p.Hora);
            int minutos = static_cast<int>(std::lround(fr * 24 * 60)) % (24 * 60);
            hora = QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QChar('0')).arg(minutos % 60, 2, 10, QChar('0'));
        }
        grdPerfis->setItem(r, 1, new QTableWidgetItem(hora));
        grdPerfis->setItem(r, 2, new QTableWidgetItem(p.NumLevantamento ? fmtNumber(*p.NumLevantamento, 0)
                                                                         : QString()));
        QString nivel;
        if (p.NivelConsistencia)
            nivel = QStringLiteral("%1 (%2)")
                        .arg(*p.NivelConsistencia)
                        .arg(qs(h::consistenciaPerfil(p)));
        grdPerfis->setItem(r, 3, new QTableWidgetItem(nivel));
        grdPerfis->setItem(r, 4, new QTableWidgetItem(QString::number(p.TotPontos)));
    }
    // The first profile is preselected, so pressing Ok without a click picks it.
    if (!perfis.empty()) grdPerfis->selectRow(0);
}

void TMostrarPerfisHidro::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    confirmado = false;
    const int larguras[] = {76, 56, 100, 100, 50};
    for (int c = 0; c < 5; ++c) grdPerfis->setColumnWidth(c, larguras[c]);
    ajustarColunas(grdPerfis);
}

// ---------------------------------------------------------------- the batch

namespace {

// Pre-fills a new station with the file's code, name and, when known, river code. It returns the
// saved id, or nothing when the user cancels.
std::optional<int64_t> pedirEstacaoLote(const h::EstacaoHidro& e) {
    auto dlg = TDigitarEstacao::instance();
    dlg->inserir(e.codigo);
    dlg->registro.Descricao = e.nome;
    if (e.RioCodigo) dlg->registro.Rio = static_cast<double>(*e.RioCodigo);
    dlg->setCodigoSomenteLeitura(false);
    dlg->setWindowTitle(QStringLiteral("Inserir nova estação"));
    // the modal box must not be covered by the wait cursor
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    bool ok = dlg->executar();
    QApplication::restoreOverrideCursor();
    if (!ok) return std::nullopt;
    return dlg->idGravado;
}

bool executarComCursor(QDialog& d, bool& confirmado) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    d.exec();
    QApplication::restoreOverrideCursor();
    // The result is the Ok flag, not the return of exec, so only the Ok button counts as a
    // confirmation.
    return confirmado;
}

// Finds the local station of a ticked row, creating it through the station
// dialog when absent; nothing when the user cancelled.
std::optional<int64_t> estacaoLocal(const h::EstacaoHidro& e) {
    // A station already in the database under this code is reused without asking. Only a missing
    // code opens the station dialog, and cancelling that dialog yields nothing.
    if (auto local = app().dm.estacaoPorCodigo(e.codigo)) return local->IdEstacao;
    return passosLote().novaEstacao(e);
}

// The file, its stations and the ticked rows; nothing when not confirmed.
struct Abertura {
    h::ArquivoHidro arquivo;
    std::vector<h::EstacaoHidro> estacoes;
    std::vector<size_t> marcadas;
};

std::optional<Abertura> abrirLote(QWidget* parent, const QString& caminho) {
    Abertura a{h::ArquivoHidro::abrir(ss(caminho)), {}, {}};
    a.estacoes = estacoesLote(a.arquivo);
    TMostrarEstacoesHidroLote picker(parent);
    picker.setWindowTitle(caminho);  // the file as it was chosen, like the browser of the full build
    picker.carregar(a.estacoes);
    // Nothing is imported unless the picker is confirmed. Confirming with no row ticked gives an
    // empty list, and the loops below then do nothing.
    if (!passosLote().escolherEstacoes(picker)) return std::nullopt;
    a.marcadas = picker.marcadas();
    return a;
}

void mensagem(QWidget* parent, const char* texto) {
    // As in pedirEstacaoLote, the arrow cursor is pushed over any wait cursor for the message and
    // popped after it.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    mostrarMensagem(parent, QString(), QString::fromUtf8(texto));
    QApplication::restoreOverrideCursor();
}

} // namespace

PassosLote& passosLote() {
    // Built once on first use and returned by reference, so a test can replace any step for the
    // rest of the run. The three dialog steps run modally under the arrow cursor and return the Ok
    // flag.
    static PassosLote p{
        [](TMostrarEstacoesHidroLote& d) { return executarComCursor(d, d.confirmado); },
        [](TfrmConfigImport& d) { return executarComCursor(d, d.confirmado); },
        [](TMostrarPerfisHidro& d) { return executarComCursor(d, d.confirmado); },
        pedirEstacaoLote,
    };
    return p;
}

void ImportaDadosMDBLote(QWidget* parent, const QString& arquivo,
                         const std::function<void(int)>& progresso) {
    auto a = abrirLote(parent, arquivo);
    if (!a) return;
    // Stations run in list order. Leaving the loop early keeps whatever earlier stations already
    // wrote.
    for (size_t linha : a->marcadas) {
        const auto& e = a->estacoes[linha];
        if (!estacaoLocal(e)) return;  // stations handled before stay imported
        TfrmConfigImport opcoes(parent);
        opcoes.lblEstacao->setText(QString::number(e.codigo));
        // Cancelling the options of any station ends the whole batch, not just that station.
        if (!passosLote().configurar(opcoes)) return;
        auto linhas = medicoesLote(a->arquivo, e.codigo, opcoes.opcoes());
        if (linhas.empty()) {
            // the station's local measurements stay; on to the next station
            mensagem(parent, h::kMsgSemRegistros);
            continue;
        }
        h::HidroHooks hooks;
        hooks.progress = progresso;
        hooks.confirmaPlano = [parent, &e](const import::PlanoImportacao& p) {
            return confirmarPlano(parent, p, QStringLiteral("Estação %1").arg(e.codigo));
        };
        // one transaction per station; its report refused, the batch stops
        // (stations handled before stay imported)
        auto r = h::importaListaMedicoes(app().dm, a->arquivo, e.codigo, linhas,
                                         "medições escolhidas", hooks);
        // A refused plan ends the batch here.
        if (r.cancelado) return;
    }
}

void ImportaDadosSecaoMDBLote(QWidget* parent, const QString& arquivo,
                              const std::function<void(int)>& progresso) {
    auto a = abrirLote(parent, arquivo);
    if (!a) return;
    for (size_t linha : a->marcadas) {
        const auto& e = a->estacoes[linha];
        if (!estacaoLocal(e)) return;
        auto perfis = perfisLote(a->arquivo, e.codigo);
        // Unlike the measurement batch, a station without profiles ends the whole batch after the
        // message.
        if (perfis.empty()) {
            mensagem(parent, h::kMsgSemPerfis);
            return;
        }
        TMostrarPerfisHidro picker(parent);
        picker.carregar(perfis);
        if (!passosLote().escolherPerfil(picker)) return;
        int atual = picker.grdPerfis->currentRow();
        // A missing or out-of-range selection falls back to the first profile, which exists
        // because the list is not empty at this point.
        if (atual < 0 || static_cast<size_t>(atual) >= perfis.size()) atual = 0;
        const auto& perfil = perfis[static_cast<size_t>(atual)];
        // A profile without a record id is skipped without a message, and the batch goes on.
        if (!perfil.RegistroID) continue;
        auto verticais = a->arquivo.verticaisDoPerfil(*perfil.RegistroID);
        h::HidroHooks hooks;
        hooks.progress = progresso;
        // The hooks carry only progress. After the verticals are written, the loop goes on to the
        // next ticked station.
        h::importaListaVerticais(app().dm, a->arquivo, e.codigo, verticais, hooks);
    }
}

} // namespace tarvo::ui

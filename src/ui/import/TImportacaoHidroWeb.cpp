/*
 * Shows a HidroWeb download as a preview, built from a summary that is computed elsewhere. Each
 * part has a checkbox and a table: gaugings by level, cross-section surveys and official curves. A
 * group for naming the station is shown only when the database lacks it. The constructor fills the
 * tables and ticks only the parts the file has. It then preselects a level and the latest survey,
 * and wires the checkboxes, the name field, the level combo and the survey selection to atualizar,
 * which enables the tables and the Importar button. opcoes() reads the widgets back as import
 * options and writes nothing.
 */
#include "ui/import/TImportacaoHidroWeb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "import/fileimport.h"
#include "ui/shell/AppContext.h"

namespace tarvo::ui {

namespace hw = import::hidroweb;

namespace {

// Read-only table with whole-row, single selection and no row header. Callers size the rows and
// fill them with celula.
QTableWidget* tabela(QWidget* parent, const char* nome, const QStringList& titulos) {
    auto t = new QTableWidget(0, static_cast<int>(titulos.size()), parent);
    t->setObjectName(nome);
    t->setHorizontalHeaderLabels(titulos);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setWordWrap(false);
    return t;
}

// The item is enabled and selectable but never editable, so row selection, which levantamento()
// reads, still works. Cells are right-aligned for numbers unless the caller passes false for text.
void celula(QTableWidget* t, int r, int c, const QString& texto, bool direita = true) {
    auto it = new QTableWidgetItem(texto);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment((direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    t->setItem(r, c, it);
}

// Columns sized to their content, the table tall enough for `linhas` rows.
void ajustar(QTableWidget* t, int linhas) {
    t->resizeColumnsToContents();
    t->resizeRowsToContents();
    // The minimum width is the sum of the column widths plus the frame and 20 pixels, capped at
    // 900.
    int largura = 2 * t->frameWidth();
    for (int c = 0; c < t->columnCount(); ++c) largura += t->columnWidth(c);
    t->setMinimumWidth(std::min(largura + 20, 900));
    // With no rows there is nothing to measure, so the header's default section size stands in for
    // a row's height.
    const int linha = t->rowCount() > 0 ? t->rowHeight(0) : t->verticalHeader()->defaultSectionSize();
    // The reserved height is clamped between 1 and `linhas` rows. For example, 10 surveys with
    // linhas 6 reserve six rows, and an empty table still reserves one.
    t->setMinimumHeight(t->horizontalHeader()->sizeHint().height() + 2 * t->frameWidth() +
                        linha * std::clamp(t->rowCount(), 1, linhas) + 2);
}

QString numero(const std::optional<double>& v) {
    // An absent value gives an empty cell. Otherwise the value is written in the shortest decimal
    // form, with the UI locale's separator.
    return v ? uiLocale().toString(*v, 'f', QLocale::FloatingPointShortest) : QString();
}

QString nomeNivel(int n) {
    // Level 1 reads "bruto" and level 2 "consistido". Any other level is shown as its bare number.
    return n == 2 ? QStringLiteral("consistido") : n == 1 ? QStringLiteral("bruto") : QString::number(n);
}

// The equation of a curve with the user's decimal separator.
QString equacao(const curves::CurvaOficial& c) {
    QString eq = qs(c.equacao());
    const QChar ponto = uiLocale().decimalPoint().front();
    // A comma is replaced only when both neighbours are digits, so other commas stay. The loop
    // runs from 1 to size−2 so both neighbours exist. For example, "2,5" becomes "2.5" under a
    // locale whose decimal point is '.'.
    for (int i = 1; i + 1 < eq.size(); ++i)
        if (eq[i] == ',' && eq[i - 1].isDigit() && eq[i + 1].isDigit()) eq[i] = ponto;
    return eq;
}

} // namespace

TImportacaoHidroWeb::TImportacaoHidroWeb(QWidget* parent, const hw::ResumoHidroWeb& resumo,
                                         const std::optional<db::Estacao>& existente,
                                         const std::vector<db::Rio>& rios)
    : QDialog(parent), resumo_(resumo), existe_(existente.has_value()) {
    setObjectName("ImportacaoHidroWeb");
    setWindowTitle(QStringLiteral("Importar dados do HidroWeb"));
    auto lay = new QVBoxLayout(this);

    // the tables by their path inside the download, without its folder
    const QString pasta = QFileInfo(qs(resumo.arquivo)).path() + '/';
    // Each table path goes on its own indented line after the file name. When arquivo is
    // "dados/est.zip", the prefix is "dados/", so "dados/cotas.csv" is listed as "cotas.csv";
    // paths outside that folder keep their full text.
    QString tabelas;
    for (auto& t : resumo.tabelas) {
        QString nome = qs(t);
        if (nome.startsWith(pasta)) nome = nome.mid(pasta.size());
        tabelas += "\n  " + nome;
    }
    lblArquivo = new QLabel(QStringLiteral("Arquivo: %1%2")
                                .arg(QFileInfo(qs(resumo.arquivo)).fileName(), tabelas),
                            this);
    lblArquivo->setObjectName("lblArquivo");
    lblArquivo->setToolTip(qs(resumo.arquivo));
    lay->addWidget(lblArquivo);

    // The code appears in the station label, in the read-only code field and in the default name
    // of a new station.
    const QString codigo = QString::number(resumo.codigo);
    lblEstacao = new QLabel(this);
    lblEstacao->setObjectName("lblEstacao");
    QFont f = lblEstacao->font();
    f.setBold(true);
    lblEstacao->setFont(f);
    lblEstacao->setText(
        existente ? QStringLiteral("Estação %1 – %2 (já cadastrada: os dados marcados "
                                   "substituem os dela)")
                        .arg(codigo, qs(existente->Descricao))
                  : QStringLiteral("Estação %1 – não existe no banco de dados e será criada")
                        .arg(codigo));
    lay->addWidget(lblEstacao);

    grpNovaEstacao = new QGroupBox(QStringLiteral("Nova estação"), this);
    grpNovaEstacao->setObjectName("grpNovaEstacao");
    auto fn = new QFormLayout(grpNovaEstacao);
    auto edtCodigo = new QLineEdit(codigo, grpNovaEstacao);
    edtCodigo->setReadOnly(true);
    // The default name is the shared prefix followed by the code, limited to 60 characters.
    edtNome = new QLineEdit(QString::fromUtf8(import::kDescricaoNovaEstacao) + codigo, grpNovaEstacao);
    edtNome->setObjectName("edtNome");
    edtNome->setMaxLength(60);
    cboRio = new QComboBox(grpNovaEstacao);
    cboRio->setObjectName("cboRio");
    // Index 0 carries no data, so opcoes() sets a river only when the index is above 0.
    cboRio->addItem(QStringLiteral("(sem rio)"));
    for (auto& r : rios) cboRio->addItem(qs(r.Nome), r.IdRio);
    fn->addRow(QStringLiteral("Código"), edtCodigo);
    fn->addRow(QStringLiteral("Nome"), edtNome);
    fn->addRow(QStringLiteral("Rio (opcional)"), cboRio);
    // An existing station needs no name, so the group is hidden and podeImportar skips the name
    // check.
    grpNovaEstacao->setVisible(!existe_);
    lay->addWidget(grpNovaEstacao);

    // ---- gaugings
    chkMedicoes = new QCheckBox(QStringLiteral("Medições (resumo de descarga)"), this);
    chkMedicoes->setObjectName("chkMedicoes");
    lay->addWidget(chkMedicoes);
    tblNiveis = tabela(this, "tblNiveis",
                       {QStringLiteral("Nível"), QStringLiteral("Linhas"),
                        QStringLiteral("Importáveis"), QStringLiteral("Puladas"),
                        QStringLiteral("Renumeradas"), QStringLiteral("Período")});
    // Rows follow resumo.medicoes, as do the combo items added in the same loop, so a table row
    // and a combo index always match.
    tblNiveis->setRowCount(static_cast<int>(resumo.medicoes.size()));
    cboNivel = new QComboBox(this);
    cboNivel->setObjectName("cboNivel");
    int r = 0;
    for (auto& n : resumo.medicoes) {
        celula(tblNiveis, r, 0, QStringLiteral("%1 (%2)").arg(n.nivel).arg(nomeNivel(n.nivel)), false);
        celula(tblNiveis, r, 1, QString::number(n.linhas));
        celula(tblNiveis, r, 2, QString::number(n.importaveis));
        celula(tblNiveis, r, 3, QString::number(n.puladas));
        celula(tblNiveis, r, 4, QString::number(n.renumeradas));
        celula(tblNiveis, r, 5,
               n.primeira ? QStringLiteral("%1 a %2").arg(qs(n.primeira->display()),
                                                          qs(n.ultima->display()))
                          : QString(),
               false);
        cboNivel->addItem(QStringLiteral("Nível %1 (%2): %3 medições")
                              .arg(n.nivel)
                              .arg(nomeNivel(n.nivel))
                              .arg(n.importaveis),
                          n.nivel);
        ++r;
    }
    // The gauging table reserves at most two rows; the surveys reserve six and the curves five.
    ajustar(tblNiveis, 2);
    auto ln = new QHBoxLayout;
    ln->addSpacing(20);
    auto cn = new QVBoxLayout;
    cn->addWidget(tblNiveis);
    auto lnv = new QHBoxLayout;
    lnv->addWidget(new QLabel(QStringLiteral("Importar as medições do"), this));
    lnv->addWidget(cboNivel);
    lnv->addStretch();
    cn->addLayout(lnv);
    ln->addLayout(cn);
    lay->addLayout(ln);

    // ---- cross-section surveys
    chkSecao = new QCheckBox(QStringLiteral("Seção transversal (um levantamento)"), this);
    chkSecao->setObjectName("chkSecao");
    lay->addWidget(chkSecao);
    tblLevantamentos = tabela(this, "tblLevantamentos",
                              {QStringLiteral("Data"), QStringLiteral("Nível"),
                               QStringLiteral("Levantamento"), QStringLiteral("Verticais"),
                               QStringLiteral("Largura (m)")});
    tblLevantamentos->setRowCount(static_cast<int>(resumo.levantamentos.size()));
    r = 0;
    for (auto& l : resumo.levantamentos) {
        celula(tblLevantamentos, r, 0, qs(l.data.display()));
        celula(tblLevantamentos, r, 1, nomeNivel(l.nivel), false);
        celula(tblLevantamentos, r, 2, l.numero ? QString::number(*l.numero) : QString());
        celula(tblLevantamentos, r, 3, QString::number(l.verticais));
        celula(tblLevantamentos, r, 4, numero(l.largura));
        ++r;
    }
    ajustar(tblLevantamentos, 6);
    auto ll = new QHBoxLayout;
    ll->addSpacing(20);
    ll->addWidget(tblLevantamentos);
    lay->addLayout(ll, 1);

    // ---- official curves
    chkCurvas = new QCheckBox(QStringLiteral("Curvas oficiais"), this);
    chkCurvas->setObjectName("chkCurvas");
    lay->addWidget(chkCurvas);
    tblCurvas = tabela(this, "tblCurvas",
                       {QStringLiteral("Nível"), QStringLiteral("Início"), QStringLiteral("Fim"),
                        QStringLiteral("Cota mín. (cm)"), QStringLiteral("Cota máx. (cm)"),
                        QStringLiteral("Curva"), QStringLiteral("Equação")});
    tblCurvas->setRowCount(static_cast<int>(resumo.curvas.size()));
    r = 0;
    for (auto& c : resumo.curvas) {
        celula(tblCurvas, r, 0, nomeNivel(c.nivel), false);
        celula(tblCurvas, r, 1, qs(c.inicio.display()));
        celula(tblCurvas, r, 2, qs(c.fim.display()));
        celula(tblCurvas, r, 3, numero(c.cotaMin));
        celula(tblCurvas, r, 4, numero(c.cotaMax));
        celula(tblCurvas, r, 5, qs(c.numero), false);
        celula(tblCurvas, r, 6, equacao(c), false);
        ++r;
    }
    ajustar(tblCurvas, 5);
    auto lc = new QHBoxLayout;
    lc->addSpacing(20);
    lc->addWidget(tblCurvas);
    lay->addLayout(lc, 1);

    auto botoes = new QDialogButtonBox(this);
    btnImportar = botoes->addButton(QStringLiteral("Importar"), QDialogButtonBox::AcceptRole);
    btnImportar->setObjectName("btnImportar");
    btnCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    btnCancelar->setObjectName("btnCancelar");
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(botoes);

    // What the file has is ticked; what it lacks is said and cannot be ticked.
    struct {
        QCheckBox* chk;
        bool tem;
        const char* falta;
    } partes[] = {
        {chkMedicoes, resumo.temMedicoes, "Medições: o arquivo não traz o resumo de descarga"},
        {chkSecao, !resumo.levantamentos.empty(),
         "Seção transversal: o arquivo não traz levantamentos"},
        {chkCurvas, !resumo.curvas.empty(), "Curvas oficiais: o arquivo não traz curvas"},
    };
    for (auto& p : partes) {
        p.chk->setChecked(p.tem);
        p.chk->setEnabled(p.tem);
        if (!p.tem) p.chk->setText(QString::fromUtf8(p.falta));
    }
    // Tables of missing parts are hidden as well, leaving only the explanatory checkbox.
    tblNiveis->setVisible(resumo.temMedicoes);
    cboNivel->setVisible(resumo.temMedicoes);
    tblLevantamentos->setVisible(!resumo.levantamentos.empty());
    tblCurvas->setVisible(!resumo.curvas.empty());

    // the consisted gaugings when there are any; the latest survey
    int nivelInicial = 1;
    for (auto& n : resumo.medicoes)
        if (n.nivel == 2 && n.importaveis > 0) nivelInicial = 2;
    escolherNivel(nivelInicial);
    if (!resumo.levantamentos.empty()) {
        size_t ultimo = 0;
        for (size_t i = 1; i < resumo.levantamentos.size(); ++i)
            if (!(resumo.levantamentos[i].data < resumo.levantamentos[ultimo].data)) ultimo = i;
        // The survey is selected by its posicao. These preselections run before any signal is
        // connected, so atualizar is called once at the end instead.
        escolherLevantamento(resumo.levantamentos[ultimo].posicao);
    }

    for (auto* c : {chkMedicoes, chkSecao, chkCurvas})
        connect(c, &QCheckBox::toggled, this, [this] { atualizar(); });
    connect(edtNome, &QLineEdit::textChanged, this, [this] { atualizar(); });
    // The combo and the level table mirror each other's row. Qt emits these signals only on a
    // change, so the pair does not loop.
    connect(cboNivel, &QComboBox::currentIndexChanged, this, [this](int i) {
        tblNiveis->selectRow(i);
        atualizar();
    });
    connect(tblNiveis, &QTableWidget::currentCellChanged, this,
            [this](int linha) { if (linha >= 0) cboNivel->setCurrentIndex(linha); });
    connect(tblLevantamentos, &QTableWidget::itemSelectionChanged, this, [this] { atualizar(); });
    atualizar();
}

int TImportacaoHidroWeb::nivel() const {
    // When the file has no gauging levels, the combo is empty and level 2 is reported.
    return cboNivel->count() > 0 ? cboNivel->currentData().toInt() : 2;
}

std::optional<int> TImportacaoHidroWeb::levantamento() const {
    // The result is the survey's posicao, not the table row. It is nullopt when nothing is
    // selected or the row falls outside the summary.
    auto linhas = tblLevantamentos->selectionModel()->selectedRows();
    if (linhas.isEmpty()) return std::nullopt;
    const int r = linhas.front().row();
    if (r < 0 || r >= static_cast<int>(resumo_.levantamentos.size())) return std::nullopt;
    return resumo_.levantamentos[static_cast<size_t>(r)].posicao;
}

void TImportacaoHidroWeb::escolherNivel(int n) {
    // When no item carries level n, the combo and the table keep their current row.
    const int i = cboNivel->findData(n);
    if (i >= 0) {
        cboNivel->setCurrentIndex(i);
        tblNiveis->selectRow(i);
    }
}

void TImportacaoHidroWeb::escolherLevantamento(int posicao) {
    // Every row whose posicao matches is selected. With single selection, the last match stays
    // selected.
    for (size_t i = 0; i < resumo_.levantamentos.size(); ++i)
        if (resumo_.levantamentos[i].posicao == posicao) tblLevantamentos->selectRow(static_cast<int>(i));
}

bool TImportacaoHidroWeb::podeImportar() const {
    // A ticked section counts only when a survey is also selected. For an unknown code, the name
    // must be non-blank once trimmed.
    const bool algo = chkMedicoes->isChecked() || (chkSecao->isChecked() && levantamento()) ||
                      chkCurvas->isChecked();
    return algo && (existe_ || !edtNome->text().trimmed().isEmpty());
}

void TImportacaoHidroWeb::atualizar() {
    tblNiveis->setEnabled(chkMedicoes->isChecked());
    cboNivel->setEnabled(chkMedicoes->isChecked());
    tblLevantamentos->setEnabled(chkSecao->isChecked());
    tblCurvas->setEnabled(chkCurvas->isChecked());
    btnImportar->setEnabled(podeImportar());
}

hw::OpcoesHidroWeb TImportacaoHidroWeb::opcoes() const {
    hw::OpcoesHidroWeb o;
    o.medicoes = chkMedicoes->isChecked();
    // The level is filled in even when gaugings are unticked. The survey stays unset unless the
    // section is ticked.
    o.nivel = nivel();
    if (chkSecao->isChecked()) o.levantamento = levantamento();
    o.curvas = chkCurvas->isChecked();
    o.criarEstacao = !existe_;
    if (!existe_) {
        o.nomeEstacao = ss(edtNome->text().trimmed());
        if (cboRio->currentIndex() > 0) o.rioEstacao = cboRio->currentData().toDouble();
    }
    return o;
}

} // namespace tarvo::ui

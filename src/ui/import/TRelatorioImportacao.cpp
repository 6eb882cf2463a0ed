/*
 * Shows the rows an import plan skips or renumbers before anything is saved. Above the table sit
 * the optional origin, the first line of the plan's report and a reminder that nothing has been
 * written yet. confirmarPlano is the entry point: a plan without a report is accepted with no
 * window, and otherwise the answer is whether the user pressed Importar. Cancelar is the default
 * button.
 */
#include "ui/import/TRelatorioImportacao.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/shell/AppContext.h"

namespace tarvo::ui {

namespace {

// The order of the enumerators matches the celulas array and the header labels; NColunas is their
// count.
enum Coluna { Onde, Antigo, Data, Cota, Vazao, Novo, Motivo, NColunas };

// Fills row r. `novo` is the text of the new-number column: "ignorada" for a skipped row, or the
// new number for a renumbered one.
void linha(QTableWidget* t, int r, const import::LinhaPlano& l, const QString& novo,
           const std::string& motivo) {
    const QString celulas[NColunas] = {qs(l.onde),
                                       numeroTela(import::textoNumero(l.numero)),
                                       qs(import::textoData(l.data)),
                                       numeroTela(import::textoValor(l.cota)),
                                       numeroTela(import::textoValor(l.vazao)),
                                       novo,
                                       qs(motivo)};
    for (int c = 0; c < NColunas; ++c) {
        auto* item = new QTableWidgetItem(celulas[c]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Only Onde and Motivo stay left-aligned; the number and date columns are right-aligned.
        if (c != Onde && c != Motivo) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(r, c, item);
    }
}

} // namespace

TRelatorioImportacao::TRelatorioImportacao(QWidget* parent, const import::PlanoImportacao& plano,
                                           const QString& origem)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Relatório da importação"));
    auto* lay = new QVBoxLayout(this);
    auto r = plano.relatorio();
    QString resumo = origem.isEmpty() ? QString() : origem + "\n";
    resumo += qs(r.front()) +
              QStringLiteral("\nConfira as medições abaixo antes de importar; "
                             "nada foi gravado ainda.");
    lblResumo = new QLabel(resumo, this);
    lblResumo->setWordWrap(true);
    lay->addWidget(lblResumo);

    // Skipped rows come first and renumbered rows after them. n runs through both lists, so the
    // row count is their combined size.
    tabela = new QTableWidget(static_cast<int>(plano.pulados.size() + plano.renumerados.size()),
                              NColunas, this);
    tabela->setHorizontalHeaderLabels({QStringLiteral("Onde"), QStringLiteral("Nº"),
                                       QStringLiteral("Data"), QStringLiteral("Cota (cm)"),
                                       QStringLiteral("Vazão (m³/s)"), QStringLiteral("Nº novo"),
                                       QStringLiteral("Motivo")});
    tabela->verticalHeader()->hide();
    tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    int n = 0;
    for (auto& s : plano.pulados)
        linha(tabela, n++, s.linha, QStringLiteral("ignorada"), s.motivoTexto);
    for (auto& m : plano.renumerados)
        linha(tabela, n++, m.linha, numeroTela(import::textoNumero(m.novo)), m.motivoTexto);
    tabela->resizeColumnsToContents();
    tabela->resizeRowsToContents();
    tabela->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(tabela);

    auto* botoes = new QDialogButtonBox(this);
    btnImportar = botoes->addButton(QStringLiteral("Importar"), QDialogButtonBox::AcceptRole);
    btnCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    btnCancelar->setDefault(true);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(botoes);

    // The table as large as its content, within the screen.
    int largura = tabela->verticalHeader()->width() + 2 * tabela->frameWidth();
    for (int c = 0; c < NColunas; ++c) largura += tabela->columnWidth(c);
    int altura = tabela->horizontalHeader()->height() + 2 * tabela->frameWidth();
    for (int i = 0; i < tabela->rowCount(); ++i) altura += tabela->rowHeight(i);
    // The limit is 80% of the screen's available area, or 1000×700 when the dialog has no screen.
    // The table's minimum height is at most half the limit's height, and its width is capped at
    // the limit's width.
    QSize tela = screen() ? screen()->availableGeometry().size() * 0.8 : QSize(1000, 700);
    tabela->setMinimumSize(std::min(largura, tela.width()), std::min(altura, tela.height() / 2));
    tabela->resize(std::min(largura, tela.width()), std::min(altura, tela.height()));
    adjustSize();
}

bool confirmarPlano(QWidget* parent, const import::PlanoImportacao& plano,
                    const QString& origem) {
    if (!plano.temRelatorio()) return true;
    TRelatorioImportacao d(parent, plano, origem);
    // The import runs under the wait cursor: the report is answered with the arrow.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool ok = d.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    return ok;
}

} // namespace tarvo::ui

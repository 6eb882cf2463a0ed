/*
 * Shows one station's measurements in a read-only table beside buttons to insert, edit, delete and
 * export them. mostrar sets the station, fills the table through reabrir and runs the dialog
 * modally until it closes. Every button and the double click run their handler inside comando.
 * Insert, edit and delete reload the table with reabrir afterwards, which keeps the selection on
 * the same measurement when it is still there. medidas_ matches the table row for row, so
 * medidaAtual reads the record at the current row index, and closing the dialog empties both.
 */
#include "ui/entry/TMedicoesEstacao.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "entry/digitacao.h"
#include "ui/curves/ExportarPlanilhas.h"
#include "ui/entry/EntradaComum.h"
#include "ui/entry/TDigitarMedicao.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

namespace {
// Column indexes of grdMedidas; cCount is the number of columns, and the width loop in reabrir
// walks from cCota up to cData, so the data columns must stay consecutive after cNumero.
enum Col { cNumero, cCota, cVazao, cArea, cVelocidade, cData, cCount };
}

// One window at a time: the QPointer turns null when the dialog is deleted, and the next call then
// builds a new one.
TMedicoesEstacao* TMedicoesEstacao::instance() {
    static QPointer<TMedicoesEstacao> w;
    if (!w) w = new TMedicoesEstacao;
    return w;
}

TMedicoesEstacao::TMedicoesEstacao(QWidget* parent) : QDialog(parent) {
    setObjectName("MedicoesEstacao");
    auto lay = new QHBoxLayout(this);
    grdMedidas = new QTableWidget(0, cCount, this);
    grdMedidas->setObjectName("grdMedidas");
    grdMedidas->setHorizontalHeaderLabels({QStringLiteral("Nº"), QStringLiteral("Cota"),
                                           QStringLiteral("Vazão"), QStringLiteral("Área"),
                                           QStringLiteral("Velocidade"), QStringLiteral("Data")});
    // With no editing and single whole-row selection, currentRow names the one measurement that
    // edit and delete act on.
    grdMedidas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdMedidas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdMedidas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdMedidas->verticalHeader()->hide();
    grdMedidas->horizontalHeader()->setStretchLastSection(true);
    grdMedidas->verticalHeader()->setDefaultSectionSize(20);
    grdMedidas->setColumnWidth(cNumero, 25);
    grdMedidas->setColumnWidth(cData, 80);
    lay->addWidget(grdMedidas, 1);

    auto botoes = new QVBoxLayout;
    bo_InserirMedida = new QPushButton(QStringLiteral("     &Inserir medição"), this);
    bo_InserirMedida->setObjectName("bo_InserirMedida");
    bo_EditarMedida = new QPushButton(QStringLiteral("     &Editar medição"), this);
    bo_EditarMedida->setObjectName("bo_EditarMedida");
    bo_DeletarMedida = new QPushButton(QStringLiteral("     &Deletar medição"), this);
    bo_DeletarMedida->setObjectName("bo_DeletarMedida");
    boExportarmedida = new QPushButton(QStringLiteral("     &Exportar medições"), this);
    boExportarmedida->setObjectName("boExportarmedida");
    for (auto b : {bo_InserirMedida, bo_EditarMedida, bo_DeletarMedida, boExportarmedida}) {
        // Without autoDefault a button does not become the dialog's default just by taking focus,
        // so Enter does not run insert or delete by accident.
        b->setAutoDefault(false);
        b->setStyleSheet("text-align: left; padding: 4px 8px");
        botoes->addWidget(b);
    }
    botoes->addStretch();
    lay->addLayout(botoes);
    connect(bo_InserirMedida, &QPushButton::clicked, this,
            [this] { comando(this, [this] { bo_InserirMedidaClick(); }); });
    connect(bo_EditarMedida, &QPushButton::clicked, this,
            [this] { comando(this, [this] { bo_EditarMedidaClick(); }); });
    connect(bo_DeletarMedida, &QPushButton::clicked, this,
            [this] { comando(this, [this] { bo_DeletarMedidaClick(); }); });
    connect(boExportarmedida, &QPushButton::clicked, this,
            [this] { comando(this, [this] { boExportarmedidaClick(); }); });
    // A double click on any cell edits that row's measurement, the same as the edit button.
    connect(grdMedidas, &QTableWidget::cellDoubleClicked, this,
            [this] { comando(this, [this] { bo_EditarMedidaClick(); }); });
    // Clearing this field afterwards leaves the export button disabled at the next reabrir.
    exportarMedicoes = exportarMedicoesEstacao;
    resize(600, 420);
}

// The old rows are dropped first, so reabrir finds no current measurement and no old row to return
// to; the first row is then selected, and exec blocks until the dialog closes.
void TMedicoesEstacao::mostrar(int64_t idEstacao, const QString& caption) {
    idEstacao_ = idEstacao;
    setWindowTitle(caption);
    medidas_.clear();
    grdMedidas->setRowCount(0);
    comando(this, [this] { reabrir(); });
    if (grdMedidas->rowCount() > 0) grdMedidas->selectRow(0);
    exec();
}

void TMedicoesEstacao::done(int r) {
    // closing closes the query
    QDialog::done(r);
    // Emptied after the base class closes, so the single instance holds no rows of this station
    // between two calls to mostrar.
    medidas_.clear();
    grdMedidas->setRowCount(0);
}

void TMedicoesEstacao::reabrir() {
    // The current measurement and row are read before clearing, because clearing the table sets
    // currentRow to -1.
    auto atual = medidaAtual();
    int linhaAntiga = grdMedidas->currentRow();
    medidas_.clear();
    grdMedidas->setRowCount(0);
    // Called on the empty list so that the buttons match the empty table until the query fills it.
    atualizarBotoes();
    medidas_ = app().dm.qu_medida1(idEstacao_);
    // One table row per record, so row r always shows medidas_[r].
    grdMedidas->setRowCount(static_cast<int>(medidas_.size()));
    auto celula = [&](int row, int col, const std::string& text, Qt::Alignment al) {
        auto it = new QTableWidgetItem(qs(text));
        it->setTextAlignment(al | Qt::AlignVCenter);
        grdMedidas->setItem(row, col, it);
    };
    for (int r = 0; r < grdMedidas->rowCount(); ++r) {
        const auto& m = medidas_[static_cast<size_t>(r)];
        // the list shows the query's formats; the dialog shows every digit
        celula(r, cNumero, ss(fmtNumber(m.Numero, 0)), Qt::AlignHCenter);
        celula(r, cCota, ss(fmtNumber(m.Cota, 2)), Qt::AlignRight);
        celula(r, cVazao, ss(fmtNumber(m.Vazao, 2)), Qt::AlignRight);
        celula(r, cArea, m.Area ? ss(fmtNumber(*m.Area, 2)) : std::string(), Qt::AlignRight);
        celula(r, cVelocidade, m.Velocidade ? ss(fmtNumber(*m.Velocidade, 2)) : std::string(),
               Qt::AlignRight);
        celula(r, cData, m.Data ? m.Data->display() : std::string(), Qt::AlignLeft);
    }
    // Each data column fits its contents but is never narrower than 64 px; the number column keeps
    // at least 25 px.
    for (int c = cCota; c < cCount; ++c) {
        grdMedidas->resizeColumnToContents(c);
        grdMedidas->setColumnWidth(c, std::max(grdMedidas->columnWidth(c), 64));
    }
    grdMedidas->resizeColumnToContents(cNumero);
    grdMedidas->setColumnWidth(cNumero, std::max(25, grdMedidas->columnWidth(cNumero)));
    // stay on the same measurement, or on the same line when it is gone
    if (!(atual && selecionarMedida(atual->Id_medida)) && grdMedidas->rowCount() > 0 &&
        linhaAntiga >= 0)
        grdMedidas->selectRow(std::min(linhaAntiga, grdMedidas->rowCount() - 1));
    // Second call, now that the rows are loaded, to enable editing and deleting when there is at
    // least one measurement.
    atualizarBotoes();
}

void TMedicoesEstacao::atualizarBotoes() {
    bool vazia = medidas_.empty();
    bo_EditarMedida->setEnabled(!vazia);
    bo_DeletarMedida->setEnabled(!vazia);
    // Export needs both at least one measurement and a set exportarMedicoes.
    boExportarmedida->setEnabled(!vazia && static_cast<bool>(exportarMedicoes));
}

std::optional<db::Medida> TMedicoesEstacao::medidaAtual() const {
    int r = grdMedidas->currentRow();
    // Also covers currentRow -1 when no row is current.
    if (r < 0 || r >= static_cast<int>(medidas_.size())) return std::nullopt;
    return medidas_[static_cast<size_t>(r)];
}

// Searches by Id_medida and selects the first match; when nothing matches, the selection is left
// as it was.
bool TMedicoesEstacao::selecionarMedida(int64_t idMedida) {
    for (size_t i = 0; i < medidas_.size(); ++i)
        if (medidas_[i].Id_medida == idMedida) {
            grdMedidas->selectRow(static_cast<int>(i));
            return true;
        }
    return false;
}

void TMedicoesEstacao::bo_InserirMedidaClick() {
    auto dlg = TDigitarMedicao::instance();
    dlg->modo = TDigitarMedicao::Modo::Inserir;
    dlg->idEstacao = idEstacao_;
    // A new measurement types its own number, unlike an edited one.
    dlg->EditNumero->setEnabled(true);
    dlg->executar();
    // Reloads whatever the dialog did, stored or cancelled.
    reabrir();
}

void TMedicoesEstacao::bo_EditarMedidaClick() {
    auto m = medidaAtual();
    if (!m) return;
    // Measurements with Ponto_obrigatorio above zero cannot be edited from here; the error is
    // shown and the dialog is never opened.
    if (m->Ponto_obrigatorio > 0) {
        mostrarErro(this, QStringLiteral("Erro"),
                    QStringLiteral("Não é permitido alterar ponto obrigatório!"));
        return;
    }
    auto dlg = TDigitarMedicao::instance();
    dlg->modo = TDigitarMedicao::Modo::Editar;
    dlg->idEstacao = idEstacao_;
    dlg->idMedida = m->Id_medida;
    dlg->EditNumero->setEnabled(false); // a measurement keeps its number
    dlg->executar();
    reabrir();
}

void TMedicoesEstacao::bo_DeletarMedidaClick() {
    auto m = medidaAtual();
    if (!m) return;
    // Nothing is deleted unless the user confirms.
    if (!confirmar(this, QStringLiteral("Deleção"), QStringLiteral("Confirma deleção de medição?")))
        return;
    app().dm.deleteMedida(m->Id_medida);
    reabrir();
}

void TMedicoesEstacao::boExportarmedidaClick() {
    // Repeats the button's enabling rule for callers that invoke the handler directly.
    if (exportarMedicoes && !medidas_.empty()) exportarMedicoes(this, idEstacao_);
}

} // namespace tarvo::ui

/*
 * Asks for a spreadsheet file name through a non-native save dialog and exports a station's
 * measurements, choosing the CSV or the Excel writer by the chosen name's extension.
 */
#include "ui/curves/ExportarPlanilhas.h"

#include <QFile>
#include <QFileDialog>

#include "reports/exportacoes.h"
#include "ui/shell/AppContext.h"

namespace tarvo::ui {

QString pedirArquivoPlanilha(QWidget* parent, const QString& titulo, const QString& filtro) {
    QFileDialog dlg(parent, titulo);
    dlg.setObjectName("sdSalvarExcel");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // the binary workbook first, as always; the .xlsx beside it
    const QStringList filtros{filtro, QStringLiteral("Pasta de trabalho Excel (*.xlsx)")};
    dlg.setNameFilters(filtros);
    dlg.setDefaultSuffix("xls");
    // The default suffix follows the filter: picking the .xlsx one makes "dados" become
    // "dados.xlsx"; any other filter gives "dados.xls".
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filtros](const QString& f) {
        dlg.setDefaultSuffix(f == filtros[1] ? "xlsx" : "xls");
    });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().first();
}

std::filesystem::path caminhoArquivo(const QString& arquivo) {
    // QFile::encodeName gives the name in the platform's local 8-bit encoding.
    return std::filesystem::path(QFile::encodeName(arquivo).toStdString());
}

void exportarMedicoesEstacao(QWidget* parent, int64_t idEstacao) {
    QString arquivo = pedirArquivoPlanilha(parent, QStringLiteral("Salvar planilha Excel"),
                                           QStringLiteral("Arquivos Excel (*.xls);;Texto CSV (*.csv)"));
    if (arquivo.isEmpty()) return;
    // Case-insensitive, so "DADOS.CSV" goes to the CSV writer; any other name, .xlsx included,
    // goes to the Excel export.
    if (arquivo.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        reports::exportarMedicoesEstacaoCsv(app().dm, idEstacao, caminhoArquivo(arquivo));
    else
        reports::exportarMedicoesEstacao(app().dm, idEstacao, caminhoArquivo(arquivo));
}

} // namespace tarvo::ui

#pragma once
// Spreadsheet files asked for through a save dialog: the file name chooser
// shared by the exports and the measurement export of the measurement list.
#include <QString>
#include <cstdint>
#include <filesystem>

class QWidget;

namespace tarvo::ui {

// Save dialog for a spreadsheet: `filtro` (the ".xls" files, default
// extension "xls") first, then ".xlsx" workbooks; the extension follows the
// chosen filter when left out. Empty when cancelled.
QString pedirArquivoPlanilha(QWidget* parent, const QString& titulo, const QString& filtro);
// A chosen file name as a path (UTF-8 on this platform).
std::filesystem::path caminhoArquivo(const QString& arquivo);

// "     &Exportar medições": the station's measurements (forced points left
// out) to an Excel 5.0/95 file (or an .xlsx) chosen by the user, or to CSV
// when its name ends in ".csv". No message on success.
void exportarMedicoesEstacao(QWidget* parent, int64_t idEstacao);

} // namespace tarvo::ui

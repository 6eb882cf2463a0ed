#pragma once
// Steps the window tests share: finding a node of a parameters tree, picking
// a station in the main window's list, fitting a segment through the
// criteria dialog, and reading back what a chart or a picture shows.
#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/records.h"
#include "views/chartmodel.h"

class QTreeWidgetItem;

namespace tarvo::ui {
class ParamTreeView;
class TInicial;
class TTelaMedicao;
} // namespace tarvo::ui

namespace tarvo::test {

class TempDir;

// The first node (depth first) of a parameters tree whose text links to
// `href`; null when there is none.
QTreeWidgetItem* noComHref(ui::ParamTreeView* t, const QString& href);

// Pixels of a colour (each channel within 30 of it) in an image.
int contarPixels(const QImage& img, const QColor& c);

// Line pieces (DrawTo items) of a colour on a chart.
int linhasNaCor(const views::ChartModel& m, uint32_t cor);

// The row of a station code in the main window's station list; null when it
// is not listed.
QTreeWidgetItem* itemEstacao(int64_t codigo);
// A click on a row of the station list: it becomes the current, selected row
// and the list reports the click (which opens the station's analysis).
void clicarItemEstacao(QTreeWidgetItem* item);
// Positions the station list on a station and clicks its row; false when the
// station could not be positioned.
bool clicarEstacaoPorId(int64_t idEstacao);

// Runs "Seleção de critérios" of the analysis screen answering the dialog
// with the stage bounds `de` and `ate` and confirming it.
void ajustarTrecho(ui::TTelaMedicao* tela, double de, double ate);

// The main window at the size of the documentation's pictures, shown.
ui::TInicial* janelaDasFiguras();
// Where pictures go: TARVO_SCREENSHOT_DIR when set, otherwise `saida`.
QString pastaFiguras(const TempDir& saida);

// Opens (creating it) the data module in `dir` and makes it the program's
// data folder.
void abrirDados(const TempDir& dir);
// The demo station in a fresh data module in `dir`, with the curve defaults
// of two segments: a blue power law, then a red polynomial of degree 2.
// Returns the station's id.
int64_t demoComDoisTrechos(const TempDir& dir);
// Stores a station (on a river first stored, when one is given); its id.
int64_t novaEstacao(int64_t codigo, const std::string& descricao,
                    const std::optional<db::Rio>& rio = std::nullopt);
// A second station, 58110099 "OUTRA", with three measurements (100, 200 and
// 300 cm; 10, 20 and 30 m³/s): somewhere to switch to. Its id.
int64_t outraEstacaoComTresMedicoes();

// Fourteen measurements of the power law Q = 20 (h/100 - 0.3)^1.6 with a
// small wobble, stages 80 .. 470 cm every 30 cm (numbers 1..14), areas
// 10 .. 23 m², dates the 15th of January to September 2001 in turn.
std::vector<db::Medida> medidasPotencia(int64_t est);

} // namespace tarvo::test

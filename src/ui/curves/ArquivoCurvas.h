#pragma once
// The toolbar buttons "Salvar curvas" and "Carregar curvas" of the main
// window: the curve set of the analysis in progress written to a curve file,
// and a curve file loaded into a fresh analysis of the station it names.
#include <QString>
#include <functional>

class QWidget;

namespace tarvo::ui {

class TInicial;
class TTelaMedicao;

// File dialogs, replaceable so tests can answer them; an empty name cancels.
struct PassosArquivoCurvas {
    std::function<QString(QWidget*)> pedirArquivoSalvar;  // "Arquivos para curva tarvo|*.txt"
    std::function<QString(QWidget*)> pedirArquivoAbrir;   // "Arquivos de curva tarvo|*.txt"
};
PassosArquivoCurvas& passosArquivoCurvas();

// The decimal separator of curve files written and read by the windows: the
// user's regional one.
char separadorArquivoCurvas();

// Before something discards the curve set of the analysis on `tela`: when it
// holds segments or extrapolations not saved since their last change, asks
// "Salvar as curvas da estação X antes de <antesDe>?" — Salvar writes a curve
// file (a cancelled file dialog counts as Cancelar), Descartar goes on.
// False when the user cancelled: the caller then changes nothing.
bool salvarAntesDe(QWidget* pai, TTelaMedicao& tela, const QString& antesDe);

// "Salvar curvas": needs a station selected in the list and under analysis.
void BitBtn4Click(TInicial* w);
// "Carregar curvas": asks for a file and loads it (carregarArquivoCurvas).
void BitBtn5Click(TInicial* w);
// The whole file is read and checked against the database first: a refused
// file leaves the analysis on screen as it was. Then unsaved work is offered
// for saving, the file's station selected in the list, the analysis started
// afresh and every segment and extrapolation rebuilt, drawn, entered in the
// summary and in the legend. The file joins the recent ones.
void carregarArquivoCurvas(TInicial* w, const QString& arquivo);
// A fresh analysis of the station selected in the station list: exclusion
// criteria cleared, the analysis screen placed in the right pane and started.
void LimpaCurvas(TInicial* w);

// Enables the two buttons and connects them.
void conectarArquivoCurvas(TInicial* w);

} // namespace tarvo::ui

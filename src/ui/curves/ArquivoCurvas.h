#pragma once
// The toolbar buttons "Salvar curvas" and "Carregar curvas" of the main
// window: the curve set of the analysis in progress written to a curve file,
// and a curve file loaded into a fresh analysis of the station it names.
#include <QString>
#include <functional>

class QWidget;

namespace tarvo::ui {

class TInicial;

// File dialogs, replaceable so tests can answer them; an empty name cancels.
struct PassosArquivoCurvas {
    std::function<QString(QWidget*)> pedirArquivoSalvar;  // "Arquivos para curva tarvo|*.txt"
    std::function<QString(QWidget*)> pedirArquivoAbrir;   // "Arquivos de curva tarvo|*.txt"
};
PassosArquivoCurvas& passosArquivoCurvas();

// The decimal separator of curve files written and read by the windows: the
// user's regional one.
char separadorArquivoCurvas();

// "Salvar curvas": needs a station selected in the list and under analysis.
void BitBtn4Click(TInicial* w);
// "Carregar curvas": the file is read and checked, its station selected in
// the list, the analysis started afresh and every segment rebuilt, drawn,
// entered in the summary and in the legend.
void BitBtn5Click(TInicial* w);
// A fresh analysis of the station selected in the station list: exclusion
// criteria cleared, the analysis screen placed in the right pane and started.
void LimpaCurvas(TInicial* w);

// Enables the two buttons and connects them.
void conectarArquivoCurvas(TInicial* w);

} // namespace tarvo::ui

#pragma once
// The HidroWeb import command of the main windows.
#include <QString>
#include <functional>

class QWidget;

namespace tarvo::ui {

class TImportacaoHidroWeb;
class TInicial;
class TInicialLite;

// Reads the file, shows the preview and, when accepted, imports; throws the
// reader's or the import's error. True when the import went through.
bool importarHidroWeb(QWidget* parent, const QString& arquivo);
// The whole command: open dialog, importarHidroWeb, errors shown, `depois`
// when something was written.
void comandoHidroWeb(QWidget* parent, const std::function<void()>& depois);
// How the preview is run (tests answer it instead of exec()); true to import.
std::function<bool(TImportacaoHidroWeb&)>& executarPreviaHidroWeb();

void conectarHidroWeb(TInicial* w);
void conectarHidroWeb(TInicialLite* w);

} // namespace tarvo::ui

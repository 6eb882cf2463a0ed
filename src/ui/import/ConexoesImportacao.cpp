#include "ui/shell/TInicial.h"

namespace tarvo::ui {

// The "&Importar dados" commands are connected here once their importers exist;
// until then they stay disabled.
void conectarComandosImportacao(TInicial*) {}

} // namespace tarvo::ui

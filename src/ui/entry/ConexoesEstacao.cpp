#include "ui/shell/TInicial.h"

namespace tarvo::ui {

// The station and measurement commands of the main window are connected here
// once their windows exist; until then they stay disabled.
void conectarComandosEstacao(TInicial*) {}

} // namespace tarvo::ui

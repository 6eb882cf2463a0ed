#include "ui/shell/TInicialLite.h"

namespace tarvo::ui {

// The modal build's commands are connected here as their windows exist.
void conectarComandosLite(TInicialLite*) {}

} // namespace tarvo::ui

// analyst-lite: the earlier modal build of the workbench.
#include <QScreen>

#include "ui/shell/Aplicacao.h"
#include "ui/shell/TInicialLite.h"

int main(int argc, char** argv) {
    tarvo::ui::Aplicacao a(argc, argv);
    // A false result from configurarInicio ends the program with exit code 2 before any window
    // exists; this build passes true.
    if (!tarvo::ui::configurarInicio(a.arguments(), true)) return 2;
    auto w = tarvo::ui::TInicialLite::instance();
    // Setting the geometry first fills the available screen even where maximising alone does not.
    if (auto s = QGuiApplication::primaryScreen()) w->setGeometry(s->availableGeometry());
    w->showMaximized();
    return a.exec();
}

// analyst: the full rating-curve workbench.
#include <QScreen>

#include "ui/shell/Aplicacao.h"
#include "ui/shell/TInicial.h"

int main(int argc, char** argv) {
    tarvo::ui::Aplicacao a(argc, argv);
    if (!tarvo::ui::configurarInicio(a.arguments(), false)) return 2;
    auto w = tarvo::ui::TInicial::instance();
    // fill the screen also where no window manager maximises for us
    if (auto s = QGuiApplication::primaryScreen()) w->setGeometry(s->availableGeometry());
    w->showMaximized();
    return a.exec();
}

#pragma once
// The read-only profile of a station's cross-section: the section window
// without its table and menu, in a sizeable window of its own, not modal.
#include <cstdint>

#include "ui/entry/TDigitarSecao.h"

namespace tarvo::ui {

class TMostrarSecao : public TDigitarSecao {
    Q_OBJECT
public:
    static TMostrarSecao* instance();
    explicit TMostrarSecao(QWidget* parent = nullptr);

    // Shows the profile of a station. `origem` is the window that asks: when
    // it is a modal dialog the profile window belongs to it, so that it can
    // be moved, sized and zoomed while the dialog is open, and closes with it.
    void mostrar(int64_t idEstacao, QWidget* origem = nullptr);
    // Closes the window where it is open.
    static void fechar();
};

} // namespace tarvo::ui

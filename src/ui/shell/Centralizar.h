#pragma once
// Placement of the title panel and the credits panel under it, centred
// together in the right pane. Integer halves truncate toward zero, and a pane
// smaller than the panels gives negative offsets (they are not clamped).
#include <QPoint>

namespace tarvo::ui {

struct PosicaoPaineis {
    QPoint titulo;   // Panel2
    QPoint creditos; // Panel3
};

inline PosicaoPaineis centrarPaineis(int larguraPainel, int alturaPainel, int larguraTitulo,
                                     int alturaTitulo, int alturaCreditos) {
    int left = (larguraPainel - larguraTitulo) / 2; // C++ division truncates toward zero
    int top = (alturaPainel - alturaTitulo - alturaCreditos) / 2;
    return {QPoint(left, top), QPoint(left, top + alturaTitulo)};
}

} // namespace tarvo::ui

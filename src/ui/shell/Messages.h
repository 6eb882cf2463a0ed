#pragma once
// Modal message boxes with the program's captions, and the handling of
// errors that escape a command.
#include <QString>
#include <exception>

class QWidget;

namespace tarvo::ui {

void mostrarMensagem(QWidget* parent, const QString& caption, const QString& text);
void mostrarErro(QWidget* parent, const QString& caption, const QString& text);
bool confirmar(QWidget* parent, const QString& caption, const QString& text); // Yes/No
// Shows any exception as a message box; used around every command.
void mostrarExcecao(QWidget* parent, const std::exception& e);

// The wait cursor for as long as the object lives: set when it is made,
// restored when it goes, also when an exception leaves its scope.
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// Runs a command; an exception it throws is shown and the program goes on.
template <typename F> bool comando(QWidget* parent, F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        mostrarExcecao(parent, e);
        return false;
    }
}

} // namespace tarvo::ui

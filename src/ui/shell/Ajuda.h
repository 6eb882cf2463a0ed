#pragma once
// The help window (F1): the program's workflow, from data in to the outputs,
// read from the help document built into the program.
#include <QDialog>

class QTextBrowser;

namespace tarvo::ui {

class TAjuda : public QDialog {
    Q_OBJECT
public:
    explicit TAjuda(QWidget* parent = nullptr);
    // The one help window, shown and raised.
    static TAjuda* mostrar(QWidget* parent);
    QTextBrowser* txtAjuda;
};

// The help document's text (Markdown).
QString textoAjuda();

// F1 on `janela` (and its children) opens the help window.
void instalarAjuda(QWidget* janela);

} // namespace tarvo::ui

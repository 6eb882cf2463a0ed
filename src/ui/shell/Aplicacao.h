#pragma once
// Start-up shared by both programs: the application object that turns an
// exception escaping a command into a message box, and the command line.
#include <QApplication>

namespace tarvo::ui {

class Aplicacao : public QApplication {
public:
    Aplicacao(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Reads --config FILE and --data DIR and sets up the shared context;
// the configuration file defaults to "<program>.INI" (see README).
// Returns false (after printing the usage) on bad arguments.
bool configurarInicio(const QStringList& args, bool lite);

} // namespace tarvo::ui

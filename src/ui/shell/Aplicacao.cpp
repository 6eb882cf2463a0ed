#include "ui/shell/Aplicacao.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "db/config.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

Aplicacao::Aplicacao(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Curva Tarvo para Windows"));
    setApplicationDisplayName(QStringLiteral("Curva Tarvo para Windows"));
    // Qt's own dialogs (files, colours, message box buttons) speak Portuguese too
    auto tradutor = new QTranslator(this);
    if (tradutor->load(QStringLiteral("qtbase_pt_BR"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(tradutor);
}

// Qt's event dispatch is not exception-safe: every command and handler
// guards itself (comando, Messages.h). An exception that still gets here is
// a fault of the program; it is logged and the event is dropped.
bool Aplicacao::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exceção não tratada por um comando (evento %d): %s\n",
                     static_cast<int>(event->type()), e.what());
    } catch (...) {
        std::fprintf(stderr, "Exceção desconhecida não tratada por um comando (evento %d)\n",
                     static_cast<int>(event->type()));
    }
    return false;
}

bool configurarInicio(const QStringList& args, bool lite) {
    auto& ctx = app();
    ctx.lite = lite;
    // the program's own file, not argv[0]: a program started through PATH has
    // a bare name there, which would put the configuration in the current folder
    QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                               : QFileInfo(args.value(0)).absoluteFilePath();
    ctx.configFile = QString::fromStdString(db::defaultConfigFile(exe.toStdString()).string());
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == "--config" || a == "--data") && i + 1 < args.size()) {
            QString v = args[++i];
            if (a == "--config")
                ctx.configFile = QFileInfo(v).absoluteFilePath();
            else
                ctx.dataOverride = QFileInfo(v).absoluteFilePath();
        } else {
            std::fprintf(stderr, "uso: %s [--config ARQUIVO.INI] [--data DIRETÓRIO]\n",
                         qPrintable(QFileInfo(exe).fileName()));
            return false;
        }
    }
    return true;
}

} // namespace tarvo::ui

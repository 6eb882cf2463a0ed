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

bool Aplicacao::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        mostrarExcecao(activeWindow(), e);
    } catch (...) {
        mostrarErro(activeWindow(), QStringLiteral("Erro"), QStringLiteral("Erro desconhecido."));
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

/*
 * Chooses and stores the data directory of the program. localizacaoDados and mudarLocalizacaoDados
 * consult the --data override in app() and the configured path, then go through escolherDiretorio.
 * That function runs a non-native folder dialog and uses dentroDaRaiz to keep both browsing and
 * the accepted choice inside a root. A confirmed choice is written to the configuration file with
 * db::writeDataDir.
 */
#include "ui/shell/EscolherDiretorio.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "db/config.h"
#include "ui/shell/AppContext.h"
#include "ui/shell/Messages.h"

namespace tarvo::ui {

// Both paths are made absolute and cleaned before comparing. The root gets a trailing '/' so that
// a sibling does not count as inside: "/dados2" does not start with "/dados/". The comparison is
// case-sensitive.
bool dentroDaRaiz(const QString& path, const QString& root) {
    if (root.isEmpty()) return true;
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    if (p == r) return true;
    if (!r.endsWith('/')) r += '/';
    return p.startsWith(r);
}

std::optional<QString> escolherDiretorio(QWidget* parent, const QString& raizPedida) {
    // a root that no longer exists (a stored folder removed or renamed)
    // restricts nothing: any existing folder may be chosen
    const QString raiz = QFileInfo(raizPedida).isDir() ? raizPedida : QString();
    QFileDialog dlg(parent, QStringLiteral("Escolha o diretório de dados:"));
    dlg.setObjectName("EscolherDiretorio");
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Escolha o diretório de dados:"));
    if (!raiz.isEmpty() && QFileInfo(raiz).isDir()) {
        dlg.setDirectory(raiz);
        // keep the user inside the root: going above it jumps back
        QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&dlg, raiz](const QString& d) {
            if (!dentroDaRaiz(d, raiz)) dlg.setDirectory(raiz);
        });
    }
    // A choice outside the root sends the dialog back to the root and reopens it; with an empty
    // root dentroDaRaiz is always true, so the first accepted choice is returned.
    while (dlg.exec() == QDialog::Accepted) {
        const QStringList files = dlg.selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        QString chosen = QDir::toNativeSeparators(QDir::cleanPath(files.first()));
        if (dentroDaRaiz(chosen, raiz)) return chosen;
        dlg.setDirectory(raiz);
    }
    return std::nullopt;
}

std::optional<QString> localizacaoDados(QWidget* parent, const QString& raizPrimeiraVez) {
    // The --data override wins and nothing is written to the configuration.
    if (app().dataOverride) return *app().dataOverride;
    // kNotConfigured is both the default and the marker, so reading it back means no "PATH" is
    // stored.
    auto path = qs(db::readDataPath(ss(app().configFile), db::kNotConfigured));
    if (path != QLatin1String(db::kNotConfigured)) return path;
    mostrarErro(parent, QStringLiteral("Erro"),
                QStringLiteral("É necessário configurar a localização do banco de dados da aplicação!"));
    auto chosen = escolherDiretorio(parent, raizPrimeiraVez);
    if (chosen) db::writeDataDir(ss(app().configFile), ss(*chosen));
    return chosen;
}

std::optional<QString> mudarLocalizacaoDados(QWidget* parent) {
    // The root is the override when one is set, else the configured path read with an empty
    // default; an empty or missing root leaves any folder choosable.
    QString atual = app().dataOverride ? *app().dataOverride
                                       : qs(db::readDataPath(ss(app().configFile), ""));
    auto chosen = escolherDiretorio(parent, atual);
    if (!chosen) return std::nullopt;
    db::writeDataDir(ss(app().configFile), ss(*chosen));
    // The override is dropped so that later lookups in this run read the newly written directory.
    app().dataOverride.reset();
    return chosen;
}

} // namespace tarvo::ui

#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace tarvo::ui {

// The folder chooser "Escolha o diretório de dados:". With a root that
// exists, only that folder or one inside it can be chosen; a root that no
// longer exists restricts nothing.
std::optional<QString> escolherDiretorio(QWidget* parent, const QString& raiz = QString());
// The data directory of this run: --data, else "PATH" of the configuration
// file; on the first run the message and the folder chooser (rooted at
// `raizPrimeiraVez`), whose choice is written to the configuration. Nothing
// when the user cancels the chooser.
std::optional<QString> localizacaoDados(QWidget* parent, const QString& raizPrimeiraVez);
// "Localização de dados": the chooser rooted at the configured directory; the
// choice is written to the configuration and replaces --data. Nothing when cancelled.
std::optional<QString> mudarLocalizacaoDados(QWidget* parent);

// True when `path` is `root` or lies inside it.
bool dentroDaRaiz(const QString& path, const QString& root);

} // namespace tarvo::ui

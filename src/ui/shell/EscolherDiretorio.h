#pragma once
#include <QString>
#include <optional>

class QWidget;

namespace tarvo::ui {

// The folder chooser "Escolha o diretório de dados:". With a root, only that
// folder or one inside it can be chosen.
std::optional<QString> escolherDiretorio(QWidget* parent, const QString& raiz = QString());
// True when `path` is `root` or lies inside it.
bool dentroDaRaiz(const QString& path, const QString& root);

} // namespace tarvo::ui

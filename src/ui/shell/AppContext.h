#pragma once
// What the whole program shares at run time: the main data module, the
// configuration file and the number formats of the user interface.
#include <QLocale>
#include <QString>
#include <optional>

#include "db/datamodule.h"

namespace tarvo::ui {

struct AppContext {
    db::TDM dm;                       // the main data module
    QString configFile;               // "<program>.INI"
    std::optional<QString> dataOverride; // --data DIR for this run only
    bool lite = false;                // the earlier modal build
};

// The one context of this process (set up by main before any window exists).
AppContext& app();

// Numbers shown and typed in windows use the system's decimal separator;
// dates are always "dd/mm/yyyy".
QLocale uiLocale();
QString fmtNumber(double v, int decimals);
// A typed number with the system's separator only: under a comma a point is
// refused (never read as a decimal point, nor as a thousands separator).
std::optional<double> parseUiNumber(const QString& text);
// The message for a typed number parseUiNumber refused: "Use vírgula como
// separador decimal" when a point was typed under a comma, else `mensagem`.
QString mensagemNumeroInvalido(const QString& text, const QString& mensagem);
// A number text the core wrote with a point ("0.49%", "1.2E-05"), with the
// system's separator for the screen.
QString numeroTela(const std::string& texto);
QString fmtDate(const std::optional<Date>& d);
std::optional<Date> parseUiDate(const QString& text);

QString qs(const std::string& s);
std::string ss(const QString& s);

} // namespace tarvo::ui

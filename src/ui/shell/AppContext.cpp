/*
 * Holds the process-wide context and converts text between the program's own form and the screen's
 * locale, for numbers, dates and strings.
 */
#include "ui/shell/AppContext.h"

#include "entry/digitacao.h"

namespace tarvo::ui {

AppContext& app() {
    static AppContext ctx;
    return ctx;
}

QLocale uiLocale() {
    QLocale l; // the system's, unless a test set another default
    // Without group separators, a comma locale shows 1234.5 as "1234,5" rather than "1.234,5".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString fmtNumber(double v, int decimals) { return uiLocale().toString(v, 'f', decimals); }

namespace {
// Falls back to '.' when the locale's decimal point is not a single ASCII char.
char separadorTela() {
    QString d = uiLocale().decimalPoint();
    return d.size() == 1 && d[0].unicode() < 128 ? static_cast<char>(d[0].unicode()) : '.';
}
} // namespace

std::optional<double> parseUiNumber(const QString& text) {
    return entry::lerNumeroDigitado(ss(text), separadorTela());
}

QString mensagemNumeroInvalido(const QString& text, const QString& mensagem) {
    auto m = entry::mensagemSeparador(ss(text), separadorTela());
    return m.empty() ? mensagem : qs(m) + ".";
}

// Converts '.' only where it has a digit on each side. With ',' as the separator, "2.5 m. Fim."
// becomes "2,5 m. Fim."; the first and last characters are never changed.
QString numeroTela(const std::string& texto) {
    QString s = qs(texto);
    const char sep = separadorTela();
    if (sep == '.') return s;
    // only a point between digits is a decimal point: the sentences of a
    // message keep theirs
    for (qsizetype i = 1; i + 1 < s.size(); ++i)
        if (s[i] == QLatin1Char('.') && s[i - 1].isDigit() && s[i + 1].isDigit()) s[i] = QLatin1Char(sep);
    return s;
}

QString fmtDate(const std::optional<Date>& d) { return d ? qs(d->display()) : QString(); }

std::optional<Date> parseUiDate(const QString& text) { return Date::fromDisplay(ss(text.trimmed())); }

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

} // namespace tarvo::ui

#include "ui/shell/AppContext.h"

namespace tarvo::ui {

AppContext& app() {
    static AppContext ctx;
    return ctx;
}

QLocale uiLocale() {
    QLocale l = QLocale::system();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

QString fmtNumber(double v, int decimals) { return uiLocale().toString(v, 'f', decimals); }

std::optional<double> parseUiNumber(const QString& text) {
    bool ok = false;
    QString t = text.trimmed();
    double v = uiLocale().toDouble(t, &ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok); // a point is accepted too
    if (!ok) return std::nullopt;
    return v;
}

QString fmtDate(const std::optional<Date>& d) { return d ? qs(d->display()) : QString(); }

std::optional<Date> parseUiDate(const QString& text) { return Date::fromDisplay(ss(text.trimmed())); }

QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

} // namespace tarvo::ui

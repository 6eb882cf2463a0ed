#pragma once
// Colours are kept as 24-bit values with red in the low byte and blue in the
// high byte, as the tables and curve files store them.
#include <QColor>
#include <QIcon>

namespace tarvo::ui {

inline QColor corDeValor(double v) {
    auto c = static_cast<unsigned>(static_cast<long long>(v)) & 0xFFFFFFu;
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
inline double valorDeCor(const QColor& c) {
    return static_cast<double>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
// A 16x16 white square with a 12x12 square of the colour from pixel 2 to 13.
QIcon amostraDeCor(const QColor& c);

} // namespace tarvo::ui

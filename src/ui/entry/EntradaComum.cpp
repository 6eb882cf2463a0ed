/*
 * Keeps the positioned station as one function-local static id and reports it only while the
 * database is open and still holds that station; separadorDecimal reduces the locale's decimal
 * point to a single character.
 */
#include "ui/entry/EntradaComum.h"

#include "ui/shell/AppContext.h"

namespace tarvo::ui {

namespace {
std::optional<int64_t>& posicao() {
    static std::optional<int64_t> p;
    return p;
}
} // namespace

std::optional<int64_t> estacaoPosicionada() {
    auto& p = posicao();
    if (!p || !app().dm.isOpen() || !app().dm.estacaoPorId(*p)) return std::nullopt;
    return p;
}

bool posicionarEstacao(int64_t idEstacao) {
    auto& p = posicao();
    if (app().dm.isOpen() && app().dm.estacaoPorId(idEstacao)) {
        p = idEstacao;
        return true;
    }
    p.reset();
    return false;
}

void esquecerEstacaoPosicionada() { posicao().reset(); }

char separadorDecimal() {
    QString d = uiLocale().decimalPoint();
    // A separator of more than one character, or one outside ASCII, falls back to a point.
    if (d.size() == 1 && d[0].unicode() < 128) return static_cast<char>(d[0].unicode());
    return '.';
}

} // namespace tarvo::ui

/*
 * Converts the texts typed into entry fields into numbers, station codes and measurement rows, and
 * back. lerNumeroDigitado accepts the machine's decimal separator or a point. lerCampoNumerico
 * adds the required, range and integer checks and reports the first problem as an ErroCampo naming
 * the field. lerMedida applies it field by field in dialog order. textoNumero and textosMedida go
 * the other way, so a stored measurement can be shown in the same fields.
 */
#include "entry/digitacao.h"

#include <cmath>
#include <limits>

#include "common/numtext.h"

namespace tarvo::entry {

// With sep ',': "1,5" becomes "1.5", read as 1.5. "1.234,5" has two separators and is refused, so
// digit grouping is not accepted. With sep '.', the text goes to parseNumber unchanged. Infinite
// and NaN results are refused.
std::optional<double> lerNumeroDigitado(std::string_view text, char sep) {
    std::string t(trim(text));
    if (t.empty()) return std::nullopt;
    if (sep != '.') {
        // one separator at most: the machine's or a point, not both
        size_t n = 0;
        for (char& c : t)
            if (c == sep || c == '.') {
                c = '.';
                ++n;
            }
        if (n > 1) return std::nullopt;
    }
    auto v = parseNumber(t);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

// ---------------------------------------------------------------- stations

std::optional<int64_t> lerCodigoEstacao(std::string_view text) {
    // Accepts only values that fit in 32 bits, although the result type is int64_t. For example,
    // 58110002 passes and 3000000000 does not.
    auto v = parseInteger(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return *v;
}

std::string mensagemCodigoInvalido(std::string_view text) {
    std::string t(trim(text));
    if (t.empty()) return "Digite o código da estação.";
    return "O código da estação \"" + t + "\" não é válido: digite um número inteiro.";
}

// A code of 0 is refused only when the user did not type it; a typed 0 passes.
std::string conferirEstacao(bool codigoDigitado, int64_t codigo) {
    if (!codigoDigitado && codigo == 0) return "Deve ser escolhido algum código para a estação!";
    return {};
}

// ---------------------------------------------------------------- measurements

const char* nomeCampoMedida(int campo) {
    static const char* const nomes[cmTotal] = {"Número", "Data", "Cota", "Vazão", "Área",
                                                "Velocidade"};
    // An out-of-range index gives an empty name instead of reading past the array.
    return campo >= 0 && campo < cmTotal ? nomes[campo] : "";
}

namespace {
std::string aspas(std::string_view s) { return "\"" + std::string(s) + "\""; }
} // namespace

// A blank optional field clears out and succeeds, while a blank required field is an error. The
// checks run in this order: parse, maximum, minimum, integer. out is written only on success, so a
// failed read leaves its previous value in place.
std::optional<ErroCampo> lerCampoNumerico(std::string_view texto, int campo,
                                          const std::string& nome, char sep, bool obrigatorio,
                                          bool inteiro, std::optional<double>& out) {
    std::string_view txt = trim(texto);
    if (txt.empty()) {
        if (obrigatorio)
            return ErroCampo{campo, "Preencha o campo " + aspas(nome) + ".", "Erro"};
        out.reset();
        return std::nullopt;
    }
    auto v = lerNumeroDigitado(txt, sep);
    if (!v)
        return ErroCampo{campo,
                         "O valor " + aspas(txt) + " do campo " + aspas(nome) +
                             " não é um número válido.",
                         "Erro"};
    if (*v > kValorMaximo) return ErroCampo{campo, "Valor acima do máximo", ""};
    if (*v < -kValorMaximo) return ErroCampo{campo, "Valor abaixo do mínimo", ""};
    // For example, "12,5" in an integer field fails and "12,0" passes as 12.
    if (inteiro && *v != std::trunc(*v))
        return ErroCampo{campo,
                         "O campo " + aspas(nome) + " deve conter um número inteiro (digitado " +
                             aspas(txt) + ").",
                         "Erro"};
    // -0.0 compares equal to 0, so it is stored as +0.0.
    out = *v == 0 ? 0.0 : *v; // no negative zero
    return std::nullopt;
}

namespace {
// Reads one numeric field of the measurement dialog.
std::optional<ErroCampo> numero(const MedidaDigitada& t, int campo, char sep, bool obrigatorio,
                                bool inteiro, std::optional<double>& out) {
    return lerCampoNumerico(t.textos[campo], campo, nomeCampoMedida(campo), sep, obrigatorio,
                            inteiro, out);
}
} // namespace

// Reads the fields in dialog order and returns the first error, so the message points at the
// earliest bad field. m is written only after every field passed, so a failed read leaves it
// untouched. Número, Cota and Vazão are required. Data, Área and Velocidade become empty when left
// blank.
std::optional<ErroCampo> lerMedida(const MedidaDigitada& t, char sep, db::Medida& m) {
    std::optional<double> num, cota, vazao, area, vel;
    std::optional<Date> data;
    if (auto e = numero(t, cmNumero, sep, true, true, num)) return e;
    std::string_view dt = trim(t.textos[cmData]);
    if (!dt.empty()) {
        data = Date::fromDisplay(dt);
        if (!data)
            return ErroCampo{cmData,
                             "A data " + aspas(dt) +
                                 " do campo \"Data\" não é válida: use o formato dd/mm/aaaa.",
                             "Erro"};
    }
    if (auto e = numero(t, cmCota, sep, true, false, cota)) return e;
    if (auto e = numero(t, cmVazao, sep, true, false, vazao)) return e;
    if (auto e = numero(t, cmArea, sep, false, false, area)) return e;
    if (auto e = numero(t, cmVelocidade, sep, false, false, vel)) return e;
    m.Numero = *num;
    m.Data = data;
    m.Cota = *cota;
    m.Vazao = *vazao;
    m.Area = area;
    m.Velocidade = vel;
    return std::nullopt;
}

// Uses the given number of decimals unless that loses the value when parsed back. 12.345 with 2
// decimals gives "12.35", which reads back differently, so shortest gives "12.345". 12.5 gives
// "12.50". The separator is swapped in last.
std::string textoNumero(double v, int decimais, char sep) {
    std::string s = fixed(v, decimais);
    auto back = parseNumber(s);
    if (!back || *back != v) s = shortest(v);
    if (sep != '.')
        for (char& c : s)
            if (c == '.') c = sep;
    return s;
}

// Número and Cota are shown with no decimals and the other values with two, but textoNumero keeps
// more digits when needed: a Cota of 123.4 shows as "123.4". A missing date, area or velocity
// shows as a blank field.
MedidaDigitada textosMedida(const db::Medida& m, char sep) {
    MedidaDigitada t;
    t.textos[cmNumero] = textoNumero(m.Numero, 0, sep);
    t.textos[cmData] = m.Data ? m.Data->display() : std::string();
    t.textos[cmCota] = textoNumero(m.Cota, 0, sep);
    t.textos[cmVazao] = textoNumero(m.Vazao, 2, sep);
    t.textos[cmArea] = m.Area ? textoNumero(*m.Area, 2, sep) : std::string();
    t.textos[cmVelocidade] = m.Velocidade ? textoNumero(*m.Velocidade, 2, sep) : std::string();
    return t;
}

} // namespace tarvo::entry

/*
 * Formats doubles without the locale, using two passes of std::to_chars. A scientific pass rounds
 * to the wanted significant digits and gives the decimal exponent. That exponent chooses between a
 * mantissa-with-E text and a fixed text printed from the rounded value. Both functions write
 * non-finite values as NAN, INF or -INF, and put in the decimal separator last by replacing '.'.
 */
#include "fitting/formato.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvo::fitting {

namespace {
std::string trocarSeparador(std::string s, char sep) {
    // std::to_chars always writes '.', whatever the locale, so this replacement is the only place
    // the separator enters; the exponent part holds no '.'.
    if (sep != '.')
        for (auto& c : s)
            if (c == '.') c = sep;
    return s;
}
} // namespace

std::string FormatarFixo(double v, int precisao, int decimais, char separador) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
    if (precisao < 1) precisao = 1;
    char buf[512];
    // Round to the significant digits first.
    auto [p1, e1] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precisao - 1);
    std::string sci(buf, p1);
    double arred = 0;
    // Parsing the scientific text back gives the already rounded value for the fixed pass:
    // 123456.789 at 7 digits becomes 123456.8, then "123456.80" with 2 decimals.
    std::from_chars(sci.data(), sci.data() + sci.size(), arred);
    const auto posE = sci.find('e');
    const int exp10 = std::atoi(sci.c_str() + posE + 1);
    // exp10 ≥ precisao means more integer digits than the precision; a value that rounds to zero
    // always takes the fixed path.
    if (arred != 0 && exp10 >= precisao) {
        // More integer digits than the precision: scientific notation.
        std::string mant = sci.substr(0, posE);
        if (mant.find('.') != std::string::npos) {
            while (!mant.empty() && mant.back() == '0') mant.pop_back();
            if (!mant.empty() && mant.back() == '.') mant.pop_back();
        }
        char ex[16];
        // The exponent gets at least two digits and always a sign: "E+10", "E-07".
        std::snprintf(ex, sizeof ex, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        return trocarSeparador(mant + ex, separador);
    }
    auto [p2, e2] = std::to_chars(buf, buf + sizeof buf, arred, std::chars_format::fixed, decimais);
    std::string s(buf, p2);
    // Drops the minus from a text that rounded to zero: −0.001 with 2 decimals gives "-0.00",
    // written as "0.00".
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return trocarSeparador(s, separador);
}

std::string FormatarSignificativos(double v, int digitos, char separador) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF");
    if (digitos < 1) digitos = 1;
    // Zero is written as "0" directly, without going through the exponent test.
    if (v == 0) return "0";
    char buf[512];
    auto [p1, e1] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digitos - 1);
    std::string sci(buf, p1);
    const auto posE = sci.find('e');
    const int exp10 = std::atoi(sci.c_str() + posE + 1);
    auto semZeros = [](std::string t) {
        if (t.find('.') != std::string::npos) {
            while (!t.empty() && t.back() == '0') t.pop_back();
            if (!t.empty() && t.back() == '.') t.pop_back();
        }
        return t;
    };
    // Exponents from −4 through digitos−1 are written in fixed form; any other exponent takes
    // scientific notation.
    if (exp10 < -4 || exp10 >= digitos) {
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exp10 < 0 ? '-' : '+', std::abs(exp10));
        return trocarSeparador(semZeros(sci.substr(0, posE)) + ex, separador);
    }
    double arred = 0;
    std::from_chars(sci.data(), sci.data() + sci.size(), arred);
    auto [p2, e2] = std::to_chars(buf, buf + sizeof buf, arred, std::chars_format::fixed,
                                  digitos - 1 - exp10);
    return trocarSeparador(semZeros(std::string(buf, p2)), separador);
}

} // namespace tarvo::fitting

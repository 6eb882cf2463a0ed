/*
 * Converts numbers to and from text with std::to_chars and std::from_chars, which ignore the
 * locale, and adds small ASCII string helpers.
 */
#include "common/numtext.h"

#include <cctype>
#include <charconv>

namespace tarvo {

std::string shortest(double v) {
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // A failed conversion gives "0" rather than an exception.
    if (ec != std::errc()) return "0";
    return std::string(buf, p);
}

std::string fixed(double v, int decimals) {
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    // When the fixed text does not fit the buffer, the shortest form is used instead, so very
    // large values may come back in exponent notation.
    if (ec != std::errc()) return shortest(v);
    std::string s(buf, p);
    // Only a sign followed by nothing but zeros and points is stripped: -0.001 with 2 decimals
    // gives "-0.00" and then "0.00".
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1); // no "-0.00"
    return s;
}

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    // from_chars rejects a leading '+', so one is removed here. Any character left unparsed,
    // trailing text included, gives nothing.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<long long> parseInteger(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return v;
}

} // namespace tarvo

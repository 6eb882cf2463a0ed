#pragma once
// Locale-independent number text: file formats and SQL never follow the
// process locale, so they go through these.
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

// Shortest text that reads back to the same double ("3", "0.1", "1e-05").
std::string shortest(double v);
// Fixed number of decimals, point as separator.
std::string fixed(double v, int decimals);
// Parses a whole text as a number with a point (leading/trailing blanks allowed,
// sign and exponent accepted). Nothing when the text is not a number.
std::optional<double> parseNumber(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

std::string_view trim(std::string_view s);
std::string upper(std::string_view s);

} // namespace tarvo

/*
 * Parses and formats calendar dates and converts them to and from day serials. The three text
 * parsers share threeFields: it splits on a separator, reads each part with field under per-part
 * digit limits, reorders the parts into year, month and day, and refuses dates that valid()
 * rejects. Serials pass through days since 1970-01-01 counted in 400-year eras.
 * translateDateLiterals relies on fromMonthFirst to rewrite quoted literals.
 */
#include "common/date.h"

#include <charconv>
#include <cstdio>

namespace tarvo {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Reads an unsigned decimal field of 1..maxDigits digits.
std::optional<int> field(std::string_view s, size_t minDigits, size_t maxDigits) {
    if (s.size() < minDigits || s.size() > maxDigits) return std::nullopt;
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// order[0], order[1] and order[2] give the part indexes holding year, month and day. For example,
// fromDisplay on "25/12/1999" has order {2,1,0} and builds year 1999, month 12, day 25. The third
// part takes the rest of the text, so "1/2/3/2000" fails on "3/2000".
std::optional<Date> threeFields(std::string_view text, char sep, int order[3], size_t minLen[3],
                                size_t maxLen[3]) {
    std::string_view parts[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        size_t end = i < 2 ? text.find(sep, start) : text.size();
        // Fewer than two separators means there is no third part.
        if (end == std::string_view::npos) return std::nullopt;
        parts[i] = text.substr(start, end - start);
        start = end + 1;
    }
    int v[3];
    for (int i = 0; i < 3; ++i) {
        auto f = field(parts[i], minLen[i], maxLen[i]);
        if (!f) return std::nullopt;
        v[i] = *f;
    }
    Date d{v[order[0]], v[order[1]], v[order[2]]};
    if (!d.valid()) return std::nullopt;
    return d;
}

} // namespace

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Returning 0 for a bad month makes valid() fail for every day.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeap(year) ? 29 : days[month - 1];
}

bool Date::valid() const {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

std::string Date::iso() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return buf;
}

std::string Date::display() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, month, year);
    return buf;
}

std::optional<Date> Date::fromIso(std::string_view text) {
    // Only the first ten characters are read, so "1999-12-25T10:00" parses as 1999-12-25.
    if (text.size() > 10) text = text.substr(0, 10); // tolerate a time part
    int order[3] = {0, 1, 2};
    size_t mn[3] = {4, 2, 2}, mx[3] = {4, 2, 2};
    return threeFields(text, '-', order, mn, mx);
}

std::optional<Date> Date::fromDisplay(std::string_view text) {
    int order[3] = {2, 1, 0};
    size_t mn[3] = {1, 1, 4}, mx[3] = {2, 2, 4};
    return threeFields(text, '/', order, mn, mx);
}

std::optional<Date> Date::fromMonthFirst(std::string_view text) {
    int order[3] = {2, 0, 1};
    size_t mn[3] = {1, 1, 4}, mx[3] = {2, 2, 4};
    return threeFields(text, '/', order, mn, mx);
}

// Civil-from-days after H. Hinnant; day 0 of the serial is 1899-12-30.
long Date::serial() const {
    // Counting the year from March puts February last, so leap days need no special case. As an
    // example, 1970-01-01 gives y 1969, era 4, yoe 369, mp 10, doy 306 and doe 135080. Then 584388
    // + 135080 - 719468 is 0, so the serial is 25569.
    int y = year - (month <= 2);
    long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = static_cast<unsigned>(y - era * 400);
    unsigned mp = static_cast<unsigned>(month + (month > 2 ? -3 : 9));
    unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(day) - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long daysFromEpoch = era * 146097 + static_cast<long>(doe) - 719468; // since 1970-01-01
    return daysFromEpoch + 25569;
}

Date Date::fromSerial(long serial) {
    // This is the inverse of serial(): subtracting 25569 gives days since 1970-01-01, and adding
    // 719468 shifts them to days since 0000-03-01. Serial 25569 gives 1970-01-01.
    long z = serial - 25569 + 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = static_cast<long>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return Date{static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Both single- and double-quoted date literals come out single-quoted in ISO form. For example,
// "12/25/1999" becomes '1999-12-25'. Any other quoted text, with its quotes, is copied unchanged.
// An unterminated quote copies the rest of the text as is.
std::string translateDateLiterals(std::string_view sql) {
    std::string out;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            size_t end = sql.find(c, i + 1);
            if (end == std::string_view::npos) {
                out.append(sql.substr(i));
                break;
            }
            std::string_view inner = sql.substr(i + 1, end - i - 1);
            if (auto d = Date::fromMonthFirst(inner)) {
                out += '\'';
                out += d->iso();
                out += '\'';
            } else {
                out.append(sql.substr(i, end - i + 1));
            }
            i = end + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace tarvo

#pragma once
// Calendar dates without time. Stored in the database as ISO "YYYY-MM-DD" text,
// shown and typed as "dd/mm/yyyy" whatever the machine's regional settings.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;

    bool valid() const;
    auto operator<=>(const Date&) const = default;

    std::string iso() const;     // "YYYY-MM-DD"
    std::string display() const; // "dd/mm/yyyy"

    static std::optional<Date> fromIso(std::string_view text);
    // Day first, "/" separated; the year has four digits (one or two-digit day and month).
    static std::optional<Date> fromDisplay(std::string_view text);
    // Month first ("12/25/1999"), the form of date literals in stored SQL texts.
    static std::optional<Date> fromMonthFirst(std::string_view text);
    // Days since 1899-12-30 (the serial used by spreadsheets and Access).
    long serial() const;
    static Date fromSerial(long serial);
};

int daysInMonth(int year, int month);

// Rewrites every quoted month-first date literal ('12/25/1999') of an SQL text
// into ISO form ('1999-12-25') so that it compares with the stored dates.
std::string translateDateLiterals(std::string_view sql);

} // namespace tarvo

// Set-Cookie dates as browsers read them: the tokens of any order and delimiters, a time, a day,
// a month name and a year, two-digit years in 1970 to 2069.
#include "net/cookie_date.hpp"

#include <array>
#include <string>

#include "common/text/ascii.hpp"
#include "common/time/point_in_time.hpp"

namespace skinledger {

namespace {

bool isDateDelimiter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) ||
           (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

// Reads minDigits..maxDigits digits at the start of token; the rest must not start with a digit.
std::optional<int> leadingNumber(std::string_view& token, std::size_t minDigits,
                                 std::size_t maxDigits) {
    std::size_t count = 0;
    int value = 0;
    while (count < token.size() && isAsciiDigit(token[count]) && count < maxDigits)
        value = value * 10 + (token[count++] - '0');
    if (count < minDigits || (count < token.size() && isAsciiDigit(token[count])))
        return std::nullopt;
    token.remove_prefix(count);
    return value;
}

struct DateParts {
    std::optional<std::array<int, 3>> time;
    std::optional<int> day, month, year;
};

bool readTime(std::string_view token, DateParts& parts) {
    std::array<int, 3> hms{};
    for (int i = 0; i < 3; ++i) {
        auto number = leadingNumber(token, 1, 2);
        if (!number)
            return false;
        hms[i] = *number;
        if (i < 2) {
            if (!token.starts_with(':'))
                return false;
            token.remove_prefix(1);
        }
    }
    parts.time = hms;
    return true;
}

std::optional<int> monthOf(std::string_view token) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return std::nullopt;
    std::string prefix = toLowerAscii(token.substr(0, 3));
    for (int i = 0; i < 12; ++i)
        if (prefix == months[i])
            return i + 1;
    return std::nullopt;
}

void readDateToken(std::string_view token, DateParts& parts) {
    if (!parts.time && readTime(token, parts))
        return;
    std::string_view rest = token;
    if (!parts.day)
        if (auto day = leadingNumber(rest, 1, 2)) {
            parts.day = day;
            return;
        }
    if (!parts.month)
        if (auto month = monthOf(token)) {
            parts.month = month;
            return;
        }
    rest = token;
    if (!parts.year)
        parts.year = leadingNumber(rest, 2, 4);
}

} // namespace

std::optional<std::int64_t> parseCookieDate(std::string_view text) {
    DateParts parts;
    std::size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && isDateDelimiter(text[start]))
            ++start;
        std::size_t end = start;
        while (end < text.size() && !isDateDelimiter(text[end]))
            ++end;
        if (end > start)
            readDateToken(text.substr(start, end - start), parts);
        start = end;
    }
    if (!parts.time || !parts.day || !parts.month || !parts.year)
        return std::nullopt;
    int year = *parts.year;
    year += year >= 70 && year <= 99 ? 1900 : year <= 69 ? 2000 : 0;
    const auto [hour, minute, second] = *parts.time;
    if (year < 1601 || hour > 23 || minute > 59 || second > 59 ||
        !isCalendarDay(year, *parts.month, *parts.day))
        return std::nullopt;
    return daysFromCivil(year, *parts.month, *parts.day) * 86400 + hour * 3600 + minute * 60 +
           second;
}

} // namespace skinledger

// Lenient reading of date-time text: settings, BUFF sale times and Steam time stamps written out
// as decimal digits.
#include "common/time/parse_local_time.hpp"

#include <cstdint>
#include <string>

#include "common/text/ascii.hpp"
#include "common/time/time_fields.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool allDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Zone abbreviations that name one offset only; ambiguous ones such as CST (China or the
// American Central zone) are refused rather than guessed.
std::optional<std::int32_t> abbreviationOffset(std::string_view name) {
    struct Zone {
        std::string_view name;
        std::int32_t offsetSeconds;
    };
    static constexpr Zone zones[] = {{"UTC", 0},        {"GMT", 0},        {"UT", 0},
                                     {"Z", 0},          {"HKT", 8 * 3600}, {"SGT", 8 * 3600},
                                     {"JST", 9 * 3600}, {"KST", 9 * 3600}};
    for (const Zone& zone : zones)
        if (zone.name == name)
            return zone.offsetSeconds;
    return std::nullopt;
}

// +08:00, +0800 or +08.
std::optional<std::int32_t> numericOffset(TimeScanner& s) {
    const bool negative = s.take('-');
    if (!negative)
        s.take('+');
    int hours = 0, minutes = 0;
    if (!s.fixedField(hours, 2))
        return std::nullopt;
    const bool minutesFollow = s.take(':') || s.digitRun() > 0;
    if (minutesFollow && !s.fixedField(minutes, 2))
        return std::nullopt;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    const std::int32_t seconds = hours * 3600 + minutes * 60;
    return negative ? -seconds : seconds;
}

std::optional<std::int32_t> zoneOffset(TimeScanner& s) {
    if (s.peek() == '+' || s.peek() == '-')
        return numericOffset(s);
    const std::size_t start = s.at;
    while (isLetter(s.peek()))
        ++s.at;
    return abbreviationOffset(s.text.substr(start, s.at - start));
}

// year-month-day with "-" or "/", or month/day/year; tells which separator the date used.
bool date(TimeScanner& s, TimeFields& f, char& separator) {
    if (s.digitRun() == 4) {
        separator = s.text.size() > 4 ? s.text[4] : '\0';
        return (separator == '-' || separator == '/') && s.yearMonthDay(f, separator);
    }
    separator = '/';
    if (!s.field(f.month, 1, 2) || !s.take('/') || !s.field(f.day, 1, 2) || !s.take('/'))
        return false;
    auto year = s.number(4, 4);
    f.year = year.value_or(0);
    return year.has_value();
}

std::optional<TimeFields> layout(std::string_view text) {
    TimeScanner s{text};
    TimeFields f;
    char separator = '\0';
    if (!date(s, f, separator))
        return std::nullopt;
    if (s.atEnd())
        return f;
    // The letter T joins date and time only in the form with hyphens.
    if (!(separator == '-' && s.take('T')) && !s.takeSpaces())
        return std::nullopt;
    if (!s.clock(f, false))
        return std::nullopt;
    s.takeSpaces();
    if (!s.atEnd() && !(f.offsetSeconds = zoneOffset(s)))
        return std::nullopt;
    if (!s.atEnd())
        return std::nullopt;
    return f;
}

// yyyy, yyyymmdd or yyyymmddhhmmss.
TimeFields compactFields(std::string_view digits) {
    auto pair = [&](std::size_t from) {
        return (digits[from] - '0') * 10 + (digits[from + 1] - '0');
    };
    TimeFields f;
    f.year = pair(0) * 100 + pair(2);
    if (digits.size() >= 8) {
        f.month = pair(4);
        f.day = pair(6);
    }
    if (digits.size() >= 14) {
        f.hour = pair(8);
        f.minute = pair(10);
        f.second = pair(12);
    }
    return f;
}

std::optional<PointInTime> fromFields(const TimeFields& f) {
    if (!fieldsInRange(f))
        return std::nullopt;
    if (f.offsetSeconds)
        return instantInOffset(f, *f.offsetSeconds);
    auto seconds = platform::localToUtc(f.year, f.month, f.day, f.hour, f.minute, f.second);
    if (!seconds)
        return std::nullopt;
    return localTimeAt(*seconds, f.nanos);
}

// A count since the Unix epoch in units of 10^-exponent seconds.
std::optional<PointInTime> epochCount(std::string_view digits, int exponent) {
    TimeScanner s{digits};
    auto count = s.number(digits.size(), digits.size());
    if (!count)
        return std::nullopt; // beyond a 64-bit count
    std::int64_t perSecond = 1;
    for (int i = 0; i < exponent; ++i)
        perSecond *= 10;
    const auto nanos = static_cast<std::int32_t>(*count % perSecond * (1000000000 / perSecond));
    return localTimeAt(*count / perSecond, nanos);
}

std::optional<PointInTime> digitsOnly(std::string_view digits) {
    switch (digits.size()) {
    case 4:
    case 8:
    case 14:
        return fromFields(compactFields(digits));
    case 10:
        return epochCount(digits, 0);
    case 13:
        return epochCount(digits, 3);
    case 16:
        return epochCount(digits, 6);
    case 19:
        return epochCount(digits, 9);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<PointInTime> parseLocalTime(std::string_view text) {
    text = trimBlanks(text, asciiWhiteSpace);
    if (text.empty())
        return std::nullopt;
    if (allDigits(text))
        return digitsOnly(text);
    auto fields = layout(text);
    if (!fields)
        return std::nullopt;
    return fromFields(*fields);
}

std::optional<PointInTime> parseLocalTimeDigits(std::int64_t number) {
    // Ten digits are seconds since the epoch (2001 to 2286), every stamp Steam writes today.
    if (number >= 1000000000 && number <= 9999999999)
        return localTimeAt(number, 0);
    return parseLocalTime(std::to_string(number));
}

} // namespace skinledger

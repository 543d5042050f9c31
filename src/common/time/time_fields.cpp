// Date and time fields and the scanner shared by the date-time readers.
#include "common/time/time_fields.hpp"

#include <charconv>

namespace skinledger {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Up to nine digits are kept; further digits are below a nanosecond.
std::int32_t fractionNanos(std::string_view digits) {
    std::int32_t nanos = 0;
    for (std::size_t i = 0; i < 9; ++i)
        nanos = nanos * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return nanos;
}

} // namespace

bool fieldsInRange(const TimeFields& f) {
    return f.year >= 1 && f.year <= 9999 && f.month >= 1 && f.month <= 12 &&
           isCalendarDay(f.year, f.month, f.day) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
           f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

PointInTime instantInOffset(const TimeFields& f, std::int32_t offsetSeconds) {
    const std::int64_t wallClock =
        daysFromCivil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
    return {wallClock - offsetSeconds, f.nanos, offsetSeconds};
}

bool TimeScanner::take(char c) {
    if (atEnd() || text[at] != c)
        return false;
    ++at;
    return true;
}

bool TimeScanner::takeSpaces() {
    const std::size_t start = at;
    while (!atEnd() && text[at] == ' ')
        ++at;
    return at > start;
}

std::size_t TimeScanner::digitRun() const {
    std::size_t end = at;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return end - at;
}

std::optional<std::int64_t> TimeScanner::number(std::size_t minDigits, std::size_t maxDigits) {
    const std::size_t length = digitRun();
    if (length < minDigits || length > maxDigits)
        return std::nullopt;
    std::int64_t value = 0;
    const char* first = text.data() + at;
    if (std::from_chars(first, first + length, value).ec != std::errc())
        return std::nullopt;
    at += length;
    return value;
}

bool TimeScanner::field(int& into, std::size_t minDigits, std::size_t maxDigits) {
    auto value = number(minDigits, maxDigits);
    if (value)
        into = static_cast<int>(*value);
    return value.has_value();
}

bool TimeScanner::fixedField(int& into, std::size_t count) {
    if (digitRun() < count)
        return false;
    TimeScanner part{text.substr(at, count)};
    at += count;
    return part.field(into, count, count);
}

bool TimeScanner::yearMonthDay(TimeFields& fields, char separator) {
    auto year = number(4, 4);
    if (!year)
        return false;
    fields.year = *year;
    return take(separator) && field(fields.month, 1, 2) && take(separator) &&
           field(fields.day, 1, 2);
}

bool TimeScanner::clock(TimeFields& fields, bool secondRequired) {
    if (!field(fields.hour, 1, 2) || !take(':') || !field(fields.minute, 1, 2))
        return false;
    if (!take(':'))
        return !secondRequired;
    if (!field(fields.second, 1, 2))
        return false;
    if (!take('.'))
        return true;
    const std::size_t length = digitRun();
    if (length == 0)
        return false;
    fields.nanos = fractionNanos(text.substr(at, length));
    at += length;
    return true;
}

} // namespace skinledger

// Points in time: civil dates on the proleptic Gregorian calendar (through <chrono>), the two
// written forms the program uses, and instants seen in the computer's local zone.
#include "common/time/point_in_time.hpp"

#include <chrono>
#include <utility>

#include "platform/platform.hpp"

namespace skinledger {

namespace {

namespace chrono = std::chrono;

chrono::year_month_day civilDate(std::int64_t year, int month, int day) {
    return {chrono::year{static_cast<int>(year)}, chrono::month{static_cast<unsigned>(month)},
            chrono::day{static_cast<unsigned>(day)}};
}

// Appends the number, not negative, as at least `width` digits.
void appendDigits(std::string& out, std::int64_t number, std::size_t width) {
    char digits[24];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    if (count < width)
        out.append(width - count, '0');
    while (count > 0)
        out += digits[--count];
}

std::string formatWithSeparators(const PointInTime& time, char dateTimeSeparator,
                                 char timeSeparator) {
    const CivilTime civil = civilTime(time);
    std::string text;
    // The year as four digits at least, with a sign only when before year 0.
    if (civil.year < 0)
        text += '-';
    appendDigits(text, civil.year < 0 ? -static_cast<std::int64_t>(civil.year) : civil.year, 4);
    const std::pair<char, int> parts[] = {{'-', civil.month},
                                          {'-', civil.day},
                                          {dateTimeSeparator, civil.hour},
                                          {timeSeparator, civil.minute},
                                          {timeSeparator, civil.second}};
    for (const auto& [separator, number] : parts) {
        text += separator;
        appendDigits(text, number, 2);
    }
    return text;
}

} // namespace

std::strong_ordering operator<=>(const PointInTime& a, const PointInTime& b) {
    if (auto c = a.seconds <=> b.seconds; c != 0)
        return c;
    return a.nanos <=> b.nanos;
}

bool operator==(const PointInTime& a, const PointInTime& b) {
    return (a <=> b) == 0;
}

CivilTime civilTime(const PointInTime& time) {
    const chrono::sys_seconds local{chrono::seconds{time.seconds + time.offsetSeconds}};
    const chrono::sys_days day = chrono::floor<chrono::days>(local);
    const chrono::year_month_day date{day};
    const chrono::hh_mm_ss clock{local - day};
    return {static_cast<int>(date.year()),
            static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(clock.hours().count()),
            static_cast<int>(clock.minutes().count()),
            static_cast<int>(clock.seconds().count())};
}

std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    return chrono::sys_days{civilDate(year, month, day)}.time_since_epoch().count();
}

bool isCalendarDay(std::int64_t year, int month, int day) {
    return civilDate(year, month, day).ok();
}

std::string formatIsoTime(const PointInTime& time) {
    std::string text = formatWithSeparators(time, 'T', ':');
    if (time.offsetSeconds == 0)
        return text + "Z";
    const std::int64_t magnitude = time.offsetSeconds < 0
                                       ? -static_cast<std::int64_t>(time.offsetSeconds)
                                       : time.offsetSeconds;
    text += time.offsetSeconds < 0 ? '-' : '+';
    appendDigits(text, magnitude / 3600, 2);
    text += ':';
    appendDigits(text, magnitude / 60 % 60, 2);
    return text;
}

std::string formatDateTime(const PointInTime& time, char timeSeparator) {
    return formatWithSeparators(time, ' ', timeSeparator);
}

PointInTime localTimeAt(std::int64_t unixSeconds, std::int32_t nanos) {
    return {unixSeconds, nanos, platform::localOffsetAt(unixSeconds)};
}

PointInTime localNow() {
    auto now = platform::now();
    return localTimeAt(now.seconds, now.nanos);
}

} // namespace skinledger

// Points in time: civil-date arithmetic on the proleptic Gregorian calendar, the two written forms
// the program uses, and instants seen in the computer's local zone.
#include "common/point_in_time.hpp"

#include <cstdio>

#include "platform/platform.hpp"

namespace skinledger {

namespace {

constexpr std::int64_t secondsPerDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

struct CivilDate {
    std::int64_t year;
    int month, day;
};

// Counts in 400-year eras of 146097 days, with years starting in March so that the leap day
// falls at the end of a year.
CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The year as four digits at least, with a sign only when before year 0.
std::string formatYear(std::int64_t year) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, year < 0 ? "-%04lld" : "%04lld",
                  static_cast<long long>(year < 0 ? -year : year));
    return buffer;
}

std::string formatWithSeparators(const PointInTime& time, char dateTimeSeparator,
                                 char timeSeparator) {
    const CivilTime civil = civilTime(time);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "-%02d-%02d%c%02d%c%02d%c%02d", civil.month, civil.day,
                  dateTimeSeparator, civil.hour, timeSeparator, civil.minute, timeSeparator,
                  civil.second);
    return formatYear(civil.year) + buffer;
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
    const std::int64_t local = time.seconds + time.offsetSeconds;
    const std::int64_t days = floorDiv(local, secondsPerDay);
    const std::int64_t secondOfDay = local - days * secondsPerDay;
    const CivilDate date = civilFromDays(days);
    return {date.year,
            date.month,
            date.day,
            static_cast<int>(secondOfDay / 3600),
            static_cast<int>(secondOfDay / 60 % 60),
            static_cast<int>(secondOfDay % 60)};
}

std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

std::string formatIsoTime(const PointInTime& time) {
    std::string text = formatWithSeparators(time, 'T', ':');
    if (time.offsetSeconds == 0)
        return text + "Z";
    const std::int32_t magnitude =
        time.offsetSeconds < 0 ? -time.offsetSeconds : time.offsetSeconds;
    char offset[16];
    std::snprintf(offset, sizeof offset, "%c%02d:%02d", time.offsetSeconds < 0 ? '-' : '+',
                  magnitude / 3600, magnitude / 60 % 60);
    return text + offset;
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

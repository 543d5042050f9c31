// A date and time of day with the offset from UTC it was read with; comparisons compare instants.
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace skinledger {

// Seconds from the Unix epoch back to 0001-01-01T00:00:00Z, the value of a time never set.
inline constexpr std::int64_t unsetSeconds = -62135596800;

struct PointInTime {
    std::int64_t seconds = unsetSeconds; // the instant, seconds since the Unix epoch (UTC)
    std::int32_t nanos = 0;              // 0 to 999,999,999
    std::int32_t offsetSeconds = 0;      // east of UTC, the offset the value is shown in
};

std::strong_ordering operator<=>(const PointInTime& a, const PointInTime& b);
bool operator==(const PointInTime& a, const PointInTime& b);

// Date and time of day as seen in the value's own offset.
struct CivilTime {
    std::int64_t year = 1;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
CivilTime civilTime(const PointInTime& time);
// Days since 1970-01-01 of a proleptic Gregorian date; a day past the month's end counts on into
// the next month. Years lie within +-32767.
std::int64_t daysFromCivil(std::int64_t year, int month, int day);
// Whether the day exists in the month, which is 1 to 12 (29 February in leap years only).
bool isCalendarDay(std::int64_t year, int month, int day);

// "2023-02-22T12:34:56+08:00", or "...Z" for offset zero; no fraction.
std::string formatIsoTime(const PointInTime& time);
// "2023-02-22 12:34:56" with the given separator between hour, minute and second.
std::string formatDateTime(const PointInTime& time, char timeSeparator);

// An instant shown in the computer's local zone.
PointInTime localTimeAt(std::int64_t unixSeconds, std::int32_t nanos = 0);
PointInTime localNow();

} // namespace skinledger

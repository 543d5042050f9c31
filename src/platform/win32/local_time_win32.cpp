// The computer's time zone on Windows, with the daylight-saving rules of the year concerned.
#include "platform/platform.hpp"
#include "platform/win32/file_time.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

using win32::fileTimeTicks;
using win32::ticksPerSecond;
using win32::unixEpochInFileTimeSeconds;

namespace {

FILETIME fileTimeOf(std::int64_t ticks) {
    auto value = static_cast<std::uint64_t>(ticks);
    return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

std::optional<SYSTEMTIME> systemTimeOf(std::int64_t ticks) {
    if (ticks < 0)
        return std::nullopt;
    FILETIME time = fileTimeOf(ticks);
    SYSTEMTIME result{};
    if (!FileTimeToSystemTime(&time, &result))
        return std::nullopt;
    return result;
}

std::optional<std::int64_t> ticksOf(const SYSTEMTIME& time) {
    FILETIME result{};
    if (!SystemTimeToFileTime(&time, &result))
        return std::nullopt;
    return fileTimeTicks(result);
}

// The zone's rules for one year: the plain current-zone conversions apply this year's rules to
// every date, which shifts past dates by an hour where the rules have changed since.
std::optional<TIME_ZONE_INFORMATION> zoneForYear(WORD year) {
    TIME_ZONE_INFORMATION zone{};
    if (!GetTimeZoneInformationForYear(year, nullptr, &zone))
        return std::nullopt;
    return zone;
}

// Wall-clock fields may lie outside their ranges (hour 24, day 32): start from the first of the
// month and add the rest as ticks, as mktime would.
std::optional<std::int64_t> wallClockTicks(std::int64_t year, int month, int day, int hour,
                                           int minute, int second) {
    std::int64_t monthIndex = year * 12 + (month - 1);
    std::int64_t normalYear = monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12;
    int normalMonth = static_cast<int>(monthIndex - normalYear * 12) + 1;
    if (normalYear < 1601 || normalYear > 30827)
        return std::nullopt;
    SYSTEMTIME first{};
    first.wYear = static_cast<WORD>(normalYear);
    first.wMonth = static_cast<WORD>(normalMonth);
    first.wDay = 1;
    std::optional<std::int64_t> start = ticksOf(first);
    if (!start)
        return std::nullopt;
    std::int64_t rest = (static_cast<std::int64_t>(day) - 1) * 86400 +
                        static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
    return *start + rest * ticksPerSecond;
}

} // namespace

std::int32_t localOffsetAt(std::int64_t utcSeconds) {
    std::optional<SYSTEMTIME> utc =
        systemTimeOf((utcSeconds + unixEpochInFileTimeSeconds) * ticksPerSecond);
    if (!utc)
        return 0;
    std::optional<TIME_ZONE_INFORMATION> zone = zoneForYear(utc->wYear);
    SYSTEMTIME local{};
    if (!zone || !SystemTimeToTzSpecificLocalTime(&*zone, &*utc, &local))
        return 0;
    std::optional<std::int64_t> localTicks = ticksOf(local);
    std::optional<std::int64_t> utcTicks = ticksOf(*utc);
    if (!localTicks || !utcTicks)
        return 0;
    return static_cast<std::int32_t>((*localTicks - *utcTicks) / ticksPerSecond);
}

std::optional<std::int64_t> localToUtc(std::int64_t year, int month, int day, int hour, int minute,
                                       int second) {
    std::optional<std::int64_t> wallTicks = wallClockTicks(year, month, day, hour, minute, second);
    if (!wallTicks)
        return std::nullopt;
    std::optional<SYSTEMTIME> local = systemTimeOf(*wallTicks);
    if (!local)
        return std::nullopt;
    std::optional<TIME_ZONE_INFORMATION> zone = zoneForYear(local->wYear);
    SYSTEMTIME utc{};
    if (!zone || !TzSpecificLocalTimeToSystemTime(&*zone, &*local, &utc))
        return std::nullopt;
    std::optional<std::int64_t> utcTicks = ticksOf(utc);
    if (!utcTicks)
        return std::nullopt;
    return *utcTicks / ticksPerSecond - unixEpochInFileTimeSeconds;
}

UnixTime now() {
    FILETIME time{};
    GetSystemTimePreciseAsFileTime(&time);
    std::int64_t ticks = fileTimeTicks(time) - unixEpochInFileTimeSeconds * ticksPerSecond;
    return {ticks / ticksPerSecond, static_cast<std::int32_t>(ticks % ticksPerSecond * 100)};
}

} // namespace skinledger::platform

// The computer's time zone on POSIX, through the C library's local time.
#include "platform/platform.hpp"

#include <cerrno>
#include <ctime>

namespace skinledger::platform {

std::int32_t localOffsetAt(std::int64_t utcSeconds) {
    std::time_t at = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    // localtime_r fills the caller's own structure, so threads don't share a result buffer.
    if (::localtime_r(&at, &local) == nullptr)
        return 0;
    // The offset is in seconds east of UTC and includes daylight saving at that moment: two hours
    // ahead gives 7200.
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

std::optional<std::int64_t> localToUtc(std::int64_t year, int month, int day, int hour, int minute,
                                       int second) {
    std::tm local{};
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    local.tm_year = static_cast<int>(year - 1900);
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies.
    local.tm_isdst = -1;
    errno = 0;
    std::time_t result = std::mktime(&local);
    // -1 is also the valid time one second before the epoch; errno, cleared beforehand, tells the
    // two apart.
    if (result == static_cast<std::time_t>(-1) && errno != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(result);
}

UnixTime now() {
    timespec current{};
    ::clock_gettime(CLOCK_REALTIME, &current);
    return {static_cast<std::int64_t>(current.tv_sec), static_cast<std::int32_t>(current.tv_nsec)};
}

} // namespace skinledger::platform

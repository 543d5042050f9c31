// Sets the process's local zone (TZ) for a test and restores the former one afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace skinledger {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* current = std::getenv("TZ"))
            former_ = current;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (former_)
            ::setenv("TZ", former_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> former_;
};

// POSIX zone rules, so the tests need no zone database: eight hours ahead of UTC all year, UTC,
// and a zone with daylight saving time.
inline constexpr const char* zoneShanghai = "CST-8";
inline constexpr const char* zoneUtc = "UTC0";
inline constexpr const char* zoneNewYork = "EST5EDT,M3.2.0,M11.1.0";

} // namespace skinledger

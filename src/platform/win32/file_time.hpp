// Windows' FILETIME (100-nanosecond ticks since 1601) as the seam's Unix time.
#pragma once

#include <cstdint>

#include <windows.h>

namespace skinledger::platform::win32 {

inline constexpr std::int64_t ticksPerSecond = 10'000'000;
inline constexpr std::int64_t unixEpochInFileTimeSeconds = 11'644'473'600; // 1601 to 1970

inline std::int64_t fileTimeTicks(const FILETIME& time) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                     time.dwLowDateTime);
}

} // namespace skinledger::platform::win32

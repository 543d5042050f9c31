// The computer's time zone on Windows. scripts/test-windows runs these tests with the host zone
// America/New_York, which Wine hands on to the Windows side; elsewhere they are skipped.
#include <ctime>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.hpp"

namespace skinledger {

namespace {

bool inNewYork() {
    wchar_t zone[64] = L"";
    GetEnvironmentVariableW(L"TZ", zone, 64);
    return std::wstring(zone) == L"America/New_York";
}

TEST(LocalTimeWin32, OffsetFollowsDaylightSavingOfTheYearConcerned) {
    if (!inNewYork())
        GTEST_SKIP() << "needs TZ=America/New_York";
    struct Case {
        std::int64_t utc;
        std::int32_t offset;
    };
    const Case cases[] = {
        {1688212800, -4 * 3600}, // 2023-07-01 12:00 UTC, summer time
        {1673784000, -5 * 3600}, // 2023-01-15 12:00 UTC, standard time
        {1678604400, -4 * 3600}, // 2023-03-12 07:00 UTC, just after the change
        {1678600800, -5 * 3600}, // 2023-03-12 06:00 UTC, just before it
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::localOffsetAt(c.utc), c.offset) << c.utc;
}

TEST(LocalTimeWin32, WallClockTimeToUtc) {
    if (!inNewYork())
        GTEST_SKIP() << "needs TZ=America/New_York";
    struct Case {
        int year, month, day, hour, minute, second;
        std::int64_t utc;
    };
    const Case cases[] = {
        {2023, 7, 1, 8, 0, 0, 1688212800},  {2023, 1, 15, 7, 0, 0, 1673784000},
        {2023, 1, 32, 0, 0, 0, 1675227600}, // 2023-02-01 00:00 local, as mktime normalises
        {2022, 13, 1, 0, 0, 0, 1672549200}, // 2023-01-01 00:00 local
        {2023, 1, 1, 24, 0, 0, 1672635600}, // 2023-01-02 00:00 local
        {1970, 1, 1, 0, 0, 0, 5 * 3600},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::localToUtc(c.year, c.month, c.day, c.hour, c.minute, c.second), c.utc)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour;
}

TEST(LocalTimeWin32, YearsOutsideTheSystemsRangeHaveNoAnswer) {
    EXPECT_EQ(platform::localToUtc(1, 1, 1, 0, 0, 0), std::nullopt);
    EXPECT_EQ(platform::localToUtc(40000, 1, 1, 0, 0, 0), std::nullopt);
}

TEST(LocalTimeWin32, NowIsTheSystemClock) {
    platform::UnixTime now = platform::now();
    std::int64_t clock = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(now.seconds - clock), 2);
    EXPECT_GE(now.nanos, 0);
    EXPECT_LT(now.nanos, 1'000'000'000);
}

} // namespace

} // namespace skinledger

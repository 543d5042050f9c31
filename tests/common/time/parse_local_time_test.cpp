// parseLocalTime: every accepted layout, the local zone for text without one, and the errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/time/parse_local_time.hpp"
#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

struct Case {
    const char* text;
    const char* zone;
    const char* iso; // the instant in the offset it was read with
    std::int32_t nanos;
};

const Case accepted[] = {
    // year-month-day with hyphens or slashes, one- or two-digit month and day
    {"2023-02-22", zoneShanghai, "2023-02-22T00:00:00+08:00", 0},
    {"2023-2-5", zoneShanghai, "2023-02-05T00:00:00+08:00", 0},
    {"2023/02/22", zoneShanghai, "2023-02-22T00:00:00+08:00", 0},
    {"2023/2/5 7:05", zoneShanghai, "2023-02-05T07:05:00+08:00", 0},
    {"2024-02-29", zoneShanghai, "2024-02-29T00:00:00+08:00", 0},
    // time after a blank or T, optional second and fraction
    {"2023-02-22 12:34", zoneShanghai, "2023-02-22T12:34:00+08:00", 0},
    {"2023-02-22 12:34:56", zoneShanghai, "2023-02-22T12:34:56+08:00", 0},
    {"2023-02-22T12:34:56", zoneShanghai, "2023-02-22T12:34:56+08:00", 0},
    {"2023-02-22 12:34:56.789", zoneShanghai, "2023-02-22T12:34:56+08:00", 789000000},
    {"2023-02-22 12:34:56.1234567891", zoneShanghai, "2023-02-22T12:34:56+08:00", 123456789},
    {" 2023-02-22 12:34:56\n", zoneShanghai, "2023-02-22T12:34:56+08:00", 0},
    // an offset or a zone abbreviation is kept
    {"2023-02-22T12:34:56Z", zoneShanghai, "2023-02-22T12:34:56Z", 0},
    {"2023-02-22T12:34:56.5+08:00", zoneUtc, "2023-02-22T12:34:56+08:00", 500000000},
    {"2023-02-22 12:34:56 +0800", zoneUtc, "2023-02-22T12:34:56+08:00", 0},
    {"2023-02-22 12:34:56-05:30", zoneShanghai, "2023-02-22T12:34:56-05:30", 0},
    {"2023-02-22 12:34+09", zoneShanghai, "2023-02-22T12:34:00+09:00", 0},
    {"2023-02-22 12:34:56 UTC", zoneShanghai, "2023-02-22T12:34:56Z", 0},
    {"2023/02/22 12:34:56 GMT", zoneShanghai, "2023-02-22T12:34:56Z", 0},
    {"2023-02-22 12:34:56 JST", zoneUtc, "2023-02-22T12:34:56+09:00", 0},
    // month/day/year
    {"02/22/2023", zoneShanghai, "2023-02-22T00:00:00+08:00", 0},
    {"2/5/2023 12:34:56", zoneShanghai, "2023-02-05T12:34:56+08:00", 0},
    // digits only, by length
    {"2023", zoneShanghai, "2023-01-01T00:00:00+08:00", 0},
    {"20230222", zoneShanghai, "2023-02-22T00:00:00+08:00", 0},
    {"20230222123456", zoneShanghai, "2023-02-22T12:34:56+08:00", 0},
    {"1677040496", zoneShanghai, "2023-02-22T12:34:56+08:00", 0},
    {"1677040496", zoneUtc, "2023-02-22T04:34:56Z", 0},
    {"1677040496123", zoneShanghai, "2023-02-22T12:34:56+08:00", 123000000},
    {"1677040496123456", zoneShanghai, "2023-02-22T12:34:56+08:00", 123456000},
    {"1677040496123456789", zoneShanghai, "2023-02-22T12:34:56+08:00", 123456789},
    // the local offset is the one in force on that day
    {"2023-01-15 12:00", zoneNewYork, "2023-01-15T12:00:00-05:00", 0},
    {"2023-07-15 12:00", zoneNewYork, "2023-07-15T12:00:00-04:00", 0},
    {"1689436800", zoneNewYork, "2023-07-15T12:00:00-04:00", 0},
};

TEST(ParseLocalTime, ReadsEveryLayoutInTheRightZone) {
    for (const Case& c : accepted) {
        ScopedTimeZone zone(c.zone);
        const auto time = parseLocalTime(c.text);
        ASSERT_TRUE(time.has_value()) << c.text;
        EXPECT_EQ(formatIsoTime(*time), c.iso) << c.text;
        EXPECT_EQ(time->nanos, c.nanos) << c.text;
    }
}

TEST(ParseLocalTime, TheSameWallClockInDifferentOffsetsIsADifferentInstant) {
    ScopedTimeZone zone(zoneShanghai);
    const auto local = parseLocalTime("2023-01-01 08:00:00");
    const auto utc = parseLocalTime("2023-01-01 00:00:00 UTC");
    const auto epoch = parseLocalTime("1672531200");
    ASSERT_TRUE(local && utc && epoch);
    EXPECT_EQ(*local, *utc);
    EXPECT_EQ(*local, *epoch);
    EXPECT_EQ(local->seconds, 1672531200);
}

TEST(ParseLocalTime, RefusesTextInNoKnownLayout) {
    const char* const refused[] = {
        "",
        "   ",
        "0",
        "123",
        "12345",
        "123456789",
        "12345678901",
        "123456789012345",
        "9999999999999999999", // nineteen digits beyond a 64-bit count
        "0000",
        "20231301",
        "20230230",
        "20230222246000",
        "2023-13-01",
        "2023-02-30",
        "2023-02-29",
        "2023-00-10",
        "2023-02-00",
        "2023-02-22 24:00",
        "2023-02-22 12:60",
        "2023-02-22 12:34:60",
        "2023-02-22 12",
        "2023-02-22 12:34:56.",
        "2023-02-22T",
        "2023-02-22x",
        "2023-02-22 12:34:56 extra",
        "2023/02/22T12:34", // the letter T only joins the form with hyphens
        "2023-02/22",
        "23-02-22",
        "2023-123-01",
        "13/01/2023",
        "02/22/23",
        "2023-02-22 12:34:56 XYZ",
        "2023-02-22 12:34:56 CST", // unknown or ambiguous zones
        "2023-02-22 12:34:56+2400",
        "2023-02-22 12:34:56+08:60",
        "2023-02-22 12:34:56+8",
        "2023-02-22 12:34:56+08001",
        "yesterday",
        "-1677040496",
        "2023.5",
        "２０２３",
    };
    ScopedTimeZone zone(zoneShanghai);
    for (const char* text : refused)
        EXPECT_FALSE(parseLocalTime(text).has_value()) << '"' << text << '"';
}

// A number is read as its decimal digits would be, in every length and across offset changes.
TEST(ParseLocalTime, ReadsANumberAsItsDigits) {
    std::vector<std::int64_t> numbers = {0,
                                         -1,
                                         -1677040496,
                                         2023,
                                         20230222,
                                         999999999,
                                         1000000000,
                                         1677040496,
                                         9999999999,
                                         10000000000,
                                         20230222123456,
                                         1677040496789,
                                         1677040496789012,
                                         1677040496789012345,
                                         std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()};
    // Two hours either side of New York's and Auckland's changes of offset in 2023.
    for (std::int64_t change : {1678604400, 1699164000, 1680354000, 1695477600})
        for (std::int64_t at = change - 7200; at <= change + 7200; at += 599)
            numbers.push_back(at);
    for (const char* zoneName :
         {zoneShanghai, zoneUtc, zoneNewYork, "NZST-12NZDT,M9.5.0,M4.1.0/3", "IST-5:30"}) {
        ScopedTimeZone zone(zoneName);
        for (std::int64_t number : numbers) {
            const std::optional<PointInTime> read = parseLocalTimeDigits(number);
            const std::optional<PointInTime> asText = parseLocalTime(std::to_string(number));
            ASSERT_EQ(read.has_value(), asText.has_value()) << zoneName << ' ' << number;
            if (read) {
                EXPECT_EQ(read->seconds, asText->seconds) << zoneName << ' ' << number;
                EXPECT_EQ(read->nanos, asText->nanos) << zoneName << ' ' << number;
                EXPECT_EQ(read->offsetSeconds, asText->offsetSeconds) << zoneName << ' ' << number;
            }
        }
    }
}

} // namespace

} // namespace skinledger

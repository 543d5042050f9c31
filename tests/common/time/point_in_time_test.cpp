// Civil-date arithmetic, the two written forms of a point in time, and local-zone instants.
#include <gtest/gtest.h>

#include "common/time/point_in_time.hpp"
#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

TEST(PointInTime, DaysFromCivilMatchesKnownDates) {
    struct Case {
        std::int64_t year;
        int month, day;
        std::int64_t days;
    };
    const Case cases[] = {
        {1970, 1, 1, 0},        {1969, 12, 31, -1},   {2000, 2, 29, 11016},
        {2000, 3, 1, 11017},    {2024, 2, 29, 19782}, {1900, 3, 1, -25508},
        {1600, 2, 29, -135081}, {1, 1, 1, -719162},   {9999, 12, 31, 2932896},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month;
        const CivilTime civil = civilTime({c.days * 86400, 0, 0});
        EXPECT_EQ(civil.year, c.year);
        EXPECT_EQ(civil.month, c.month);
        EXPECT_EQ(civil.day, c.day);
    }
}

TEST(PointInTime, KnowsWhichDaysTheCalendarHas) {
    struct Case {
        std::int64_t year;
        int month, day;
        bool exists;
    };
    const Case cases[] = {
        {2024, 2, 29, true},  {2023, 2, 29, false}, {2000, 2, 29, true},  {1900, 2, 29, false},
        {1600, 2, 29, true},  {2100, 2, 29, false}, {2023, 2, 28, true},  {2023, 4, 31, false},
        {2023, 12, 31, true}, {2023, 1, 0, false},  {2023, 1, 32, false}, {2023, 13, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCalendarDay(c.year, c.month, c.day), c.exists)
            << c.year << "-" << c.month << "-" << c.day;
}

TEST(PointInTime, CivilTimeRoundTripsEveryFewDaysFromYearOneToYear9999) {
    for (std::int64_t days = -719162; days <= 2932896; days += 89) {
        const CivilTime civil = civilTime({days * 86400 + 86399, 0, 0});
        ASSERT_EQ(daysFromCivil(civil.year, civil.month, civil.day), days);
        ASSERT_EQ(civil.hour * 3600 + civil.minute * 60 + civil.second, 86399);
    }
}

TEST(PointInTime, WrittenFormsUseTheValuesOwnOffset) {
    struct Case {
        PointInTime time;
        const char* iso;
        const char* dateTimeHyphens;
        const char* dateTimeColons;
    };
    const Case cases[] = {
        {{}, "0001-01-01T00:00:00Z", "0001-01-01 00-00-00", "0001-01-01 00:00:00"},
        {{1677040496, 0, 8 * 3600},
         "2023-02-22T12:34:56+08:00",
         "2023-02-22 12-34-56",
         "2023-02-22 12:34:56"},
        {{1677040496, 999999999, 0},
         "2023-02-22T04:34:56Z",
         "2023-02-22 04-34-56",
         "2023-02-22 04:34:56"},
        {{1677040496, 0, -(5 * 3600 + 30 * 60)},
         "2023-02-21T23:04:56-05:30",
         "2023-02-21 23-04-56",
         "2023-02-21 23:04:56"},
        {{-1, 0, 0}, "1969-12-31T23:59:59Z", "1969-12-31 23-59-59", "1969-12-31 23:59:59"},
        {{253402300799, 0, 0},
         "9999-12-31T23:59:59Z",
         "9999-12-31 23-59-59",
         "9999-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatIsoTime(c.time), c.iso);
        EXPECT_EQ(formatDateTime(c.time, '-'), c.dateTimeHyphens);
        EXPECT_EQ(formatDateTime(c.time, ':'), c.dateTimeColons);
    }
}

TEST(PointInTime, ComparisonsCompareInstantsNotOffsets) {
    const PointInTime utc{1677040496, 0, 0};
    const PointInTime shanghai{1677040496, 0, 8 * 3600};
    EXPECT_EQ(utc, shanghai);
    EXPECT_LT(utc, (PointInTime{1677040496, 1, 0}));
    EXPECT_GT(utc, (PointInTime{1677040495, 999999999, 8 * 3600}));
}

TEST(PointInTime, LocalTimeAtTakesTheOffsetInForceAtThatInstant) {
    struct Case {
        const char* zone;
        std::int64_t seconds;
        const char* iso;
    };
    const Case cases[] = {
        {zoneShanghai, 1677040496, "2023-02-22T12:34:56+08:00"},
        {zoneUtc, 1677040496, "2023-02-22T04:34:56Z"},
        {zoneNewYork, 1672531200, "2022-12-31T19:00:00-05:00"},
        {zoneNewYork, 1688169600, "2023-06-30T20:00:00-04:00"},
    };
    for (const Case& c : cases) {
        ScopedTimeZone zone(c.zone);
        const PointInTime local = localTimeAt(c.seconds, 5);
        EXPECT_EQ(formatIsoTime(local), c.iso) << c.zone;
        EXPECT_EQ(local.seconds, c.seconds);
        EXPECT_EQ(local.nanos, 5);
    }
}

TEST(PointInTime, LocalNowIsShownInTheLocalZone) {
    ScopedTimeZone zone(zoneShanghai);
    EXPECT_EQ(localNow().offsetSeconds, 8 * 3600);
}

} // namespace

} // namespace skinledger

// The local month of a sale time: BUFF's layout as written, other layouts through the local zone.
#include "report/sale_month.hpp"

#include <gtest/gtest.h>

#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

TEST(SaleMonth, IsTheMonthOfTheTimeInTheLocalZone) {
    ScopedTimeZone zone(zoneShanghai);
    struct Case {
        std::string text;
        std::int64_t year; // 0: no month
        int month;
    };
    const Case cases[] = {
        {"2024-03-28 21:14:05", 2024, 3},
        {"2024-03-31 23:59:59", 2024, 3},
        {"2024-04-01 00:00:00", 2024, 4},
        {"0001-01-01 00:00:00", 1, 1},
        {"9999-12-31 23:59:59", 9999, 12},
        // midnight UTC at the turn of the month is eight in the morning here
        {"2024-03-31T16:00:00Z", 2024, 4},
        {"2024-03-31T15:59:59Z", 2024, 3},
        {"2024-04-01 07:59:59 +0000", 2024, 4},
        {"2024-03-31 23:30:00-01:00", 2024, 4},
        {"2024/3/5 8:30", 2024, 3},
        {"1711900800", 2024, 4}, // 2024-03-31T16:00:00Z
        {"20240229", 2024, 2},
        // not BUFF's layout, and no time either
        {"2024-02-30 10:00:00", 0, 0},
        {"2024-03-28 24:00:00", 0, 0},
        {"2024-03-28 21:14:0x", 0, 0},
        {"", 0, 0},
        {"昨天 12:00", 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<SaleMonth> month = saleMonth(c.text);
        if (c.year == 0) {
            EXPECT_FALSE(month.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(month.has_value()) << c.text;
        EXPECT_EQ(month->year(), c.year) << c.text;
        EXPECT_EQ(month->month(), c.month) << c.text;
    }
}

TEST(SaleMonth, ConsecutiveMonthsAreConsecutiveNumbers) {
    EXPECT_EQ(monthOf(2023, 12).number + 1, monthOf(2024, 1).number);
    EXPECT_EQ(monthOf(2024, 1).number + 1, monthOf(2024, 2).number);
    const SaleMonth december = monthOf(2023, 12);
    EXPECT_EQ(december.year(), 2023);
    EXPECT_EQ(december.month(), 12);
}

} // namespace

} // namespace skinledger

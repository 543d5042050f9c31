// Adding up the sales: totals and months from the rows' own figures, months without gaps, the
// sales whose time is no time, and the ranked sales.
#include "report/profit_summary.hpp"

#include <gtest/gtest.h>

#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

SummarySale linked(std::string_view time, double price, double net, double cost, double profit,
                   double rate, std::string_view name = "item") {
    return {.marketName = name,
            .tradeTime = time,
            .buffPrice = price,
            .linked = true,
            .netProceeds = net,
            .costYuan = cost,
            .profit = profit,
            .profitRate = rate};
}

SummarySale unlinked(std::string_view time, double price) {
    return {.marketName = "unlinked", .tradeTime = time, .buffPrice = price};
}

ProfitSummary summaryOf(const std::vector<SummarySale>& sales) {
    SummaryBuilder builder;
    for (const SummarySale& sale : sales)
        addSale(builder, sale);
    return finishSummary(builder);
}

TEST(ProfitSummary, TotalsAreTheSumsOfTheRowsFigures) {
    // The rows of the first worked example and of the second, and an unlinked sale.
    const ProfitSummary summary = summaryOf({
        linked("2024-03-28 21:14:05", 100, 96.53, 80.21, 16.32, 20.34),
        linked("2024-03-20 14:02:33", 20, 19.31, 22.47, -3.16, -14.09),
        unlinked("2024-03-15 10:48:19", 9.9),
    });
    const SummaryFigures& t = summary.totals;
    EXPECT_EQ(t.sales, 3u);
    EXPECT_EQ(t.linked, 2u);
    EXPECT_EQ(t.revenue, 129.9);
    EXPECT_EQ(t.netProceeds, 115.84);
    EXPECT_EQ(t.cost, 102.68);
    EXPECT_EQ(t.profit, 13.16);
    // 13.16 * 100 / 102.68 = 12.8165...: from the summed figures, not an average of the rates
    EXPECT_EQ(t.profitRate, 12.82);
    EXPECT_EQ(t.unlinkedRevenue, 9.9);
}

// A million sales of 0.01 add up to 10000 exactly, and of 0.1 to 100000: a plain sum drifts.
TEST(ProfitSummary, AMillionFiguresAddUpToTheirExactSum) {
    SummaryBuilder builder;
    for (int n = 0; n < 1'000'000; ++n)
        addSale(builder, linked("2024-03-28 21:14:05", 0.1, 0.1, 0.01, 0.09, 900));
    const ProfitSummary summary = finishSummary(builder);
    EXPECT_EQ(summary.totals.revenue, 100000);
    EXPECT_EQ(summary.totals.cost, 10000);
    EXPECT_EQ(summary.totals.profit, 90000);
    EXPECT_EQ(summary.totals.profitRate, 900);
}

TEST(ProfitSummary, EveryMonthFromTheOldestToTheNewestWithZerosBetween) {
    ScopedTimeZone zone(zoneShanghai);
    const ProfitSummary summary = summaryOf({
        linked("2024-03-01 00:00:00", 50, 48.26, 40, 8.26, 20.65),
        unlinked("2024-02-29 23:59:59", 10),
        linked("2023-12-31T16:00:00Z", 30, 28.96, 35, -6.04, -17.26), // January here
        linked("2023-11-15 12:00:00", 20, 19.31, 10, 9.31, 93.1),
    });
    ASSERT_EQ(summary.months.size(), 5u);
    const std::pair<int, int> expected[] = {
        {2023, 11}, {2023, 12}, {2024, 1}, {2024, 2}, {2024, 3}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(summary.months[i].month.year(), expected[i].first);
        EXPECT_EQ(summary.months[i].month.month(), expected[i].second);
    }
    EXPECT_EQ(summary.months[0].figures.profit, 9.31);
    EXPECT_EQ(summary.months[1].figures.sales, 0u);
    EXPECT_EQ(summary.months[1].figures.profitRate, 0);
    EXPECT_EQ(summary.months[2].figures.profit, -6.04);
    EXPECT_EQ(summary.months[3].figures.sales, 1u);
    EXPECT_EQ(summary.months[3].figures.linked, 0u);
    EXPECT_EQ(summary.months[3].figures.unlinkedRevenue, 10);
    EXPECT_EQ(summary.months[4].figures.cost, 40);
    EXPECT_EQ(summary.unreadableTimes.sales, 0u);
}

// A time that is no time still counts in the totals, on a line of its own instead of a month.
TEST(ProfitSummary, ASaleWhoseTimeIsNoTimeCountsApart) {
    const ProfitSummary summary = summaryOf({
        linked("2024-03-01 10:00:00", 50, 48.26, 40, 8.26, 20.65),
        linked("", 20, 19.31, 10, 9.31, 93.1),
    });
    EXPECT_EQ(summary.totals.sales, 2u);
    EXPECT_EQ(summary.totals.profit, 17.57);
    ASSERT_EQ(summary.months.size(), 1u);
    EXPECT_EQ(summary.months[0].figures.sales, 1u);
    EXPECT_EQ(summary.unreadableTimes.sales, 1u);
    EXPECT_EQ(summary.unreadableTimes.profit, 9.31);
    EXPECT_TRUE(summaryOf({unlinked("?", 1)}).months.empty());
    EXPECT_TRUE(summaryOf({}).months.empty());
}

TEST(ProfitSummary, RanksTheTenLargestProfitsAndLossesEqualOnesInRowOrder) {
    std::vector<SummarySale> sales;
    std::vector<std::string> names;
    for (int n = 0; n < 30; ++n)
        names.push_back("sale " + std::to_string(n));
    // profits 1..15 and -1..-15, with sale 28 equal to sale 14 (15) and sale 29 to sale 29 - 15
    for (int n = 0; n < 15; ++n)
        sales.push_back(linked("2024-03-01 10:00:00", 1, 1, 1, n + 1, 1, names[n]));
    for (int n = 15; n < 28; ++n)
        sales.push_back(linked("2024-03-01 10:00:00", 1, 1, 1, -(n - 14), 1, names[n]));
    sales.push_back(linked("2024-03-01 10:00:00", 1, 1, 1, 15, 1, names[28]));
    sales.push_back(linked("2024-03-01 10:00:00", 1, 1, 1, 0, 0, names[29]));
    sales.push_back(unlinked("2024-03-01 10:00:00", 1000));
    const ProfitSummary summary = summaryOf(sales);

    ASSERT_EQ(summary.best.size(), rankedSales);
    EXPECT_EQ(summary.best[0].marketName, "sale 14");
    EXPECT_EQ(summary.best[1].marketName, "sale 28");
    EXPECT_EQ(summary.best[2].profit, 14);
    EXPECT_EQ(summary.best.back().profit, 7);
    ASSERT_EQ(summary.worst.size(), rankedSales);
    EXPECT_EQ(summary.worst[0].profit, -13);
    EXPECT_EQ(summary.worst.back().profit, -4);
    // A sale without profit or loss is in neither, and fewer than ten losses are all there are.
    const ProfitSummary few = summaryOf({sales[0], sales[29], sales[15]});
    EXPECT_EQ(few.best.size(), 1u);
    ASSERT_EQ(few.worst.size(), 1u);
    EXPECT_EQ(few.worst[0].marketName, "sale 15");
}

} // namespace

} // namespace skinledger

// The profit workbook: rounding, the fee arithmetic, linking, file names and the saved rows.
#include "report/profit_export.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Round2, RoundsTheShortestNumeralHalfAwayFromZero) {
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {2.675, 2.68},
        {1.005, 1.01},
        {-2.675, -2.68},
        {0.30000000000000004, 0.3},
        {0.125, 0.13},
        {16.315000000000012, 16.32},
        {-3.164999999999999, -3.16},
        {0.994, 0.99},
        {9.995, 10},
        {-99.995, -100},
        {0.004999, 0},
        {100, 100},
        {12.3, 12.3},
        {1e20, 1e20},
        {123456789012.345, 123456789012.35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(round2(c.value), c.rounded) << c.value;
}

TEST(Round2, NeverGivesNegativeZero) {
    for (double value : {-0.004, -0.0, 0.0, -0.001})
        EXPECT_FALSE(std::signbit(round2(value))) << value;
}

// A sale that the tables link: asset B was traded from A, which was bought for `price`.
Tables linkedTables(double price) {
    Tables tables;
    tables.tradedAssets["B"] = "A";
    tables.assetClasses["B"] = "1:2";
    tables.assetClasses["A"] = "1:2";
    tables.classNames["1:2"] = "AK-47 | Redline (Field-Tested)";
    tables.purchasePrices["A"] = price;
    return tables;
}

TEST(LinkSale, WorkedExamples) {
    struct Case {
        double buffPrice, exchangeRate, purchasePrice;
        double costYuan, profit, profitRate;
    };
    const Case cases[] = {
        {100, 6.5, 12.34, 80.21, 16.32, 20.34},
        {20, 7, 3.21, 22.47, -3.16, -14.09},
        {0, 7, 3.21, 22.47, -22.47, -100}, // sold for nothing: everything paid is lost
    };
    for (const Case& c : cases) {
        ProfitRow row = linkSale({"B", c.buffPrice}, linkedTables(c.purchasePrice), c.exchangeRate);
        EXPECT_TRUE(row.linked);
        EXPECT_EQ(row.secondAssetID, "A");
        EXPECT_EQ(row.englishName, "AK-47 | Redline (Field-Tested)");
        EXPECT_EQ(row.purchasePrice, c.purchasePrice);
        EXPECT_EQ(row.costYuan, c.costYuan) << c.buffPrice;
        EXPECT_EQ(row.profit, c.profit) << c.buffPrice;
        EXPECT_EQ(row.profitRate, c.profitRate) << c.buffPrice;
    }
}

TEST(LinkSale, SalesThatCannotBeLinked) {
    struct Case {
        const char* what;
        Tables tables;
        BuffItem sale;
        double exchangeRate;
        const char* secondAssetID;
        const char* englishName;
        double purchasePrice;
    };
    Tables nameWithoutPrice = linkedTables(12.34);
    nameWithoutPrice.purchasePrices.clear();
    Tables priceWithoutName = linkedTables(12.34);
    priceWithoutName.classNames.clear();
    const Case cases[] = {
        {"empty tables", Tables{}, {"B", 100}, 6.5, "", "", 0},
        {"a name but price 0",
         nameWithoutPrice,
         {"B", 100},
         6.5,
         "A",
         "AK-47 | Redline (Field-Tested)",
         0},
        {"a price but no name", priceWithoutName, {"B", 100}, 6.5, "A", "", 12.34},
        {"an unknown asset", linkedTables(12.34), {"C", 100}, 6.5, "", "", 0},
        {"infinite rate",
         linkedTables(12.34),
         {"B", 100},
         inf,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
        {"cost overflows",
         linkedTables(12.34),
         {"B", 100},
         1e308,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
        {"cost becomes 0",
         linkedTables(0.01),
         {"B", 100},
         1e-320,
         "A",
         "AK-47 | Redline (Field-Tested)",
         0.01},
        {"rate overflows",
         linkedTables(0.01),
         {"B", 1e300},
         1e-300,
         "A",
         "AK-47 | Redline (Field-Tested)",
         0.01},
        {"infinite price",
         linkedTables(12.34),
         {"B", inf},
         6.5,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
        {"price not a number",
         linkedTables(12.34),
         {"B", nan},
         6.5,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
    };
    for (const Case& c : cases) {
        ProfitRow row = linkSale(c.sale, c.tables, c.exchangeRate);
        EXPECT_FALSE(row.linked) << c.what;
        EXPECT_EQ(row.secondAssetID, c.secondAssetID) << c.what;
        EXPECT_EQ(row.englishName, c.englishName) << c.what;
        EXPECT_EQ(row.purchasePrice, c.purchasePrice) << c.what;
        EXPECT_EQ(row.costYuan, 0) << c.what;
        EXPECT_EQ(row.profit, 0) << c.what;
        EXPECT_EQ(row.profitRate, 0) << c.what;
    }
}

TEST(LinkSale, EmptyIdsAreOrdinaryKeys) {
    // A purchase recorded without a new asset id is found for a sale whose asset was not traded.
    Tables tables;
    tables.purchasePrices[""] = 5;
    tables.assetClasses[""] = ":";
    tables.classNames[":"] = "Sticker";
    ProfitRow row = linkSale({"", 10}, tables, 7);
    EXPECT_TRUE(row.linked);
    EXPECT_EQ(row.purchasePrice, 5);
    EXPECT_EQ(row.englishName, "Sticker");
}

} // namespace

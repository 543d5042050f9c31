// The collected tables: look-ups of absent keys read as empty or 0 and never insert.
#include "history/tables.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

// Fills small tables by hand and reads them through lookUp. An absent key gives the same result as
// a stored empty or zero value, so only the size checks after the look-ups show that reading left
// the table alone.
TEST(Tables, TextLookUps) {
    TextTable table{{"B", "A"}, {"", "from an empty id"}};
    struct Case {
        const char* key;
        const char* value;
    };
    // The empty string is a key like any other and finds its own entry; "A" occurs only as a
    // value, so it reads as empty.
    const Case cases[] = {
        {"B", "A"}, {"", "from an empty id"}, {"A", ""}, {"b", ""}, // letter case matters
        {"B ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lookUp(table, c.key), c.value) << c.key;
    EXPECT_EQ(table.size(), 2u) << "a look-up never inserts";
}

TEST(Tables, RealLookUps) {
    RealTable table{{"A", 12.34}, {"", 5}};
    EXPECT_EQ(lookUp(table, "A"), 12.34);
    EXPECT_EQ(lookUp(table, ""), 5);
    EXPECT_EQ(lookUp(table, "missing"), 0);
    EXPECT_EQ(lookUp(table, "missing"), 0);
    EXPECT_EQ(table.size(), 2u) << "a look-up never inserts";
}

TEST(Tables, SettingAKeyAgainReplacesItsValue) {
    Tables tables;
    tables.tradedAssets["B"] = "A";
    tables.tradedAssets["B"] = "A2";
    tables.assetClasses["B"] = "1:2";
    tables.assetClasses["A2"] = "1:2";
    EXPECT_EQ(lookUp(tables.tradedAssets, "B"), "A2");
    // "A2" is a value here, not a key: look-ups run one way.
    EXPECT_EQ(lookUp(tables.tradedAssets, "A2"), "");
    EXPECT_EQ(lookUp(tables.assetClasses, "A2"), "1:2");
    EXPECT_EQ(lookUp(tables.assetClasses, "B"), "1:2");
}

} // namespace

} // namespace skinledger

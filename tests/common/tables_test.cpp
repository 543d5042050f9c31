// The collected tables: look-ups of absent keys read as empty or 0 and never insert.
#include "common/tables.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

TEST(Tables, TextLookUps) {
    TextTable table{{"B", "A"}, {"", "from an empty id"}};
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"B", "A"}, {"", "from an empty id"}, {"A", ""}, {"b", ""}, // letter case matters
        {"B ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOrDefault(table, c.key), c.value) << c.key;
    EXPECT_EQ(table.size(), 2u) << "a look-up never inserts";
}

TEST(Tables, RealLookUps) {
    RealTable table{{"A", 12.34}, {"", 5}};
    struct Case {
        const char* key;
        double value;
    };
    const Case cases[] = {{"A", 12.34}, {"", 5}, {"a", 0}, {"missing", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(valueOrDefault(table, c.key), c.value) << c.key;
    EXPECT_EQ(table.size(), 2u) << "a look-up never inserts";
}

} // namespace

} // namespace skinledger

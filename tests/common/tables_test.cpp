// The collected tables: look-ups of absent keys read as empty or 0 and never insert; the empty id
// is never a key, neither set nor found.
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
        {"B", "A"}, {"", ""}, {"A", ""}, {"b", ""}, // letter case matters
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
    const Case cases[] = {{"A", 12.34}, {"", 0}, {"a", 0}, {"missing", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(valueOrDefault(table, c.key), c.value) << c.key;
    EXPECT_EQ(table.size(), 2u) << "a look-up never inserts";
}

TEST(Tables, EntriesUnderTheEmptyIdAreLeftOut) {
    TextTable text;
    RealTable real;
    struct Case {
        const char* key;
        std::size_t textSize, realSize; // after the entry
    };
    const Case cases[] = {{"", 0, 0}, {"A", 1, 1}, {"", 1, 1}, {"A", 1, 1}, {" ", 2, 2}};
    for (const Case& c : cases) {
        setEntry(text, c.key, std::string("for ") + c.key);
        setEntry(real, c.key, 2.5);
        EXPECT_EQ(text.size(), c.textSize) << '"' << c.key << '"';
        EXPECT_EQ(real.size(), c.realSize) << '"' << c.key << '"';
    }
    EXPECT_FALSE(text.contains(""));
    EXPECT_FALSE(real.contains(""));
    EXPECT_EQ(valueOrDefault(text, "A"), "for A");
    EXPECT_EQ(valueOrDefault(real, " "), 2.5);
}

} // namespace

} // namespace skinledger

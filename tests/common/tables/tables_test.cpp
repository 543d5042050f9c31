// The collected tables: look-ups of absent keys read as empty or 0 and never insert; the empty id
// is never a key, neither set nor found.
#include "common/tables/tables.hpp"

#include <gtest/gtest.h>

#include <string>

namespace skinledger {

namespace {

TEST(Tables, TextLookUps) {
    TextTable table;
    setEntry(table, "B", "A");
    setEntry(table, "", "from an empty id");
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
    EXPECT_EQ(table.size(), 1u) << "a look-up never inserts";
}

TEST(Tables, RealLookUps) {
    RealTable table;
    setEntry(table, "A", 12.34);
    setEntry(table, "", 5);
    struct Case {
        const char* key;
        double value;
    };
    const Case cases[] = {{"A", 12.34}, {"", 0}, {"a", 0}, {"missing", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(valueOrDefault(table, c.key), c.value) << c.key;
    EXPECT_EQ(table.size(), 1u) << "a look-up never inserts";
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

// Enough entries for the hash table to grow many times and the texts to fill many blocks, and a
// text longer than a block; each entry is found with its own value, after growth and in a copy.
TEST(Tables, ManyEntriesKeepTheirValues) {
    const std::string longText(3 << 20, 'x');
    auto key = [](int n) { return "7656" + std::to_string(n); };
    auto value = [&](int n) { return n == 777 ? longText : std::to_string(n) + ":" + key(n); };
    TextTable text;
    RealTable real;
    constexpr int entries = 100000;
    for (int n = 0; n < entries; ++n) {
        setEntry(text, key(n), value(n));
        setEntry(real, key(n), n + 0.5);
    }
    const TextTable copy = text;
    setEntry(text, key(5), "changed after the copy");
    EXPECT_EQ(text.size(), std::size_t{entries});
    EXPECT_EQ(copy.size(), std::size_t{entries});
    for (int n = 0; n < entries; ++n) {
        ASSERT_EQ(valueOrDefault(copy, key(n)), value(n)) << n;
        ASSERT_EQ(valueOrDefault(real, key(n)), n + 0.5) << n;
        if (n != 5) {
            ASSERT_EQ(valueOrDefault(text, key(n)), value(n)) << n;
        }
    }
    EXPECT_EQ(valueOrDefault(text, key(5)), "changed after the copy");
    EXPECT_EQ(valueOrDefault(text, key(entries)), "");
    EXPECT_FALSE(copy == text);
}

// A value replaced by a shorter, a longer or its own text, also one taken from the same table.
TEST(Tables, ValuesReplaced) {
    struct Case {
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"A", "1:2"},           {"B", "3:4"}, {"A", "1"},   {"A", "100000:200000"},
        {"A", "100000:200000"}, {"A", ""},    {"B", "3:4"},
    };
    TextTable table;
    for (const Case& c : cases) {
        setEntry(table, c.key, c.value);
        EXPECT_EQ(valueOrDefault(table, c.key), c.value) << c.key;
    }
    setEntry(table, "C", valueOrDefault(table, "B"));
    setEntry(table, "B", valueOrDefault(table, "C"));
    EXPECT_EQ(valueOrDefault(table, "C"), "3:4");
    EXPECT_EQ(valueOrDefault(table, "B"), "3:4");
    EXPECT_EQ(valueOrDefault(table, "A"), "");
    EXPECT_EQ(table.size(), 3u);
}

TEST(Tables, EqualTablesWhateverTheOrder) {
    TextTable first, second, third;
    setEntry(first, "A", "1");
    setEntry(first, "B", "2");
    setEntry(second, "B", "2");
    setEntry(second, "A", "0");
    setEntry(second, "A", "1");
    setEntry(third, "A", "1");
    setEntry(third, "B", "");
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == third);
    EXPECT_FALSE(first == TextTable{});
}

// Sales come back as appended, texts byte for byte, whether their name repeats, is empty, or is
// longer than a block; a copy holds its own sales.
TEST(BuffItemList, SalesComeBackAsAppended) {
    const std::string longLink = "https://buff.163.com/goods/1?" + std::string(2 << 20, 'q');
    const std::vector<BuffItem> sales = {
        {"30000000001", 85.5, "AK-47 | 红线 (久经沙场)", "2023-02-28 23:59:59",
         "https://buff.163.com/goods/1002"},
        {"", 0, "", "", ""},
        {"30000000003", -1, "AK-47 | 红线 (久经沙场)", "2023-02-27 00:00:00", longLink},
        {"30000000004", 1e300, "贴纸", "t", "l"},
        {"30000000003", 2, "", "2023-02-27 00:00:00", "x"},
    };
    BuffItemList list;
    for (const BuffItem& sale : sales)
        list.push_back(sale);
    const BuffItemList copy = list;
    list.clear();
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(copy.size(), sales.size());
    std::size_t n = 0;
    for (const BuffItemView got : copy) {
        const BuffItem& want = sales[n];
        EXPECT_EQ(got.assetID, want.assetID) << n;
        EXPECT_EQ(got.buffPrice, want.buffPrice) << n;
        EXPECT_EQ(got.marketName, want.marketName) << n;
        EXPECT_EQ(got.tradeTime, want.tradeTime) << n;
        EXPECT_EQ(got.buffLink, want.buffLink) << n;
        ++n;
    }
    EXPECT_EQ(n, sales.size());
}

} // namespace

} // namespace skinledger

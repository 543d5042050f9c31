// Entries found again through their slots whatever their hashes: all of one hash, probing past
// the slots' end and across growths, and none after a clear.
#include "common/tables/hash_slots.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace skinledger {

namespace {

struct Numbers {
    HashSlots slots;
    std::vector<int> values; // by entry number

    HashSlots::Probe probe(std::uint32_t hash, int value) const {
        return slots.probe(hash, [&](std::uint32_t entry) { return values[entry] == value; });
    }
    void add(std::uint32_t hash, int value) {
        const HashSlots::Probe ended = probe(hash, value);
        ASSERT_EQ(ended.entry, HashSlots::absent) << value;
        slots.add(ended, hash);
        values.push_back(value);
    }
};

TEST(HashSlots, EntriesOfEqualHashesAreToldApartByTheirUser) {
    struct Case {
        const char* name;
        std::uint32_t (*hash)(int value);
    };
    const Case cases[] = {
        {"one hash, at the slots' last place", [](int) { return ~std::uint32_t{0}; }},
        {"one hash, at the first place", [](int) { return std::uint32_t{0}; }},
        {"two hashes, runs that meet", [](int value) { return std::uint32_t(value % 2) * 7; }},
        {"every hash its own", [](int value) { return std::uint32_t(value) * 2654435761u; }},
    };
    for (const Case& c : cases) {
        Numbers numbers;
        for (int value = 0; value < 300; ++value) {
            numbers.add(c.hash(value), value);
            ASSERT_EQ(numbers.slots.size(), static_cast<std::size_t>(value + 1)) << c.name;
        }
        for (int value = 0; value < 300; ++value)
            EXPECT_EQ(numbers.probe(c.hash(value), value).entry, std::uint32_t(value)) << c.name;
        EXPECT_EQ(numbers.probe(c.hash(300), 300).entry, HashSlots::absent) << c.name;

        numbers.slots.clear();
        numbers.values.clear();
        EXPECT_EQ(numbers.slots.size(), 0u);
        EXPECT_EQ(numbers.probe(c.hash(5), 5).entry, HashSlots::absent) << c.name;
        numbers.add(c.hash(5), 5);
        EXPECT_EQ(numbers.probe(c.hash(5), 5).entry, 0u) << c.name;
    }
}

TEST(HashSlots, EmptySlotsFindNothing) {
    const HashSlots slots;
    EXPECT_EQ(slots.probe(0, [](std::uint32_t) { return true; }).entry, HashSlots::absent);
    EXPECT_EQ(slots.size(), 0u);
}

} // namespace

} // namespace skinledger

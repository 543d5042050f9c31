// Distinct texts numbered as added: texts that differ in a single byte, or only in length, are
// different keys whatever their length; emptied keys fill again as new ones.
#include "common/tables/text_keys.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace skinledger {

namespace {

// Every length up to three words and a few beyond, each text also changed in one byte at each
// place and cut short by one: the lengths that the keys read in different ways.
std::vector<std::string> nearlyEqualTexts() {
    std::vector<std::string> texts;
    for (std::size_t length = 0; length <= 50; length += length < 34 ? 1 : 16) {
        std::string text;
        for (std::size_t n = 0; n < length; ++n)
            text += static_cast<char>('0' + n % 10);
        texts.push_back(text);
        for (std::size_t at = 0; at < length; ++at) {
            std::string changed = text;
            changed[at] = static_cast<char>(changed[at] ^ 0x80);
            texts.push_back(changed);
        }
        texts.push_back(text + '\0');
    }
    return texts;
}

TEST(TextKeys, NearlyEqualTextsAreKeysOfTheirOwn) {
    const std::vector<std::string> texts = nearlyEqualTexts();
    TextKeys keys;
    std::uint32_t number = 0;
    for (const std::string& text : texts) {
        const TextKeys::Entry entry = keys.findOrAdd(text, "tail of " + text);
        if (!entry.added)
            continue; // the same text made twice, as "0" cut short and "0" of its own length
        EXPECT_EQ(entry.index, number++) << text;
    }
    ASSERT_EQ(keys.size(), number);
    for (const std::string& text : texts) {
        const std::uint32_t found = keys.find(text);
        ASSERT_NE(found, TextKeys::absent) << text;
        EXPECT_EQ(keys.text(found), text);
        EXPECT_EQ(keys.tail(found), "tail of " + text);
        const TextKeys::Entry again = keys.findOrAdd(text, "not taken");
        EXPECT_FALSE(again.added) << text;
        EXPECT_EQ(again.index, found) << text;
    }
    EXPECT_EQ(keys.size(), number) << "finding again never adds";
    EXPECT_EQ(keys.find(std::string(51, '0')), TextKeys::absent);
}

// Emptied keys keep their room, and must not keep what was in it: each round follows a clear,
// with fewer, as many or more texts than the last, shorter or longer, some of them the last
// round's texts, one longer than any block the keys kept.
TEST(TextKeys, EmptiedKeysFillAgain) {
    struct Case {
        int texts;
        std::size_t length;
        char first;
    };
    const Case cases[] = {
        {1000, 11, '1'}, {1000, 11, '1'},   {10, 40, '1'}, {0, 1, '1'},
        {3000, 20, '2'}, {5, 3 << 20, '2'}, {700, 1, '3'},
    };
    TextKeys keys;
    std::vector<std::string> before;
    for (const Case& c : cases) {
        keys.clear();
        EXPECT_EQ(keys.size(), 0u);
        std::vector<std::string> texts;
        for (int n = 0; n < c.texts; ++n) {
            std::string text = c.first + std::to_string(n);
            text.resize(std::max(text.size(), c.length), 'x');
            texts.push_back(text);
            const TextKeys::Entry entry = keys.findOrAdd(text, std::to_string(n));
            ASSERT_TRUE(entry.added) << text;
            ASSERT_EQ(entry.index, static_cast<std::uint32_t>(n)) << text;
        }
        const std::set<std::string> now(texts.begin(), texts.end());
        for (const std::string& text : before)
            EXPECT_EQ(keys.find(text) != TextKeys::absent, now.count(text) == 1) << text;
        for (int n = 0; n < c.texts; ++n) {
            ASSERT_EQ(keys.find(texts[n]), static_cast<std::uint32_t>(n));
            ASSERT_EQ(keys.text(n), texts[n]);
            ASSERT_EQ(keys.tail(n), std::to_string(n));
        }
        before = texts;
    }
}

// A key's text and tail keep their bytes whatever their lengths, also where a length takes one
// more byte to keep (at 128 and 16384), and when a new tail of another length replaces the old.
TEST(TextKeys, TextsAndTailsOfEveryLengthKeepTheirBytes) {
    struct Case {
        std::size_t text;
        std::size_t tail;
        std::size_t newTail;
    };
    const Case cases[] = {
        {0, 0, 1},       {1, 127, 128},     {127, 128, 0},     {128, 0, 127},
        {129, 16383, 1}, {16383, 16384, 0}, {16384, 1, 16385}, {200000, 3, 2100000},
    };
    TextKeys keys;
    std::vector<std::string> texts, tails;
    for (const Case& c : cases) {
        std::string text(c.text, static_cast<char>('a' + texts.size()));
        std::string tail(c.tail, static_cast<char>('A' + texts.size()));
        const TextKeys::Entry entry = keys.findOrAdd(text, tail);
        ASSERT_TRUE(entry.added) << c.text;
        ASSERT_EQ(entry.index, texts.size());
        texts.push_back(text);
        tails.push_back(tail);
    }
    for (std::uint32_t n = 0; n < texts.size(); ++n) {
        EXPECT_EQ(keys.text(n), texts[n]) << n;
        EXPECT_EQ(keys.tail(n), tails[n]) << n;
        tails[n] = std::string(cases[n].newTail, static_cast<char>('0' + n));
        keys.setTail(n, tails[n]);
    }
    for (std::uint32_t n = 0; n < texts.size(); ++n) {
        EXPECT_EQ(keys.find(texts[n]), n);
        EXPECT_EQ(keys.text(n), texts[n]) << n;
        EXPECT_EQ(keys.tail(n), tails[n]) << n;
    }
}

} // namespace

} // namespace skinledger

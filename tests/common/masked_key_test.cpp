// The masked key: the only form in which the API key is shown.
#include "common/masked_key.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MaskedKey, KeepsLengthAndLastFour) {
    struct Case {
        const char* key;
        const char* masked;
    };
    const Case cases[] = {
        {"", ""},
        {"abcd", "abcd"},
        {"abcde", "*bcde"},
        {"0123456789ABCDEF0123456789ABCDEF", "****************************CDEF"},
        // Characters, not bytes: the star count and the kept tail follow UTF-8 characters.
        {"\u5BC6\u94A5ABCD", "**ABCD"},
        {"AB\u5BC6\u94A5CD", "**\u5BC6\u94A5CD"},
        {"\u5BC6\u94A5\u5BC6\u94A5", "\u5BC6\u94A5\u5BC6\u94A5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskKey(c.key), c.masked) << c.key;
}

TEST(MaskedKey, ReplacesEveryOccurrenceInText) {
    EXPECT_EQ(maskKeyIn("key=SECRET1234&again=SECRET1234.", "SECRET1234"),
              "key=******1234&again=******1234.");
    EXPECT_EQ(maskKeyIn("nothing here", ""), "nothing here");
}

} // namespace

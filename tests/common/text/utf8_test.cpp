// The one UTF-8 decoder: what counts as a character and where each invalid sequence ends.
#include "common/text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace skinledger {

namespace {

TEST(Utf8, DecodesStrictUtf8AndRefusesEveryOtherSequence) {
    struct Case {
        const char* what;
        std::string text;
        char32_t code;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "a", U'a', 1},
        {"a NUL byte", std::string(1, '\0'), 0, 1},
        {"two bytes", "\xC2\xA0", 0xA0, 2},
        {"three bytes", "\xE5\x8D\xA1", 0x5361, 3},
        {"four bytes", "\xF0\x9F\x8D\xAA", 0x1F36A, 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"the last character before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        {"a lone continuation byte", "\x80", 0, 0},
        {"an overlong two-byte form", "\xC0\xAF", 0, 0},
        {"the other overlong lead", "\xC1\xBF", 0, 0},
        {"an overlong three-byte form", "\xE0\x9F\xBF", 0, 0},
        {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"a lead above F4", "\xF5\x80\x80\x80", 0, 0},
        {"FF", "\xFF", 0, 0},
        {"cut after the lead", "\xE5", 0, 0},
        {"cut inside", "\xE5\x8D", 0, 0},
        {"cut inside four", "\xF0\x9F\x8D", 0, 0},
        {"ASCII where a continuation belongs", "\xE5\x41\xA1", 0, 0},
        {"a bad third byte", "\xE5\x8D\x41", 0, 0},
        {"a bad fourth byte", "\xF0\x9F\x8D\xC0", 0, 0},
    };
    for (const Case& c : cases) {
        const Utf8Character decoded = decodeUtf8(c.text, 0);
        EXPECT_EQ(decoded.length, c.length) << c.what;
        if (c.length != 0) {
            EXPECT_EQ(decoded.code, c.code) << c.what;
        }
    }
}

TEST(Utf8, DecodesAtAnOffsetWithinTheText) {
    const std::string text = "a\xE5\x8D\xA1\xE5\x8D";
    EXPECT_EQ(decodeUtf8(text, 1).length, 3u);
    EXPECT_EQ(decodeUtf8(text, 4).length, 0u); // cut by the end of the text, not of a buffer
}

TEST(Utf8, EncodesWhatItDecodes) {
    for (const char32_t code :
         {0x00u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFDu, 0x10000u, 0x10FFFFu}) {
        std::string text;
        appendUtf8(text, code);
        const Utf8Character decoded = decodeUtf8(text, 0);
        EXPECT_EQ(decoded.length, text.size()) << static_cast<unsigned>(code);
        EXPECT_EQ(decoded.code, code) << static_cast<unsigned>(code);
    }
}

} // namespace

} // namespace skinledger

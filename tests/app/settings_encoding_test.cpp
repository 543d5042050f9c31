// The settings file's bytes: the encodings read, and the bytes that make the file unparsable.
#include <gtest/gtest.h>

#include "app/settings_encoding.hpp"
#include "support/error_text.hpp"

namespace skinledger {

namespace {

using namespace std::string_literals;

TEST(DecodeSettingsText, ReadsUtf8AndUtf16WithTheirMarks) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"interval: 3\n# 卡价\n", "interval: 3\n# 卡价\n"},
        {"\xEF\xBB\xBFinterval: 3\n", "interval: 3\n"},
        {"\xFF\xFEi\0:\0 \0\x61\x53\n\0"s, "i: 卡\n"},
        {"\xFE\xFF\0i\0:\0 \x53\x61\0\n"s, "i: 卡\n"},
        // a character beyond the basic plane, written as a surrogate pair
        {"\xFF\xFE\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"a:\tb\r\n", "a:\tb\r\n"},
    };
    for (const Case& c : cases) {
        const OrError<std::string> decoded = decodeSettingsText(c.bytes);
        ASSERT_EQ(errorText(decoded), "") << c.text;
        EXPECT_EQ(std::get<std::string>(decoded), c.text);
    }
}

TEST(DecodeSettingsText, RefusesInvalidBytesAnywhereWithTheirLine) {
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        // a comment in a legacy Chinese code page
        {"interval: 3\n# \xBF\xA8\xBC\xDB\n", "line 2: invalid UTF-8 byte 0xBF"},
        {"a: \xC0\xAF\n", "line 1: invalid UTF-8 byte 0xC0"},         // overlong
        {"a: \xED\xA0\x80\n", "line 1: invalid UTF-8 byte 0xED"},     // surrogate
        {"a: \xF4\x90\x80\x80\n", "line 1: invalid UTF-8 byte 0xF4"}, // beyond U+10FFFF
        {"a: \xE5\x8D", "line 1: invalid UTF-8 byte 0xE5"},           // cut short
        {"\n\na: 1\0"s, "line 3: control character U+0000 is not allowed"},
        {"a: \x1B", "line 1: control character U+001B is not allowed"},
        {"\xFF\xFE\x61\0\x62"s, "UTF-16 text ends in half a character"},
        {"\xFF\xFE\n\0\x00\xD8\x61\0"s, "line 2: unpaired UTF-16 surrogate"},
        {"\xFE\xFF\xDC\x00"s, "line 1: unpaired UTF-16 surrogate"},
        {"\xFF\xFE\x07\0"s, "line 1: control character U+0007 is not allowed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorText(decodeSettingsText(c.bytes)), c.error) << c.error;
}

} // namespace

} // namespace skinledger

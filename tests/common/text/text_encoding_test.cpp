// Files as users save them: byte-order marks, and UTF-16 read leniently for the cookie files.
#include "common/text/text_encoding.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

using namespace std::string_literals;

TEST(TextEncoding, ReadsAFileAsUtf8) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"[{\"name\":\"a\"}]", "[{\"name\":\"a\"}]"},
        {"\xEF\xBB\xBF[]", "[]"},
        {"\xFF\xFE[\0]\0"s, "[]"},
        {"\xFE\xFF\0[\0]"s, "[]"},
        {"\xFF\xFE\x61\x53"s, "卡"},
        {"\xFF\xFE\x3C\xD8\x6A\xDF"s, "\xF0\x9F\x8D\xAA"}, // a pair: beyond the basic plane
        // Damage costs the damaged unit only.
        {"\xFF\xFE\x00\xD8[\0"s, "\xEF\xBF\xBD["},
        {"\xFF\xFE[\0\x00\xDC"s, "[\xEF\xBF\xBD"},
        {"\xFF\xFE[\0]"s, "[\xEF\xBF\xBD"},
        {"\xFF\xFE", ""},
        // No mark: the bytes as they are, for the reader to judge.
        {"\xC0\xAF\xFF", "\xC0\xAF\xFF"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textFileAsUtf8(c.bytes), c.text) << c.text;
}

TEST(TextEncoding, TellsWhereTheFirstFaultStands) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::size_t firstFault;
    };
    const Case cases[] = {
        {"a\0b\0"s, TextEncoding::utf16LittleEndian, std::string::npos},
        {"\x61\x53\x00\xD8\x00\xDC"s, TextEncoding::utf16LittleEndian, std::string::npos},
        {"\x61\x53\x00\xDC\x00\xD8"s, TextEncoding::utf16LittleEndian, 3},
        {"\0a\xD8\0"s, TextEncoding::utf16BigEndian, 1},
        {"\0a\0"s, TextEncoding::utf16BigEndian, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf16ToUtf8(c.bytes, c.encoding).firstFault, c.firstFault);
}

} // namespace

} // namespace skinledger

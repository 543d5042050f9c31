// Control characters of the sites' texts written out for the console; everything else unchanged.
#include "common/text/visible_text.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace skinledger {

namespace {

TEST(VisibleText, WritesOutControlsAndKeepsTheRest) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        // A nickname that would retitle the window and clear the screen.
        {"\x1b]0;pwned\x07\x1b[2J", "\\x1b]0;pwned\\x07\\x1b[2J"},
        {"tab\tand\nline feed stay", "tab\tand\nline feed stay"},
        {"crlf\r\n", "crlf\\x0d\n"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x01\x08\x0b\x0c\x1f", "\\x01\\x08\\x0b\\x0c\\x1f"},
        {"del\x7f", "del\\x7f"},
        {" ~", " ~"},
        // C1 controls as UTF-8 characters: U+009B is a CSI to many terminals.
        {"\xc2\x9b"
         "2J\xc2\x80\xc2\x9f",
         "\\u009b2J\\u0080\\u009f"},
        // Their neighbours are ordinary characters.
        {"\xc2\xa0\xc2\xbf 昵称 \xf0\x9f\x98\x80", "\xc2\xa0\xc2\xbf 昵称 \xf0\x9f\x98\x80"},
        // Not UTF-8: a lone C1 byte is written out, other stray bytes pass.
        {"\x9b"
         "2J\xff\xc3",
         "\\x9b2J\xff\xc3"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
}

// A crash report writes through a room on the stack: what does not fit whole waits for the next.
TEST(VisibleText, IntoARoomNeverCutsACharacterOrAnEscape) {
    struct Case {
        std::string text;
        std::size_t room;
        std::size_t read;
        std::string written;
    };
    const Case cases[] = {
        {"ab\x1b", 5, 2, "ab"},   {"ab\x1b", 6, 3, "ab\\x1b"},
        {"a\xc2\x9b", 6, 1, "a"}, {"a\xc2\x9b", 7, 3, "a\\u009b"},
        {"名字", 5, 3, "名"},     {"\xe5\x90", 1, 1, "\xe5"},
        {"", 4, 0, ""},
    };
    for (const Case& c : cases) {
        std::vector<char> room(c.room);
        const VisiblePiece piece = visibleTextInto(c.text, room);
        EXPECT_EQ(piece.read, c.read) << c.written;
        EXPECT_EQ(std::string(room.data(), piece.written), c.written);
    }
}

} // namespace

} // namespace skinledger

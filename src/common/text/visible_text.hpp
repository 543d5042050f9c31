// Texts as the console shows them: what the sites send may hold control characters that a
// terminal acts on (clearing the screen, retitling the window), so those are written out instead.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace skinledger {

// The text with every C0 control but tab and line feed, DEL and every C1 control written as an
// escape: a byte as "\x1b", a C1 character (U+0080 to U+009F) as "\u009b". Bytes that are not
// UTF-8 pass unchanged unless they are C1 codes on their own. Files keep their texts as read;
// this is for the console only.
std::string visibleText(std::string_view text);

// The same rule where nothing may be allocated (a crash report on a broken heap): as much of the
// text as fits into `room`, never a character or an escape cut in two.
struct VisiblePiece {
    std::size_t read = 0;    // bytes of the text taken
    std::size_t written = 0; // bytes of room filled
};
VisiblePiece visibleTextInto(std::string_view text, std::span<char> room);

} // namespace skinledger

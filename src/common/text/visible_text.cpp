// Control characters written out, so that a site's text can never drive the user's terminal.
#include "common/text/visible_text.hpp"

#include <algorithm>
#include <array>

#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

bool isC1(char32_t code) {
    return code >= 0x80 && code <= 0x9F;
}

bool isShownControl(unsigned char byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F;
}

// One character of the text as the console shows it: the bytes as they are, or their escape.
struct ShownCharacter {
    std::size_t read = 1;
    std::array<char, 6> bytes{};
    std::size_t length = 0;
};

ShownCharacter escaped(const char* prefix, unsigned code, std::size_t read) {
    static constexpr char hex[] = "0123456789abcdef";
    ShownCharacter shown{.read = read};
    for (const char* c = prefix; *c != '\0'; ++c)
        shown.bytes[shown.length++] = *c;
    shown.bytes[shown.length++] = hex[code >> 4];
    shown.bytes[shown.length++] = hex[code & 0xF];
    return shown;
}

ShownCharacter asItIs(std::string_view text, std::size_t at, std::size_t length) {
    ShownCharacter shown{.read = length, .length = length};
    std::copy_n(text.data() + at, length, shown.bytes.begin());
    return shown;
}

ShownCharacter shownAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80)
        return isShownControl(byte) ? escaped("\\x", byte, 1) : asItIs(text, at, 1);
    const Utf8Character character = decodeUtf8(text, at);
    // A lone C1 byte is a control to a terminal that reads eight-bit codes.
    if (character.length == 0)
        return isC1(byte) ? escaped("\\x", byte, 1) : asItIs(text, at, 1);
    if (isC1(character.code))
        return escaped("\\u00", static_cast<unsigned>(character.code), character.length);
    return asItIs(text, at, character.length);
}

} // namespace

std::string visibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const ShownCharacter character = shownAt(text, at);
        shown.append(character.bytes.data(), character.length);
        at += character.read;
    }
    return shown;
}

VisiblePiece visibleTextInto(std::string_view text, std::span<char> room) {
    VisiblePiece piece;
    while (piece.read < text.size()) {
        const ShownCharacter character = shownAt(text, piece.read);
        if (character.length > room.size() - piece.written)
            break;
        std::copy_n(character.bytes.begin(), character.length, room.data() + piece.written);
        piece.written += character.length;
        piece.read += character.read;
    }
    return piece;
}

} // namespace skinledger

// Control characters of a site's text written out for the console: whatever the bytes, what is
// shown holds no control a terminal would act on (tab and line feed aside), neither as a byte nor
// as a UTF-8 C1 character, and text without controls comes through unchanged. Written piece by
// piece into a small room, as a crash report writes it, the text comes out the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "common/text/utf8.hpp"
#include "common/text/visible_text.hpp"

using namespace skinledger;

namespace {

bool isC1(char32_t code) {
    return code >= 0x80 && code <= 0x9F;
}

// Whether a terminal could read a control in the text.
bool holdsControl(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return true;
        if (byte < 0x80) {
            ++at;
            continue;
        }
        const Utf8Character character = decodeUtf8(text, at);
        if (character.length == 0 ? isC1(byte) : isC1(character.code))
            return true;
        at += character.length == 0 ? 1 : character.length;
    }
    return false;
}

// The text through rooms of the given size, one piece after another.
std::string inPieces(std::string_view text, std::size_t roomSize) {
    std::string shown;
    char room[16];
    while (!text.empty()) {
        const VisiblePiece piece = visibleTextInto(text, std::span<char>(room, roomSize));
        if (piece.read == 0 || piece.written > roomSize)
            std::abort();
        shown.append(room, piece.written);
        text.remove_prefix(piece.read);
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = visibleText(text);
    if (holdsControl(shown))
        std::abort();
    if (!holdsControl(text) && shown != text)
        std::abort();
    for (std::size_t roomSize : {6, 7, 16})
        if (inPieces(text, roomSize) != shown)
            std::abort();
    return 0;
}

// Control characters written out, so that a site's text can never drive the user's terminal.
#include "common/text/visible_text.hpp"

#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

bool isC1(char32_t code) {
    return code >= 0x80 && code <= 0x9F;
}

bool isShownControl(unsigned char byte) {
    return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F;
}

void appendEscape(std::string& out, const char* prefix, unsigned code) {
    static constexpr char hex[] = "0123456789abcdef";
    out += prefix;
    out += hex[code >> 4];
    out += hex[code & 0xF];
}

} // namespace

std::string visibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (isShownControl(byte))
                appendEscape(shown, "\\x", byte);
            else
                shown += text[at];
            ++at;
            continue;
        }
        const Utf8Character character = decodeUtf8(text, at);
        if (character.length == 0) {
            // A lone C1 byte is a control to a terminal that reads eight-bit codes.
            if (isC1(byte))
                appendEscape(shown, "\\x", byte);
            else
                shown += text[at];
            ++at;
            continue;
        }
        if (isC1(character.code))
            appendEscape(shown, "\\u00", static_cast<unsigned>(character.code));
        else
            shown.append(text.substr(at, character.length));
        at += character.length;
    }
    return shown;
}

} // namespace skinledger

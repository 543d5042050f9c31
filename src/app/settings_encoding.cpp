// Decoding and checking the settings file's bytes before the YAML reader sees them.
#include "app/settings_encoding.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "common/text/text_encoding.hpp"
#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

// The unsigned parameter matters: a plain char may be signed, and 0xE9 would then widen to a
// negative int and print as more than two digits.
std::string hexByte(unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

Error atLine(int line, const std::string& what) {
    return Error{.reason = "line " + std::to_string(line) + ": " + what};
}

// The characters YAML allows in a stream.
bool isPrintable(char32_t code) {
    // Tab, line feed, carriage return and U+0085 are the only control characters let through. The
    // gaps between the ranges shut out U+007F, the surrogates, U+FFFE and U+FFFF.
    return code == 0x09 || code == 0x0A || code == 0x0D || (code >= 0x20 && code <= 0x7E) ||
           code == 0x85 || (code >= 0xA0 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
           code >= 0x10000;
}

std::string notPrintable(char32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return std::string("control character ") + buffer + " is not allowed";
}

MaybeError checkUtf8(std::string_view text) {
    int line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = decodeUtf8(text, at);
        if (character.length == 0)
            return atLine(line, "invalid UTF-8 byte " + hexByte(text[at]));
        if (!isPrintable(character.code))
            return atLine(line, notPrintable(character.code));
        line += character.code == '\n';
        at += character.length;
    }
    return std::nullopt;
}

// Errors in the order they stand: a character YAML refuses before the first unpaired surrogate
// is the one named.
OrError<std::string> fromUtf16(const MarkedText& marked) {
    if (marked.bytes.size() % 2 != 0)
        return Error{.reason = "UTF-16 text ends in half a character"};
    Utf16Decoding decoded = utf16ToUtf8(marked.bytes, marked.encoding);
    const std::string_view before = std::string_view(decoded.text).substr(0, decoded.firstFault);
    if (MaybeError failed = checkUtf8(before))
        return *failed;
    if (decoded.firstFault != std::string::npos) {
        const auto line = 1 + std::count(before.begin(), before.end(), '\n');
        return atLine(static_cast<int>(line), "unpaired UTF-16 surrogate");
    }
    return std::move(decoded.text);
}

} // namespace

OrError<std::string> decodeSettingsText(std::string_view bytes) {
    const MarkedText marked = readByteOrderMark(bytes);
    if (marked.encoding != TextEncoding::utf8)
        return fromUtf16(marked);
    if (MaybeError failed = checkUtf8(marked.bytes))
        return *failed;
    return std::string(marked.bytes);
}

} // namespace skinledger

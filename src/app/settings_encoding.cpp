// Decoding and checking the settings file's bytes before the YAML reader sees them.
#include "app/settings_encoding.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "common/text_encoding.hpp"

namespace skinledger {

namespace {

std::string hexByte(unsigned char byte) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
    return buffer;
}

std::string atLine(int line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// The code point that starts at `at` in strict UTF-8 (no overlong forms, no surrogates), and the
// position after it.
std::optional<char32_t> nextUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    at += length;
    return code;
}

// The characters YAML allows in a stream.
bool isPrintable(char32_t code) {
    return code == 0x09 || code == 0x0A || code == 0x0D || (code >= 0x20 && code <= 0x7E) ||
           code == 0x85 || (code >= 0xA0 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
           code >= 0x10000;
}

std::string notPrintable(char32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return std::string("control character ") + buffer + " is not allowed";
}

std::string checkUtf8(std::string_view text) {
    int line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const auto code = nextUtf8(text, at);
        if (!code)
            return atLine(line, "invalid UTF-8 byte " + hexByte(text[start]));
        if (!isPrintable(*code))
            return atLine(line, notPrintable(*code));
        line += *code == '\n';
    }
    return {};
}

// Errors in the order they stand: a character YAML refuses before the first unpaired surrogate
// is the one named.
DecodedText fromUtf16(const MarkedText& marked) {
    if (marked.bytes.size() % 2 != 0)
        return {{}, "UTF-16 text ends in half a character"};
    Utf16Decoding decoded = utf16ToUtf8(marked.bytes, marked.encoding);
    const std::string_view before = std::string_view(decoded.text).substr(0, decoded.firstFault);
    std::string error = checkUtf8(before);
    if (!error.empty())
        return {{}, error};
    if (decoded.firstFault != std::string::npos) {
        const auto line = 1 + std::count(before.begin(), before.end(), '\n');
        return {{}, atLine(static_cast<int>(line), "unpaired UTF-16 surrogate")};
    }
    return {std::move(decoded.text), {}};
}

} // namespace

DecodedText decodeSettingsText(std::string_view bytes) {
    const MarkedText marked = readByteOrderMark(bytes);
    if (marked.encoding != TextEncoding::utf8)
        return fromUtf16(marked);
    std::string error = checkUtf8(marked.bytes);
    if (!error.empty())
        return {{}, error};
    return {std::string(marked.bytes), {}};
}

} // namespace skinledger

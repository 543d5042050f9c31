// Decoding and checking the settings file's bytes before the YAML reader sees them.
#include "app/settings_encoding.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16LittleMark = "\xFF\xFE";
constexpr std::string_view utf16BigMark = "\xFE\xFF";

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

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    const int length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static constexpr unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(leads[length] | code >> (6 * (length - 1)));
    for (int shift = 6 * (length - 2); shift >= 0; shift -= 6)
        out += static_cast<char>(0x80 | (code >> shift & 0x3F));
}

DecodedText fromUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return {{}, "UTF-16 text ends in half a character"};
    auto unitAt = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    DecodedText decoded;
    int line = 1;
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        char32_t code = unitAt(at);
        const bool high = code >= 0xD800 && code <= 0xDBFF;
        const bool low = code >= 0xDC00 && code <= 0xDFFF;
        if (high && at + 2 < bytes.size() && unitAt(at + 2) >= 0xDC00 && unitAt(at + 2) <= 0xDFFF) {
            at += 2;
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(at) - 0xDC00);
        } else if (high || low) {
            return {{}, atLine(line, "unpaired UTF-16 surrogate")};
        }
        if (!isPrintable(code))
            return {{}, atLine(line, notPrintable(code))};
        line += code == '\n';
        appendUtf8(decoded.text, code);
    }
    return decoded;
}

} // namespace

DecodedText decodeSettingsText(std::string_view bytes) {
    if (bytes.starts_with(utf16LittleMark))
        return fromUtf16(bytes.substr(utf16LittleMark.size()), false);
    if (bytes.starts_with(utf16BigMark))
        return fromUtf16(bytes.substr(utf16BigMark.size()), true);
    if (bytes.starts_with(utf8Mark))
        bytes.remove_prefix(utf8Mark.size());
    std::string error = checkUtf8(bytes);
    if (!error.empty())
        return {{}, error};
    return {std::string(bytes), {}};
}

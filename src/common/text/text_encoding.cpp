// Byte-order marks and UTF-16 to UTF-8, shared by the readers of the files a user saves.
#include "common/text/text_encoding.hpp"

#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16LittleMark = "\xFF\xFE";
constexpr std::string_view utf16BigMark = "\xFE\xFF";
constexpr char32_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

MarkedText readByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(utf16LittleMark))
        return {TextEncoding::utf16LittleEndian, bytes.substr(utf16LittleMark.size())};
    if (bytes.starts_with(utf16BigMark))
        return {TextEncoding::utf16BigEndian, bytes.substr(utf16BigMark.size())};
    if (bytes.starts_with(utf8Mark))
        return {TextEncoding::utf8, bytes.substr(utf8Mark.size())};
    return {TextEncoding::utf8, bytes};
}

Utf16Decoding utf16ToUtf8(std::string_view bytes, TextEncoding encoding) {
    const bool bigEndian = encoding == TextEncoding::utf16BigEndian;
    auto unitAt = [&](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    Utf16Decoding decoded;
    decoded.text.reserve(bytes.size() / 2 * 3);
    auto fault = [&] {
        if (decoded.firstFault == std::string::npos)
            decoded.firstFault = decoded.text.size();
        appendUtf8(decoded.text, replacementCharacter);
    };
    const std::size_t whole = bytes.size() - bytes.size() % 2;
    for (std::size_t at = 0; at < whole; at += 2) {
        char32_t code = unitAt(at);
        if (isHighSurrogate(code) && at + 2 < whole && isLowSurrogate(unitAt(at + 2))) {
            at += 2;
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(at) - 0xDC00);
        } else if (isHighSurrogate(code) || isLowSurrogate(code)) {
            fault();
            continue;
        }
        appendUtf8(decoded.text, code);
    }
    if (whole < bytes.size())
        fault();
    return decoded;
}

std::string textFileAsUtf8(std::string_view bytes) {
    const MarkedText marked = readByteOrderMark(bytes);
    if (marked.encoding == TextEncoding::utf8)
        return std::string(marked.bytes);
    return utf16ToUtf8(marked.bytes, marked.encoding).text;
}

} // namespace skinledger

// The passes that mend a JSON text: each one keeps the text's length or only shortens the tail,
// and none runs unless simdjson has refused the text.
#include "common/json/json_mending.hpp"

#include <charconv>
#include <optional>
#include <simdjson.h>

#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

// Every byte that is not part of valid UTF-8 becomes U+FFFD: simdjson refuses a whole document
// for one bad byte, where a legacy-encoded name or a text cut inside a character should cost
// no more than that character.
std::string withValidUtf8(std::string_view text) {
    if (simdjson::validate_utf8(text))
        return std::string(text);
    std::string valid;
    valid.reserve(text.size() + 16);
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = decodeUtf8(text, at).length;
        if (length == 0) {
            valid += "\xEF\xBF\xBD";
            ++at;
        } else {
            valid += text.substr(at, length);
            at += length;
        }
    }
    return valid;
}

// The code unit of a "\uXXXX" escape starting at `at`, nothing when there is none.
std::optional<unsigned> escapedUnit(std::string_view text, std::size_t at) {
    constexpr std::size_t escapeLength = 6;
    if (at + escapeLength > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return std::nullopt;
    unsigned unit = 0;
    const char* last = text.data() + at + escapeLength;
    const auto read = std::from_chars(text.data() + at + 2, last, unit, 16);
    if (read.ec != std::errc() || read.ptr != last)
        return std::nullopt;
    return unit;
}

// An escaped half of a surrogate pair is valid JSON, yet simdjson refuses the string and with it
// everything after it; such a half reads as U+FFFD, an escape of the same length put in its place.
void replaceLoneSurrogates(std::string& text) {
    for (std::size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at)) {
        const std::optional<unsigned> unit = escapedUnit(text, at);
        if (!unit) {
            at += 2; // past the escaped character, which may be a backslash itself
            continue;
        }
        if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            const std::optional<unsigned> low = escapedUnit(text, at + 6);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                at += 12;
                continue;
            }
        }
        if (*unit >= 0xD800 && *unit <= 0xDFFF)
            text.replace(at, 6, "\\ufffd");
        at += 6;
    }
}

// Bytes before the opening quote of a string that never closes or holds a raw control character:
// simdjson's first pass refuses the whole document for either.
std::size_t closedStringsLength(std::string_view text) {
    bool inString = false;
    std::size_t opening = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (!inString) {
            if (c == '"') {
                inString = true;
                opening = at;
            }
        } else if (c == '\\') {
            ++at;
        } else if (c == '"') {
            inString = false;
        } else if (c < 0x20) {
            return opening;
        }
    }
    return inString ? opening : text.size();
}

} // namespace

MendedJson mendedJson(std::string_view text) {
    MendedJson mended{withValidUtf8(text)};
    replaceLoneSurrogates(mended.text);
    const std::size_t closed = closedStringsLength(mended.text);
    mended.wasValid = closed == mended.text.size() && simdjson::validate_utf8(text);
    mended.text.resize(closed);
    return mended;
}

} // namespace skinledger

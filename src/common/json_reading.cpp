// JSON read through simdjson's On-Demand front end into a small tree that keeps every literal as
// written, so long integer ids come through digit for digit.
#include "common/json_reading.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <simdjson.h>
#include <unordered_set>

#include "common/ascii.hpp"
#include "common/number_format.hpp"
#include "common/saturated_integer.hpp"
#include "common/utf8.hpp"

namespace skinledger {

namespace {

namespace od = simdjson::ondemand;

// Deeper nesting than any page or export holds; the tree is built and freed by recursion.
constexpr int maxDepth = 512;

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    return text.starts_with(bom) ? text.substr(bom.size()) : text;
}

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

bool isJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Just past the closing bracket that follows `from` after blanks.
const char* pastClosingBracket(const char* from) {
    while (isJsonBlank(*from))
        ++from;
    return from + 1;
}

const char* endOf(const JsonValue& value) {
    return value.raw.data() + value.raw.size();
}

bool readValue(od::value value, JsonValue& out, int depth);

// On a break `out` keeps the elements complete before it.
bool readArray(od::value value, JsonValue& out, int depth) {
    const char* start = value.raw_json_token().data();
    od::array array;
    if (value.get_array().get(array))
        return false;
    out.kind = JsonValue::Kind::array;
    out.raw = {start, 1};
    for (auto element : array) {
        od::value item;
        JsonValue child;
        if (element.get(item) || !readValue(item, child, depth + 1))
            return false;
        out.raw = {start, endOf(child)};
        out.elements.push_back(std::move(child));
    }
    out.raw = {start, pastClosingBracket(endOf(out))};
    return true;
}

// On a break `out` keeps the members complete before it.
bool readObject(od::value value, JsonValue& out, int depth) {
    const char* start = value.raw_json_token().data();
    od::object object;
    if (value.get_object().get(object))
        return false;
    out.kind = JsonValue::Kind::object;
    out.raw = {start, 1};
    for (auto member : object) {
        od::field field;
        std::string_view name;
        if (std::move(member).get(field) || field.unescaped_key().get(name))
            return false;
        std::string ownName(name);
        JsonValue child;
        if (!readValue(field.value(), child, depth + 1))
            return false;
        out.raw = {start, endOf(child)};
        out.members.push_back({std::move(ownName), std::move(child)});
    }
    out.raw = {start, pastClosingBracket(endOf(out))};
    return true;
}

// A scalar is filled only when it reads completely, so a broken one stays missing.
bool readScalar(od::value value, od::json_type type, JsonValue& out) {
    // The token starts at the value; what trails it up to the next token is blank.
    const std::string_view raw = trimBlanks(value.raw_json_token());
    JsonValue read;
    read.raw = raw;
    switch (type) {
    case od::json_type::number:
        read.kind = JsonValue::Kind::number;
        if (value.get_double().get(read.number))
            return false;
        break;
    case od::json_type::string: {
        read.kind = JsonValue::Kind::string;
        std::string_view content;
        if (value.get_string().get(content))
            return false;
        read.content = content;
        break;
    }
    case od::json_type::boolean:
        read.kind = JsonValue::Kind::boolean;
        if (value.get_bool().get(read.truth))
            return false;
        break;
    default: {
        read.kind = JsonValue::Kind::null;
        bool isNull = false;
        if (value.is_null().get(isNull) || !isNull)
            return false;
        break;
    }
    }
    out = std::move(read);
    return true;
}

bool readValue(od::value value, JsonValue& out, int depth) {
    od::json_type type;
    if (depth > maxDepth || value.type().get(type))
        return false;
    if (type == od::json_type::array)
        return readArray(value, out, depth);
    if (type == od::json_type::object)
        return readObject(value, out, depth);
    return readScalar(value, type, out);
}

const JsonValue& missingValue() {
    static const JsonValue missing;
    return missing;
}

bool isIntegerLiteral(std::string_view text) {
    if (text.starts_with('-'))
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::int64_t integerOfNumber(const JsonValue& value) {
    constexpr double exactLimit = 9007199254740991.0; // 2^53 - 1
    if (std::fabs(value.number) <= exactLimit)
        return static_cast<std::int64_t>(value.number);
    std::int64_t parsed = 0;
    const char* last = value.raw.data() + value.raw.size();
    if (isIntegerLiteral(value.raw) &&
        std::from_chars(value.raw.data(), last, parsed).ec == std::errc())
        return parsed;
    return saturatedInteger(value.number);
}

std::int64_t integerOfString(const std::string& text) {
    std::int64_t parsed = 0;
    if (!isIntegerLiteral(text) ||
        std::from_chars(text.data(), text.data() + text.size(), parsed).ec != std::errc())
        return 0;
    return parsed;
}

// Only blanks between the end of the value read and the closing bracket of the wrapping array.
bool nothingFollows(const JsonValue& value, const char* closingBracket) {
    const char* at = endOf(value);
    while (at < closingBracket && isJsonBlank(*at))
        ++at;
    return at == closingBracket;
}

} // namespace

JsonDocument parseJson(std::string_view text) {
    const std::string_view unmarked = withoutByteOrderMark(text);
    std::string valid = withValidUtf8(unmarked);
    replaceLoneSurrogates(valid);
    const std::string_view readable = std::string_view(valid).substr(0, closedStringsLength(valid));
    // Bytes that had to be replaced, or a string cut off, mean the text was not whole JSON.
    const bool untouched = simdjson::validate_utf8(unmarked) && readable.size() == valid.size();
    // The text goes inside an array of its own: one code path for any top-level value, and
    // whatever follows the first value (stray text, a second value) is never looked at.
    auto wrapped = std::make_unique<std::string>();
    wrapped->reserve(readable.size() + 2 + simdjson::SIMDJSON_PADDING);
    *wrapped += '[';
    *wrapped += readable;
    *wrapped += ']';
    const std::size_t length = wrapped->size();
    wrapped->append(simdjson::SIMDJSON_PADDING, ' ');

    JsonDocument document{std::move(wrapped), {}};
    od::parser parser;
    od::document outer;
    od::array top;
    if (parser.iterate(document.text->data(), length, document.text->size()).get(outer) ||
        outer.get_array().get(top))
        return document;
    for (auto first : top) {
        od::value value;
        const bool read = !first.get(value) && readValue(value, document.root, 1);
        document.complete =
            untouched && read && nothingFollows(document.root, document.text->data() + length - 1);
        break;
    }
    return document;
}

const JsonValue& jsonAt(const JsonValue& from, std::string_view path) {
    const JsonValue* at = &from;
    while (true) {
        const std::size_t dot = path.find('.');
        const std::string_view name = path.substr(0, dot);
        const JsonValue* found = nullptr;
        for (const auto& [memberName, member] : at->members)
            if (memberName == name) {
                found = &member;
                break;
            }
        if (found == nullptr)
            return missingValue();
        if (dot == std::string_view::npos)
            return *found;
        at = found;
        path.remove_prefix(dot + 1);
    }
}

std::string stringContent(const JsonValue& value) {
    return value.kind == JsonValue::Kind::string ? value.content : std::string();
}

std::string textForm(const JsonValue& value) {
    switch (value.kind) {
    case JsonValue::Kind::string:
        return value.content;
    case JsonValue::Kind::number:
        return isIntegerLiteral(value.raw) ? std::string(value.raw) : shortestPlain(value.number);
    case JsonValue::Kind::boolean:
        return value.truth ? "true" : "false";
    case JsonValue::Kind::object:
    case JsonValue::Kind::array:
        return std::string(value.raw);
    default:
        return {};
    }
}

std::int64_t asInteger(const JsonValue& value) {
    switch (value.kind) {
    case JsonValue::Kind::number:
        return integerOfNumber(value);
    case JsonValue::Kind::string:
        return integerOfString(value.content);
    case JsonValue::Kind::boolean:
        return value.truth ? 1 : 0;
    default:
        return 0;
    }
}

bool asTruth(const JsonValue& value) {
    switch (value.kind) {
    case JsonValue::Kind::boolean:
        return value.truth;
    case JsonValue::Kind::number:
        return value.number != 0;
    case JsonValue::Kind::string: {
        const std::string lower = toLowerAscii(value.content);
        return lower == "1" || lower == "t" || lower == "true";
    }
    default:
        return false;
    }
}

std::vector<const JsonValue*> walkArray(const JsonValue& value) {
    switch (value.kind) {
    case JsonValue::Kind::missing:
    case JsonValue::Kind::null:
        return {};
    case JsonValue::Kind::array: {
        std::vector<const JsonValue*> elements;
        elements.reserve(value.elements.size());
        for (const JsonValue& element : value.elements)
            elements.push_back(&element);
        return elements;
    }
    default:
        return {&value};
    }
}

std::vector<std::pair<std::string_view, const JsonValue*>> walkObject(const JsonValue& value) {
    std::vector<std::pair<std::string_view, const JsonValue*>> members;
    std::unordered_set<std::string_view> seen;
    for (const auto& [name, member] : value.members)
        if (seen.insert(name).second)
            members.emplace_back(name, &member);
    return members;
}

} // namespace skinledger

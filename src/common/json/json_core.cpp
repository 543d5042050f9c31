// The reading itself: checking each value as it is passed, the wrapped and padded text, the
// second reading of a mended one, and the numbers and text forms of the scalars taken.
#include "common/json/json_core.hpp"

#include <charconv>
#include <cmath>
#include <new>

#include "common/json/json_mending.hpp"
#include "common/numbers/number_format.hpp"
#include "common/numbers/saturated_integer.hpp"
#include "common/text/ascii.hpp"

namespace skinledger::jsonCore {

namespace {

// Texts up to this size share a parser and a buffer kept from text to text; a larger one gets its
// own, so that their memory goes with it.
constexpr std::size_t keptSize = std::size_t{1} << 20;

bool isJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    return text.starts_with(bom) ? text.substr(bom.size()) : text;
}

// A scalar token as written, without the blanks that simdjson counts to it.
std::string_view literalOf(std::string_view token) {
    while (!token.empty() && isJsonBlank(token.back()))
        token.remove_suffix(1);
    return token;
}

bool isIntegerLiteral(std::string_view text) {
    if (text.starts_with('-'))
        text.remove_prefix(1);
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

// An integer literal short enough for any reading and without a leading zero: valid as it stands.
bool isPlainInteger(std::string_view literal) {
    if (literal.starts_with('-'))
        literal.remove_prefix(1);
    return !literal.starts_with('-') && isIntegerLiteral(literal) && literal.size() <= 18 &&
           (literal[0] != '0' || literal.size() == 1);
}

// A string holds an escape only where the text has a backslash; simdjson's first pass has already
// checked its bytes and its end. The string is taken either way: left to simdjson to pass over, a
// string followed by a colon would count as a member's name.
bool checkString(od::value& value, Reading& reading) {
    if (!reading.escapes || value.raw_json_token().find('\\') == std::string_view::npos) {
        od::raw_json_string raw;
        return !value.get_raw_json_string().get(raw) || broke(reading);
    }
    std::string_view content;
    return !value.get_string().get(content) || broke(reading);
}

// A string's content: where it lies when it holds no escape (simdjson's first pass has checked its
// bytes and its end), else unescaped into the parser's buffer.
bool stringOf(od::value& value, const Reading& reading, std::string_view& content) {
    const std::string_view token = value.raw_json_token();
    if (!reading.escapes || token.find('\\') == std::string_view::npos) {
        od::raw_json_string raw;
        if (value.get_raw_json_string().get(raw))
            return false;
        content = token.substr(1, token.rfind('"') - 1);
        return true;
    }
    return value.get_string().get(content) == simdjson::SUCCESS;
}

bool checkNumber(od::value& value, Reading& reading) {
    if (isPlainInteger(literalOf(value.raw_json_token())))
        return true;
    double number = 0;
    return !value.get_double().get(number) || broke(reading);
}

// A name nobody asked for is still checked, when it holds an escape.
bool checkName(od::field& field, Reading& reading) {
    std::string_view name;
    return !hasEscape(field, reading) || unescapedName(field, reading, name);
}

// Reads the value into `read`; false when it is broken.
bool readScalar(Place& place, Kind kind, Scalar& read) {
    od::value& value = place.value;
    read.kind = kind;
    switch (kind) {
    case Kind::array:
    case Kind::object: {
        const char* start = value.raw_json_token().data();
        if (!passOver(value, place.reading, place.depth))
            return false;
        read.raw = {start, endOfLastValue(place.reading)};
        return true;
    }
    case Kind::number:
        read.raw = literalOf(value.raw_json_token());
        return value.get_double().get(read.number) == simdjson::SUCCESS;
    case Kind::string:
        return stringOf(value, place.reading, read.content);
    case Kind::boolean:
        return value.get_bool().get(read.truth) == simdjson::SUCCESS;
    case Kind::null: {
        bool isNull = false;
        return value.is_null().get(isNull) == simdjson::SUCCESS && isNull;
    }
    case Kind::missing:
        break;
    }
    return false;
}

std::int64_t integerOfNumber(const Scalar& value) {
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

std::int64_t integerOfString(std::string_view text) {
    std::int64_t parsed = 0;
    if (!isIntegerLiteral(text) ||
        std::from_chars(text.data(), text.data() + text.size(), parsed).ec != std::errc())
        return 0;
    return parsed;
}

// The text inside an array of its own, padded for simdjson: one code path for any top-level value,
// and whatever follows the first value (stray text, a second value) shows as more of that array.
std::size_t wrapInto(std::string& buffer, std::string_view text) {
    buffer.clear();
    buffer.reserve(text.size() + 2 + simdjson::SIMDJSON_PADDING);
    buffer += '[';
    buffer += text;
    buffer += ']';
    const std::size_t length = buffer.size();
    buffer.append(simdjson::SIMDJSON_PADDING, ' ');
    return length;
}

// Reads the wrapped text, handing its first value to `take`; true when it was whole JSON.
// `handed` tells whether `take` was called.
bool readWrapped(od::parser& parser, const std::string& buffer, std::size_t length,
                 FunctionRef<void(JsonField)> take, bool& handed) {
    Reading reading;
    od::array top;
    const simdjson::error_code begun =
        parser.iterate(buffer.data(), length, buffer.size()).get(reading.document);
    // The parser's room for the text's index is memory the machine refused, not a fault of the
    // text: read as one, a page would pass for an error page and a cookie file for a wrong one.
    if (begun == simdjson::MEMALLOC)
        throw std::bad_alloc();
    if (begun || reading.document.get_array().get(top))
        return false;
    reading.escapes = std::memchr(buffer.data(), '\\', length) != nullptr;
    reading.end = buffer.data() + length;
    bool first = true;
    for (auto element : top) {
        if (!first)
            return false; // a second value, or text that is none
        first = false;
        od::value value;
        handed = true;
        if (element.get(value)) {
            take(JsonField{});
            return false;
        }
        if (!handOver(value, reading, 1, take))
            return false;
    }
    const char* next = nullptr;
    return !first && reading.document.current_location().get(next) == simdjson::OUT_OF_BOUNDS;
}

bool readInto(od::parser& parser, std::string& buffer, std::string_view text,
              FunctionRef<void(JsonField)> take) {
    text = withoutByteOrderMark(text);
    bool handed = false;
    if (readWrapped(parser, buffer, wrapInto(buffer, text), take, handed))
        return true;
    // Mending can only help where simdjson met a bad byte, a surrogate half or an open string.
    const MendedJson mended = mendedJson(text);
    bool complete = false;
    if (mended.text != text) {
        handed = false;
        complete = readWrapped(parser, buffer, wrapInto(buffer, mended.text), take, handed) &&
                   mended.wasValid;
    }
    if (!handed)
        take(JsonField{});
    return complete;
}

Kind kindOfType(od::json_type type) {
    switch (type) {
    case od::json_type::array:
        return Kind::array;
    case od::json_type::object:
        return Kind::object;
    case od::json_type::number:
        return Kind::number;
    case od::json_type::string:
        return Kind::string;
    case od::json_type::boolean:
        return Kind::boolean;
    case od::json_type::null:
        return Kind::null;
    }
    return Kind::missing;
}

} // namespace

// A parser kept from text to text, for texts of page size read one at a time; a larger text, or
// one read while another is (a take that reads a text of its own), gets a parser of its own.
bool readText(std::string_view text, FunctionRef<void(JsonField)> take, std::string* buffer) {
    struct Kept {
        od::parser parser;
        std::string buffer;
        bool busy = false;
    };
    thread_local Kept kept;
    if (kept.busy || text.size() > keptSize) {
        od::parser own;
        std::string ownBuffer;
        return readInto(own, buffer != nullptr ? *buffer : ownBuffer, text, take);
    }
    kept.busy = true;
    const bool complete =
        readInto(kept.parser, buffer != nullptr ? *buffer : kept.buffer, text, take);
    kept.busy = false;
    return complete;
}

// Just past the value that was read last: the token after it, less the blanks between, or the
// end of the text when the value took the wrapping array's closing bracket.
const char* endOfLastValue(Reading& reading) {
    const char* next = nullptr;
    if (reading.document.current_location().get(next))
        return reading.end;
    while (isJsonBlank(next[-1]))
        --next;
    return next;
}

bool passOver(od::value& value, Reading& reading, int depth) {
    od::json_type type;
    if (depth > maxDepth || value.type().get(type))
        return broke(reading);
    switch (type) {
    case od::json_type::array:
        return forEachElement(value, reading, depth, [&](od::value& element, int inner) {
            return passOver(element, reading, inner);
        });
    case od::json_type::object:
        return forEachMember(value, reading, depth, [&](od::field& member, int inner) {
            return checkName(member, reading) && passOver(member.value(), reading, inner);
        });
    case od::json_type::string:
        return checkString(value, reading);
    case od::json_type::number:
        return checkNumber(value, reading);
    case od::json_type::boolean: {
        bool truth = false;
        return !value.get_bool().get(truth) || broke(reading);
    }
    case od::json_type::null: {
        bool isNull = false;
        return (!value.is_null().get(isNull) && isNull) || broke(reading);
    }
    }
    return broke(reading);
}

Kind fieldKind(JsonField field) {
    Place* place = untaken(field);
    od::json_type type;
    if (place == nullptr || place->value.type().get(type))
        return Kind::missing;
    return kindOfType(type);
}

// One value returned on every path, so that it is built where the caller keeps it.
Scalar takeScalar(JsonField field) {
    const Kind kind = fieldKind(field);
    Scalar read;
    Place* place = untaken(field);
    if (place == nullptr)
        return read;
    place->taken = true;
    if (!readScalar(*place, kind, read)) {
        broke(place->reading);
        read = Scalar{};
    }
    return read;
}

std::string textOf(const Scalar& value) {
    switch (value.kind) {
    case Kind::string:
        return std::string(value.content);
    case Kind::number:
        return isIntegerLiteral(value.raw) ? std::string(value.raw) : shortestPlain(value.number);
    case Kind::boolean:
        return value.truth ? "true" : "false";
    case Kind::object:
    case Kind::array:
        return std::string(value.raw);
    default:
        return {};
    }
}

std::int64_t integerOf(const Scalar& value) {
    switch (value.kind) {
    case Kind::number:
        return integerOfNumber(value);
    case Kind::string:
        return integerOfString(value.content);
    case Kind::boolean:
        return value.truth ? 1 : 0;
    default:
        return 0;
    }
}

bool truthOf(const Scalar& value) {
    switch (value.kind) {
    case Kind::boolean:
        return value.truth;
    case Kind::number:
        return value.number != 0;
    case Kind::string: {
        const std::string lower = toLowerAscii(value.content);
        return lower == "1" || lower == "t" || lower == "true";
    }
    default:
        return false;
    }
}

} // namespace skinledger::jsonCore

// JSON read with simdjson's On-Demand front end, where it lies: one parser and one buffer kept from
// text to text, each value checked as the walk passes it whether or not anyone takes it, and the
// mending passes run only for a text that simdjson refuses. The tree is built by the same walk and
// keeps every literal as written, so long integer ids come through digit for digit.
#include "common/json/json_reading.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <simdjson.h>

#include "common/json/json_mending.hpp"
#include "common/numbers/number_format.hpp"
#include "common/numbers/saturated_integer.hpp"
#include "common/tables/hash_slots.hpp"
#include "common/text/ascii.hpp"

namespace skinledger {

namespace od = simdjson::ondemand;
using Kind = JsonValue::Kind;

namespace {

// One reading of one text.
struct Reading {
    od::document document;
    bool broken = false;       // simdjson refused something: nothing more is handed over
    bool escapes = false;      // the text holds a backslash: a string or a name may hold escapes
    const char* end = nullptr; // of the wrapped text
};

} // namespace

struct JsonField::Place {
    od::value& value;
    Reading& reading;
    int depth;
    bool taken = false;
};

namespace {

using Place = JsonField::Place;

// Deeper nesting than any page or export holds; the walk recurses.
constexpr int maxDepth = 512;
// Texts up to this size share a parser and a buffer kept from text to text; a larger one gets its
// own, so that their memory goes with it.
constexpr std::size_t keptSize = std::size_t{1} << 20;

bool isJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool broke(Reading& reading) {
    reading.broken = true;
    return false;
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

// Whether the member's name is written with an escape; simdjson's first pass has made sure that
// it closes.
bool hasEscape(od::field& field, const Reading& reading) {
    if (!reading.escapes)
        return false;
    const char* at = field.key().raw();
    while (*at != '"' && *at != '\\')
        ++at;
    return *at == '\\';
}

// The member's name unescaped, into the parser's own buffer; false when the escape is broken.
bool unescapedName(od::field& field, Reading& reading, std::string_view& name) {
    return !field.unescaped_key().get(name) || broke(reading);
}

// The member's name: as written when it holds no escape, else unescaped.
bool memberName(od::field& field, Reading& reading, std::string_view& name) {
    if (hasEscape(field, reading))
        return unescapedName(field, reading, name);
    const char* first = field.key().raw();
    const auto room = static_cast<std::size_t>(field.value().raw_json_token().data() - first);
    name = std::string_view(first, static_cast<const char*>(std::memchr(first, '"', room)));
    return true;
}

// A name nobody asked for is still checked, when it holds an escape.
bool checkName(od::field& field, Reading& reading) {
    std::string_view name;
    return !hasEscape(field, reading) || unescapedName(field, reading, name);
}

// Hands each element of an array to `each(value, depth)`, which tells whether to go on; false
// when the reading broke.
template <class Each>
bool forEachElement(od::value& value, Reading& reading, int depth, Each each) {
    od::array array;
    if (value.get_array().get(array))
        return broke(reading);
    for (auto element : array) {
        if (element.error())
            return broke(reading);
        if (!each(element.value_unsafe(), depth + 1))
            break;
    }
    return !reading.broken;
}

// Hands each member of an object to `each(field, depth)` in the order written, until it tells to
// stop; false when the reading broke.
template <class Each> bool forEachMember(od::value& value, Reading& reading, int depth, Each each) {
    od::object object;
    if (value.get_object().get(object))
        return broke(reading);
    for (auto member : object) {
        if (member.error())
            return broke(reading);
        // Used where it lies: a copy of a field costs more than reading it.
        if (!each(member.value_unsafe(), depth + 1))
            break;
    }
    return !reading.broken;
}

// Reads the value through without keeping anything, so that a text is whole JSON only when every
// part of it is, read or not.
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

// Hands the value to `take` and passes it over when `take` left it; false when the reading broke.
bool handOver(od::value& value, Reading& reading, int depth, FunctionRef<void(JsonField)> take) {
    if (depth > maxDepth)
        return broke(reading);
    Place place{value, reading, depth};
    take(JsonField{&place});
    if (!place.taken && !reading.broken)
        passOver(place.value, reading, depth);
    return !reading.broken;
}

// A value taken whole: a scalar as read, or a container passed over with its JSON text.
struct Scalar {
    Kind kind = Kind::missing;
    std::string_view raw;     // the literal or the container's text as written
    std::string_view content; // a string's decoded content
    double number = 0;        // a number's value as a 64-bit real
    bool truth = false;       // a boolean's value
};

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

// Nothing when the field is missing, already taken, or the reading has broken.
Place* untaken(JsonField field) {
    if (field.place == nullptr || field.place->taken || field.place->reading.broken)
        return nullptr;
    return field.place;
}

// A missing value when the reading breaks inside it.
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

// A missing value when the reading breaks inside it. One value returned on every path, so that
// it is built where the caller keeps it.
Scalar takeScalar(JsonField field) {
    const Kind kind = kindOf(field);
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

Scalar viewOf(const JsonValue& value) {
    return {value.kind, value.raw, value.content, value.number, value.truth};
}

// Names met in one object: an object may hold thousands of members. The names are views of the
// text or the parser's buffer, which outlive the walk.
class NameSet {
public:
    // True when the name was not met before.
    bool insert(std::string_view name) {
        const std::uint32_t hash = hashOfText(name);
        const HashSlots::Probe ended =
            slots.probe(hash, [&](std::uint32_t index) { return names[index] == name; });
        if (ended.entry != HashSlots::absent)
            return false;
        slots.add(ended, hash);
        names.push_back(name);
        return true;
    }

private:
    HashSlots slots;
    std::vector<std::string_view> names; // by number
};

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

// A parser kept from text to text, for texts of page size read one at a time; a larger text, or
// one read while another is (a take that reads a text of its own), gets a parser of its own.
template <class Read> bool withParser(std::size_t size, Read read) {
    struct Kept {
        od::parser parser;
        std::string buffer;
        bool busy = false;
    };
    thread_local Kept kept;
    if (kept.busy || size > keptSize) {
        od::parser own;
        std::string buffer;
        return read(own, buffer);
    }
    kept.busy = true;
    const bool complete = read(kept.parser, kept.buffer);
    kept.busy = false;
    return complete;
}

bool buildValue(Place& place, JsonValue& out);

// A child of a tree value: kept only when complete.
bool buildChild(od::value& value, Reading& reading, int depth, JsonValue& out) {
    if (depth > maxDepth)
        return broke(reading);
    Place place{value, reading, depth};
    return buildValue(place, out);
}

const char* endOf(const JsonValue& value) {
    return value.raw.data() + value.raw.size();
}

// Fills `out` from the value; false when the reading broke inside it, `out` then keeping the
// entries that were complete before the break.
bool buildValue(Place& place, JsonValue& out) {
    const Kind kind = kindOf(JsonField{&place});
    if (kind != Kind::array && kind != Kind::object) {
        const Scalar read = takeScalar(JsonField{&place});
        if (place.reading.broken)
            return false;
        out.kind = read.kind;
        out.raw = read.raw;
        out.content = read.content;
        out.number = read.number;
        out.truth = read.truth;
        return true;
    }
    place.taken = true;
    Reading& reading = place.reading;
    out.kind = kind;
    out.raw = {place.value.raw_json_token().data(), 1};
    const bool whole =
        kind == Kind::array
            ? forEachElement(place.value, reading, place.depth,
                             [&](od::value& element, int depth) {
                                 JsonValue child;
                                 if (!buildChild(element, reading, depth, child))
                                     return false;
                                 out.raw = {out.raw.data(), endOf(child)};
                                 out.elements.push_back(std::move(child));
                                 return true;
                             })
            : forEachMember(place.value, reading, place.depth, [&](od::field& member, int depth) {
                  std::string_view name;
                  JsonValue child;
                  if (!memberName(member, reading, name) ||
                      !buildChild(member.value(), reading, depth, child))
                      return false;
                  out.raw = {out.raw.data(), endOf(child)};
                  out.members.push_back({std::string(name), std::move(child)});
                  return true;
              });
    if (whole)
        out.raw = {out.raw.data(), endOfLastValue(reading)};
    return whole;
}

const JsonValue& missingValue() {
    static const JsonValue missing;
    return missing;
}

} // namespace

bool readJson(std::string_view text, FunctionRef<void(JsonField)> take) {
    return withParser(text.size(), [&](od::parser& parser, std::string& buffer) {
        return readInto(parser, buffer, text, take);
    });
}

JsonValue::Kind kindOf(JsonField field) {
    Place* place = untaken(field);
    od::json_type type;
    if (place == nullptr || place->value.type().get(type))
        return Kind::missing;
    return kindOfType(type);
}

bool isGiven(JsonField field) {
    const Kind kind = kindOf(field);
    return kind != Kind::missing && kind != Kind::null;
}

std::string stringContent(JsonField field) {
    return std::string(stringView(field));
}

std::string_view stringView(JsonField field) {
    const Scalar read = takeScalar(field);
    return read.kind == Kind::string ? read.content : std::string_view();
}

std::string textForm(JsonField field) {
    return textOf(takeScalar(field));
}

std::int64_t asInteger(JsonField field) {
    return integerOf(takeScalar(field));
}

bool asTruth(JsonField field) {
    return truthOf(takeScalar(field));
}

void walkArray(JsonField field, FunctionRef<void(JsonField element)> take) {
    switch (kindOf(field)) {
    case Kind::missing:
    case Kind::null:
        return;
    case Kind::array: {
        Place& place = *field.place;
        place.taken = true;
        forEachElement(place.value, place.reading, place.depth, [&](od::value& element, int depth) {
            return handOver(element, place.reading, depth, take);
        });
        return;
    }
    default:
        take(field);
    }
}

void walkObject(JsonField field, FunctionRef<void(std::string_view name, JsonField value)> take) {
    if (kindOf(field) != Kind::object)
        return;
    Place& place = *field.place;
    place.taken = true;
    NameSet seen;
    forEachMember(place.value, place.reading, place.depth, [&](od::field& member, int depth) {
        std::string_view name;
        if (!memberName(member, place.reading, name))
            return false;
        if (!seen.insert(name))
            return passOver(member.value(), place.reading, depth);
        return handOver(member.value(), place.reading, depth,
                        [&](JsonField value) { take(name, value); });
    });
}

namespace {

// Whether the name written at `raw` (just past its opening quote) is `name`. The first byte and
// where the closing quote stands tell most names apart before the rest is compared; the padding
// after the text keeps both reads inside the buffer.
bool isNameAsWritten(const char* raw, std::string_view name) {
    return name.size() <= simdjson::SIMDJSON_PADDING && raw[name.size()] == '"' &&
           (name.empty() || (raw[0] == name[0] && std::memcmp(raw, name.data(), name.size()) == 0));
}

// The first wanted member not yet handed over that the field is, or members.size(). The names
// compare as written, unless the field's is written with an escape.
std::size_t wantedIndex(od::field& field, Reading& reading,
                        std::initializer_list<JsonMemberTake> members, const bool* handed) {
    const bool escaped = hasEscape(field, reading);
    // Unescaping uses the name up: the name as written is not there to compare afterwards.
    const char* raw = escaped ? nullptr : field.key().raw();
    std::string_view name;
    if (escaped && !unescapedName(field, reading, name))
        return members.size();
    std::size_t at = 0;
    for (const JsonMemberTake& wanted : members) {
        if (!handed[at] && (escaped ? name == wanted.name : isNameAsWritten(raw, wanted.name)))
            return at;
        ++at;
    }
    return at;
}

} // namespace

void readMembers(JsonField field, std::initializer_list<JsonMemberTake> members) {
    constexpr std::size_t most = 16;
    assert(members.size() <= most);
    bool handed[most] = {};
    if (kindOf(field) == Kind::object) {
        Place& place = *field.place;
        place.taken = true;
        const bool whole = forEachMember(
            place.value, place.reading, place.depth, [&](od::field& member, int depth) {
                const std::size_t at = wantedIndex(member, place.reading, members, handed);
                // A name that holds an escape was checked while it was compared.
                if (at == members.size())
                    return !place.reading.broken && passOver(member.value(), place.reading, depth);
                handed[at] = true;
                return handOver(member.value(), place.reading, depth, members.begin()[at].take);
            });
        if (!whole)
            return;
    }
    std::size_t at = 0;
    for (const JsonMemberTake& wanted : members)
        if (!handed[at++])
            wanted.take(JsonField{});
}

JsonDocument parseJson(std::string_view text) {
    JsonDocument document{std::make_unique<std::string>(), {}};
    document.complete = withParser(text.size(), [&](od::parser& parser, std::string&) {
        return readInto(parser, *document.text, text, [&](JsonField root) {
            document.root = {};
            if (root.place != nullptr)
                buildValue(*root.place, document.root);
        });
    });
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
    return value.kind == Kind::string ? value.content : std::string();
}

std::string textForm(const JsonValue& value) {
    return textOf(viewOf(value));
}

std::int64_t asInteger(const JsonValue& value) {
    return integerOf(viewOf(value));
}

bool asTruth(const JsonValue& value) {
    return truthOf(viewOf(value));
}

std::vector<const JsonValue*> walkArray(const JsonValue& value) {
    switch (value.kind) {
    case Kind::missing:
    case Kind::null:
        return {};
    case Kind::array: {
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
    NameSet seen;
    for (const auto& [name, member] : value.members)
        if (seen.insert(name))
            members.emplace_back(name, &member);
    return members;
}

} // namespace skinledger

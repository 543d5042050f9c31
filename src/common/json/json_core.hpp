// The reading under both shapes of JSON, for json_walk.cpp and json_tree.cpp alone: simdjson's
// On-Demand front end over the text where it lies, one parser and one buffer kept from text to
// text, each value checked as the walk passes it whether or not anyone takes it, the mending
// passes run only for a text that simdjson refuses, and the scalars' numbers and text forms.
#pragma once

#include <cstdint>
#include <cstring>
#include <simdjson.h>
#include <string>
#include <string_view>
#include <vector>

#include "common/json/function_ref.hpp"
#include "common/json/json_field.hpp"
#include "common/json/json_kind.hpp"
#include "common/tables/hash_slots.hpp"

namespace skinledger {

namespace od = simdjson::ondemand;

namespace jsonCore {

// One reading of one text.
struct Reading {
    od::document document;
    bool broken = false;       // simdjson refused something: nothing more is handed over
    bool escapes = false;      // the text holds a backslash: a string or a name may hold escapes
    const char* end = nullptr; // of the wrapped text
};

} // namespace jsonCore

struct JsonField::Place {
    od::value& value;
    jsonCore::Reading& reading;
    int depth;
    bool taken = false;
};

namespace jsonCore {

using Kind = JsonKind;
using Place = JsonField::Place;

// Deeper nesting than any page or export holds; the walk recurses.
inline constexpr int maxDepth = 512;

// Reads the text, handing its value to `take`; true when it was one well-formed JSON value, valid
// UTF-8, read whole (see readJson). The text is copied, padded, into `buffer`, or into one kept
// from text to text when none is given.
bool readText(std::string_view text, FunctionRef<void(JsonField)> take,
              std::string* buffer = nullptr);

inline bool broke(Reading& reading) {
    reading.broken = true;
    return false;
}

// Whether the member's name is written with an escape; simdjson's first pass has made sure that
// it closes.
inline bool hasEscape(od::field& field, const Reading& reading) {
    if (!reading.escapes)
        return false;
    const char* at = field.key().raw();
    while (*at != '"' && *at != '\\')
        ++at;
    return *at == '\\';
}

// The member's name unescaped, into the parser's own buffer; false when the escape is broken.
inline bool unescapedName(od::field& field, Reading& reading, std::string_view& name) {
    return !field.unescaped_key().get(name) || broke(reading);
}

// The member's name: as written when it holds no escape, else unescaped.
inline bool memberName(od::field& field, Reading& reading, std::string_view& name) {
    if (hasEscape(field, reading))
        return unescapedName(field, reading, name);
    const char* first = field.key().raw();
    const auto room = static_cast<std::size_t>(field.value().raw_json_token().data() - first);
    name = std::string_view(first, static_cast<const char*>(std::memchr(first, '"', room)));
    return true;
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
bool passOver(od::value& value, Reading& reading, int depth);

// Hands the value to `take` and passes it over when `take` left it; false when the reading broke.
inline bool handOver(od::value& value, Reading& reading, int depth,
                     FunctionRef<void(JsonField)> take) {
    if (depth > maxDepth)
        return broke(reading);
    Place place{value, reading, depth};
    take(JsonField{&place});
    if (!place.taken && !reading.broken)
        passOver(place.value, reading, depth);
    return !reading.broken;
}

// Nothing when the field is missing, already taken, or the reading has broken.
inline Place* untaken(JsonField field) {
    if (field.place == nullptr || field.place->taken || field.place->reading.broken)
        return nullptr;
    return field.place;
}

// The kind of the value, without taking it: missing when it is not there, taken, or broken.
Kind fieldKind(JsonField field);
// Just past the value that was read last.
const char* endOfLastValue(Reading& reading);

// A value taken whole: a scalar as read, or a container passed over with its JSON text.
struct Scalar {
    Kind kind = Kind::missing;
    std::string_view raw;     // the literal or the container's text as written
    std::string_view content; // a string's decoded content
    double number = 0;        // a number's value as a 64-bit real
    bool truth = false;       // a boolean's value
};

// The value taken whole; a missing one when the reading breaks inside it.
Scalar takeScalar(JsonField field);
std::string textOf(const Scalar& value);
std::int64_t integerOf(const Scalar& value);
bool truthOf(const Scalar& value);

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

} // namespace jsonCore

} // namespace skinledger

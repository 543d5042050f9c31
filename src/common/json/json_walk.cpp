// The page walk: each value handed to its take where it lies, and the members that a reader wants
// picked out of an object by their names as written.
#include "common/json/json_walk.hpp"

#include <cassert>

#include "common/json/json_core.hpp"

namespace skinledger {

using namespace jsonCore;

bool readJson(std::string_view text, FunctionRef<void(JsonField)> take) {
    return readText(text, take);
}

JsonKind kindOf(JsonField field) {
    return fieldKind(field);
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

} // namespace skinledger

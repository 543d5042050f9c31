// The value tree, built by the same walk: each value taken whole, a container with its members or
// elements, and found again by member paths.
#include "common/json/json_tree.hpp"

#include "common/json/json_core.hpp"

namespace skinledger {

using namespace jsonCore;

namespace {

Scalar viewOf(const JsonValue& value) {
    return {value.kind, value.raw, value.content, value.number, value.truth};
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
    const Kind kind = fieldKind(JsonField{&place});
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

JsonDocument parseJson(std::string_view text) {
    JsonDocument document{std::make_unique<std::string>(), {}};
    // The text is kept with the document, whose raw views point into it.
    const auto build = [&](JsonField root) {
        document.root = {};
        if (root.place != nullptr)
            buildValue(*root.place, document.root);
    };
    document.complete = readText(text, build, document.text.get());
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

// JSON read into a tree of values reached by dotted member paths: cookie exports and small
// answers. A body that is not JSON reads as missing. Text that breaks off or goes wrong part-way
// keeps what was complete before the break (a cut-off cookie export still yields its leading
// cookies). Bytes that are not UTF-8, and an escaped half of a surrogate pair, read as U+FFFD.
// Every literal is kept as written, so long integer ids come through digit for digit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json/json_kind.hpp"

namespace skinledger {

struct JsonMember;

struct JsonValue {
    using Kind = JsonKind;
    Kind kind = Kind::missing;
    std::string_view raw; // the value's text as written in the document (literal or JSON text)
    std::string content;  // a string's decoded content
    bool truth = false;   // a boolean's value
    double number = 0;    // a number's value as a 64-bit real
    std::vector<JsonMember> members; // an object's members, as written
    std::vector<JsonValue> elements; // an array's elements
};

// A named struct, not a std::pair: a pair of an incomplete type is refused by some compilers.
struct JsonMember {
    std::string name;
    JsonValue value;
};

// Owns the text that the values' raw views point into; moving it keeps them valid.
struct JsonDocument {
    std::unique_ptr<std::string> text;
    JsonValue root;
    // The text was one well-formed JSON value, valid UTF-8, read whole: nothing cut off, refused
    // or following it. A reader that must not take part of an answer for the whole checks it.
    bool complete = false;
};

JsonDocument parseJson(std::string_view text);

// The value at a path of member names joined by "." ("data.id"); the first of two equal names
// counts. A missing value when any step is absent or not an object.
const JsonValue& jsonAt(const JsonValue& from, std::string_view path);

std::string stringContent(const JsonValue& value);
std::string textForm(const JsonValue& value);
std::int64_t asInteger(const JsonValue& value);
bool asTruth(const JsonValue& value);

// Elements in order; none for null or missing; the value itself for any other non-array.
std::vector<const JsonValue*> walkArray(const JsonValue& value);
// Members of an object, a name seen twice yielded once with its first value; none otherwise.
std::vector<std::pair<std::string_view, const JsonValue*>> walkObject(const JsonValue& value);

} // namespace skinledger

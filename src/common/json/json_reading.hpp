// JSON read in two shapes with the same four ways of taking a value and two ways of walking one:
// a text read once where it lies, each value handed over as it is met (the history pages), or a
// tree of values reached by dotted member paths (cookie exports, small answers). A body that is
// not JSON reads as missing. Text that breaks off or goes wrong part-way keeps what was complete
// before the break (a cut-off cookie export still yields its leading cookies). Bytes that are not
// UTF-8, and an escaped half of a surrogate pair, read as U+FFFD.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json/function_ref.hpp"

namespace skinledger {

struct JsonMember;

struct JsonValue {
    enum class Kind { missing, null, boolean, number, string, object, array };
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

// A value met while a text is read where it lies. It lasts for the call that hands it over and is
// taken once, in one of the ways below; a value not taken is passed over, checked all the same.
struct JsonField {
    struct Place;
    Place* place = nullptr; // none: a missing value
};

// Reads the text once, handing its value to `take` (a missing one when it holds none). True when
// the text was one well-formed JSON value, valid UTF-8, read whole. Where the text breaks off or
// goes wrong, the value the break falls in reads as missing and nothing after it is handed over.
// A text that must be mended first (see the top of this file) is read again from its start, so
// `take` builds its result afresh on each call rather than adding to one. Values taken are
// copies, but for a string's view, which lasts until readJson returns.
bool readJson(std::string_view text, FunctionRef<void(JsonField)> take);

// The kind of the value, without taking it.
JsonValue::Kind kindOf(JsonField field);
// Whether the value is there and not null, without taking it.
bool isGiven(JsonField field);
std::string stringContent(JsonField field);
// A string's content as a view that lasts until readJson returns; empty for any other value.
std::string_view stringView(JsonField field);
std::string textForm(JsonField field);
std::int64_t asInteger(JsonField field);
bool asTruth(JsonField field);

// Elements in order; none for null or missing; the value itself for any other non-array.
void walkArray(JsonField field, FunctionRef<void(JsonField element)> take);
// Members of an object, a name seen twice handed over once with its first value; none otherwise.
void walkObject(JsonField field, FunctionRef<void(std::string_view name, JsonField value)> take);

// A member wanted from an object, and what takes its value.
struct JsonMemberTake {
    std::string_view name;
    FunctionRef<void(JsonField)> take;
};
// Hands each wanted member's first value to its take, in the order they stand; a member that is
// absent, or every member when the value is no object, is handed over as missing at the end.
void readMembers(JsonField field, std::initializer_list<JsonMemberTake> members);

} // namespace skinledger

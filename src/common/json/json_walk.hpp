// JSON read once where it lies, each value handed over as it is met and taken in one of four
// ways or walked in one of three: the history pages, read without a copy of their values. A body
// that is not JSON reads as missing. Where the text breaks off or goes wrong part-way, what was
// complete before the break is handed over and nothing after it. Bytes that are not UTF-8, and an
// escaped half of a surrogate pair, read as U+FFFD.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/json/function_ref.hpp"
#include "common/json/json_field.hpp"
#include "common/json/json_kind.hpp"

namespace skinledger {

// Reads the text once, handing its value to `take` (a missing one when it holds none). True when
// the text was one well-formed JSON value, valid UTF-8, read whole. Where the text breaks off or
// goes wrong, the value the break falls in reads as missing and nothing after it is handed over.
// A text that must be mended first (a bad byte, a surrogate half, a string that never closes) is
// read again from its start, so `take` builds its result afresh on each call rather than adding to
// one. Values taken are copies, but for a string's view, which lasts until readJson returns.
bool readJson(std::string_view text, FunctionRef<void(JsonField)> take);

// The kind of the value, without taking it.
JsonKind kindOf(JsonField field);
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

// The JSON reader: any bytes as a text, read in both shapes, where it lies and as a tree. Both
// agree on whether the text was whole JSON, and for a whole text every value reads the same in
// both: its kind, its text form, the members of an object once each, the elements of an array.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/json/json_tree.hpp"
#include "common/json/json_walk.hpp"

using namespace skinledger;

namespace {

std::string kindMark(JsonKind kind) {
    return std::to_string(static_cast<int>(kind)) + ":";
}

// Containers at odd depths are taken whole as their text, at even depths walked.
std::string described(JsonField field, int depth) {
    const JsonKind kind = kindOf(field);
    std::string text = kindMark(kind);
    if (kind == JsonKind::array && depth % 2 == 0)
        walkArray(field, [&](JsonField element) { text += described(element, depth + 1) + ","; });
    else if (kind == JsonKind::object && depth % 2 == 0)
        walkObject(field, [&](std::string_view name, JsonField value) {
            text += std::string(name) + "=" + described(value, depth + 1) + ",";
        });
    else
        text += textForm(field);
    return text;
}

std::string described(const JsonValue& value, int depth) {
    std::string text = kindMark(value.kind);
    if (value.kind == JsonKind::array && depth % 2 == 0)
        for (const JsonValue* element : walkArray(value))
            text += described(*element, depth + 1) + ",";
    else if (value.kind == JsonKind::object && depth % 2 == 0)
        for (const auto& [name, member] : walkObject(value))
            text += std::string(name) + "=" + described(*member, depth + 1) + ",";
    else
        text += textForm(value);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const JsonDocument document = parseJson(text);
    std::string walked;
    const bool complete = readJson(text, [&](JsonField root) { walked = described(root, 0); });
    if (complete != document.complete)
        std::abort();
    if (complete && walked != described(document.root, 0))
        std::abort();
    return 0;
}

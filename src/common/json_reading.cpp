// Placeholder until this stage is built.
#include "common/json_reading.hpp"

JsonDocument parseJson(std::string_view text) {
    return {std::make_unique<std::string>(text), {}};
}
const JsonValue& jsonAt(const JsonValue& from, std::string_view) {
    static const JsonValue missing;
    (void)from;
    return missing;
}
std::string stringContent(const JsonValue&) {
    return {};
}
std::string textForm(const JsonValue&) {
    return {};
}
std::int64_t asInteger(const JsonValue&) {
    return 0;
}
bool asTruth(const JsonValue&) {
    return false;
}
std::vector<const JsonValue*> walkArray(const JsonValue&) {
    return {};
}
std::vector<std::pair<std::string_view, const JsonValue*>> walkObject(const JsonValue&) {
    return {};
}

// The text forms of values of the tree, for the tests that compare them.
#pragma once

#include <string>
#include <vector>

#include "common/json/json_tree.hpp"

namespace skinledger {

inline std::vector<std::string> textForms(const std::vector<const JsonValue*>& values) {
    std::vector<std::string> texts;
    for (const JsonValue* value : values)
        texts.push_back(textForm(*value));
    return texts;
}

} // namespace skinledger

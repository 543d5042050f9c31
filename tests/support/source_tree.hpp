// A small source tree written to a temporary folder for one of the project's checking scripts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/child_process.hpp"

namespace skinledger {

using SourceTree = std::vector<std::pair<std::string, std::string>>; // path under src, text

// Runs scripts/<script> on the tree's src/ folder.
ChildResult checkSourceTree(const std::string& script, const SourceTree& files);

} // namespace skinledger

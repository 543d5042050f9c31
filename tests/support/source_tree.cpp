// Writes the tree under a temporary folder's src/ and runs the script on it.
#include "support/source_tree.hpp"

#include <filesystem>

namespace skinledger {

ChildResult checkSourceTree(const std::string& script, const SourceTree& files) {
    TempDir dir;
    for (const auto& [path, text] : files) {
        const std::string file = dir.file("src/" + path);
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        writeTextFile(file, text);
    }
    ChildOptions options;
    options.args = {dir.file("src")};
    return runChild(SKINLEDGER_TESTS_DIR "/../scripts/" + script, options);
}

} // namespace skinledger

#include "support/output_directory.hpp"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace skinledger {

namespace {

// Removed at exit by its own destructor, while the path is still there to name it.
struct ScratchDirectory {
    std::string path;
    ScratchDirectory() : path(std::filesystem::temp_directory_path() / "skinledger-bench-XXXXXX") {
        if (::mkdtemp(path.data()) == nullptr)
            std::abort();
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

} // namespace

const std::string& outputDirectory() {
    static const ScratchDirectory directory;
    return directory.path;
}

std::uintmax_t onlyFileSize() {
    for (const auto& entry : std::filesystem::directory_iterator(outputDirectory()))
        return entry.file_size();
    return 0;
}

void clearOutput() {
    for (const auto& entry : std::filesystem::directory_iterator(outputDirectory()))
        std::filesystem::remove(entry.path());
}

} // namespace skinledger

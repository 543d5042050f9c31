#include "support/output_directory.hpp"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

const std::string& outputDirectory() {
    static const std::string directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "skinledger-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(outputDirectory()); });
        return pattern;
    }();
    return directory;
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

// A file the user meant to give one of the names the program reads, saved under a name that
// differs from it only by a trailing ".txt" (Windows hides known extensions, so "config.txt" typed
// in the Explorer becomes config.txt.txt), blanks or letter case.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace skinledger {

struct MisnamedFile {
    std::string found; // the file's name as it is
    std::string meant; // the accepted name it differs from
    bool operator==(const MisnamedFile&) const = default;
};

// The first accepted name, in the order given, that one of the files nearly has; among several
// such files the least name in byte order. A file that has an accepted name exactly is none.
std::optional<MisnamedFile> findMisnamedFile(std::vector<std::string> fileNames,
                                             const std::vector<std::string>& acceptedNames);

// The console line that names the file and says what to rename it to.
std::string renameAdvice(const MisnamedFile& file);

// The advice for the files in the directory, when one of them is nearly an accepted name.
std::optional<std::string> misnamedFileAdvice(const std::string& directory,
                                              const std::vector<std::string>& acceptedNames);

} // namespace skinledger

// A directory of the benchmark's own for the files it writes, removed at exit; it holds one file
// at a time.
#pragma once

#include <cstdint>
#include <string>

namespace skinledger {

const std::string& outputDirectory();
std::uintmax_t onlyFileSize();
void clearOutput();

} // namespace skinledger

// The seam's FileHandle carries a POSIX file descriptor.
#pragma once

#include <cstring>
#include <string>

#include "platform/platform.hpp"

namespace skinledger::platform::posix {

inline int fd(FileHandle file) {
    return static_cast<int>(file.native);
}

inline std::string systemReason(int error) {
    return std::strerror(error);
}

} // namespace skinledger::platform::posix

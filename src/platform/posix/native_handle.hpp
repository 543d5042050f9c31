// The seam's FileHandle carries a POSIX file descriptor.
#pragma once

#include <cerrno>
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

// A failure with the system's reason and the step that met it; a step on a handle, which knows
// no name, leaves the context to its caller.
inline Error systemError(int error, std::string context = {}) {
    return Error{.context = std::move(context), .reason = systemReason(error)};
}

// The last call's failure, errno read before anything else can change it: the reason alone, the
// step ("Failed to restore stderr"), or the step on a path ("open <path>").
inline Error lastError() {
    return systemError(errno);
}
inline Error lastError(const char* step) {
    const int error = errno;
    return systemError(error, step);
}
inline Error lastError(const char* step, const std::string& path) {
    const int error = errno;
    return systemError(error, step + (" " + path));
}

} // namespace skinledger::platform::posix

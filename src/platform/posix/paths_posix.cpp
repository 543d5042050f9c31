// Paths on POSIX: the executable through /proc, the temporary and working directories, and joining
// with "/".
#include "platform/platform.hpp"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace skinledger::platform {

std::string currentDirectory() {
    char buffer[PATH_MAX];
    // Fails if the path doesn't fit the buffer or the directory has been removed; the caller then
    // gets an empty string.
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return {};
    return buffer;
}

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string resolveDirectory(const std::string& path) {
    // Given a null buffer, realpath allocates the result, which must be released with free. It
    // fails for a path that doesn't exist.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

std::string temporaryDirectory() {
    const char* fromEnvironment = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset.
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
}

std::string joinPath(const std::string& directory, const std::string& name) {
    // An empty directory adds no slash, which would turn a relative name into an absolute one.
    if (directory.empty())
        return name;
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

std::string lastPathElement(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // A path ending in a slash gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace skinledger::platform

// Standard error redirected by descriptors: the former one is kept for the messages that must still
// reach the console.
#include "platform/platform.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/native_handle.hpp"

namespace skinledger::platform {

using posix::fd;
using posix::systemReason;

std::string redirectStderr(FileHandle target, Redirection& redirection) {
    // Started without standard error there is no former one to keep, and nothing to fail over.
    int former = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (former < 0 && errno != EBADF)
        return "Failed to redirect stderr to file: " + systemReason(errno);
    int duplicate = ::fcntl(fd(target), F_DUPFD_CLOEXEC, 3);
    if (duplicate < 0) {
        int error = errno;
        ::close(former);
        return "Failed to duplicate file: " + systemReason(error);
    }
    if (::dup2(duplicate, STDERR_FILENO) < 0) {
        int error = errno;
        ::close(former);
        ::close(duplicate);
        return "Failed to redirect stderr to file: " + systemReason(error);
    }
    redirection = {former, duplicate};
    return {};
}

std::string undoRedirect(const Redirection& redirection) {
    if (redirection.former < 0)
        ::close(STDERR_FILENO);
    else if (::dup2(static_cast<int>(redirection.former), STDERR_FILENO) < 0)
        return "Failed to restore stderr: " + systemReason(errno);
    ::close(static_cast<int>(redirection.duplicate));
    return {};
}

void writeFormerStderr(const Redirection& redirection, std::string_view text) {
    if (redirection.former < 0 && redirection.duplicate >= 0)
        return; // redirected, and there was no standard error before
    int target = redirection.former >= 0 ? static_cast<int>(redirection.former) : STDERR_FILENO;
    (void)writeAll(FileHandle{target}, text);
}

} // namespace skinledger::platform

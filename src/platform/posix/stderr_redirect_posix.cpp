// Standard error redirected by descriptors: the former one is kept for the messages that must still
// reach the console.
#include "platform/platform.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/native_handle.hpp"

namespace skinledger::platform {

using posix::fd;
using posix::lastError;
using posix::systemError;

OrError<Redirection> redirectStderr(FileHandle target) {
    // Started without standard error there is no former one to keep, and nothing to fail over.
    int former = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (former < 0 && errno != EBADF)
        return lastError("Failed to redirect stderr to file");
    int duplicate = ::fcntl(fd(target), F_DUPFD_CLOEXEC, 3);
    if (duplicate < 0) {
        int error = errno;
        ::close(former);
        return systemError(error, "Failed to duplicate file");
    }
    if (::dup2(duplicate, STDERR_FILENO) < 0) {
        int error = errno;
        ::close(former);
        ::close(duplicate);
        return systemError(error, "Failed to redirect stderr to file");
    }
    return Redirection{former, duplicate};
}

MaybeError undoRedirect(const Redirection& redirection) {
    if (redirection.former < 0)
        ::close(STDERR_FILENO);
    else if (::dup2(static_cast<int>(redirection.former), STDERR_FILENO) < 0)
        return lastError("Failed to restore stderr");
    ::close(static_cast<int>(redirection.duplicate));
    return std::nullopt;
}

void writeFormerStderr(const Redirection& redirection, std::string_view text) {
    if (redirection.former < 0 && redirection.duplicate >= 0)
        return; // redirected, and there was no standard error before
    int target = redirection.former >= 0 ? static_cast<int>(redirection.former) : STDERR_FILENO;
    (void)writeAll(FileHandle{target}, text);
}

} // namespace skinledger::platform

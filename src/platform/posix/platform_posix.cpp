// The POSIX side of the operating-system seams.
#include "platform/platform.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinledger::platform {

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

int fd(FileHandle file) {
    return static_cast<int>(file.native);
}

// A program started with a standard stream closed would get that descriptor for a file it opens:
// console text would land in runLog, or the redirection would put crash.log in runLog's place.
int aboveStandardStreams(int opened) {
    // Nothing to move after a failed open, or when the descriptor already lies above standard
    // error.
    if (opened < 0 || opened > STDERR_FILENO)
        return opened;
    // The search for a free descriptor starts at 3, so the duplicate can't land on another closed
    // standard stream.
    int moved = ::fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    ::close(opened);
    // Puts back the duplication's error, which the close may have replaced; the caller turns it
    // into text.
    errno = error;
    return moved;
}

} // namespace

bool isOpen(FileHandle file) {
    return file.native >= 0;
}

OpenResult openAppendShared(const std::string& path) {
    // O_APPEND moves to the current end of the file as part of each write, so several processes
    // can add to one file without overwriting each other.
    int opened =
        aboveStandardStreams(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (opened < 0)
        return {FileHandle{}, reason(errno)};
    return {FileHandle{opened}, {}};
}

OpenResult createNewFile(const std::string& path) {
    // Creation and the check for an existing file are one step in the kernel, so of two processes
    // racing for the same path only one succeeds.
    int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened < 0)
        return {FileHandle{}, reason(errno)};
    return {FileHandle{opened}, {}};
}

// Blocks until everything is handed to the system or an error occurs. Empty input succeeds without
// a call to write.
std::string writeAll(FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd(file), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return reason(errno);
        }
        // Drops what was accepted, so a short write carries on at the first byte not yet written.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::string flushFile(FileHandle file) {
    // fsync waits until the data has reached the storage device; a signal arriving meanwhile only
    // starts the wait again.
    while (::fsync(fd(file)) != 0)
        if (errno != EINTR)
            return reason(errno);
    return {};
}

std::string closeFile(FileHandle file) {
    // The descriptor must not be used again even when an error is reported: on Linux it is already
    // released.
    if (::close(fd(file)) != 0)
        return reason(errno);
    return {};
}

std::string replaceFile(const std::string& from, const std::string& to) {
    // An existing target is replaced in one step. A move between file systems is refused with an
    // error, not carried out as a copy.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return reason(errno);
    return {};
}

// The outcome is not reported, so removing a file that is already gone passes silently.
void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

PathKind pathKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? PathKind::directory : PathKind::file;
    // Callers can tell "surely not there" from "could not find out", as when a parent directory
    // may not be searched.
    return errno == ENOENT || errno == ENOTDIR ? PathKind::missing : PathKind::unknown;
}

ReadResult readWholeFile(const std::string& path) {
    int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return {false, {}, reason(errno)};
    ReadResult result{true, {}, {}};
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(opened, buffer, sizeof buffer);
        // The signal came before any data was read, so nothing is lost by reading again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Discards the partial content, so a failed result carries no bytes.
            result = {false, {}, reason(errno)};
            break;
        }
        // Zero bytes is the end of the file. The loop relies on this and not on a size taken
        // beforehand, so a file that grows while being read is still read to its end.
        if (got == 0)
            break;
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(opened);
    return result;
}

ReadResult readFileEnd(const std::string& path, std::size_t count) {
    int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return {false, {}, reason(errno)};
    ReadResult result{true, {}, {}};
    struct stat info {};
    if (::fstat(opened, &info) != 0) {
        result = {false, {}, reason(errno)};
    } else {
        const auto size = static_cast<std::size_t>(info.st_size);
        // Limits the request to the file's size, which also keeps the offset below from wrapping:
        // 10 bytes with a count of 64 gives 10 bytes from offset 0.
        const std::size_t wanted = count < size ? count : size;
        result.bytes.resize(wanted);
        // pread takes the offset directly, without a separate seek. Fewer bytes may arrive if the
        // file was shortened in between, hence the second resize.
        const ssize_t got =
            ::pread(opened, result.bytes.data(), wanted, static_cast<off_t>(size - wanted));
        if (got < 0)
            result = {false, {}, reason(errno)};
        else
            result.bytes.resize(static_cast<std::size_t>(got));
    }
    ::close(opened);
    return result;
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    // The program's own name stays the first element, and the bytes are copied without conversion.
    return {argv, argv + argc};
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return {};
    return buffer;
}

std::string executablePath() {
    char buffer[PATH_MAX];
    // One byte is held back from the buffer, and the result is not terminated; only the returned
    // length says where the path ends.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string resolveDirectory(const std::string& path) {
    // Symbolic links and ".." are resolved, so the path must exist; otherwise the result is empty.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return {};
    std::string result = resolved;
    std::free(resolved);
    return result;
}

std::string temporaryDirectory() {
    const char* fromEnvironment = std::getenv("TMPDIR");
    // Both a missing and an empty TMPDIR fall back to /tmp.
    return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty())
        return name;
    // Keeps the root directory right: "/" and "a" give "/a", not "//a".
    if (directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

std::string lastPathElement(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string redirectStderr(FileHandle target, Redirection& redirection) {
    // Started without standard error there is no former one to keep, and nothing to fail over.
    int former = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // EBADF is the one accepted failure: former stays -1, and undoRedirect and writeFormerStderr
    // take that as "there was none".
    if (former < 0 && errno != EBADF)
        return "Failed to redirect stderr to file: " + reason(errno);
    // The redirection gets a descriptor of its own for the target, which undoRedirect closes; the
    // caller's handle is left alone.
    int duplicate = ::fcntl(fd(target), F_DUPFD_CLOEXEC, 3);
    if (duplicate < 0) {
        // Saved first, because the close may change errno before the message is built.
        int error = errno;
        ::close(former);
        return "Failed to duplicate file: " + reason(error);
    }
    // dup2 closes the old descriptor 2 and puts the file in its place. The new descriptor 2 is not
    // close-on-exec, so child processes inherit the redirected stream.
    if (::dup2(duplicate, STDERR_FILENO) < 0) {
        int error = errno;
        ::close(former);
        ::close(duplicate);
        return "Failed to redirect stderr to file: " + reason(error);
    }
    // Written only once everything has succeeded, so after an error the caller's redirection is
    // unchanged.
    redirection = {former, duplicate};
    return {};
}

std::string undoRedirect(const Redirection& redirection) {
    // Without a former stream, closing descriptor 2 restores the state the process was started in.
    if (redirection.former < 0)
        ::close(STDERR_FILENO);
    else if (::dup2(static_cast<int>(redirection.former), STDERR_FILENO) < 0)
        return "Failed to restore stderr: " + reason(errno);
    ::close(static_cast<int>(redirection.duplicate));
    return {};
}

void writeFormerStderr(const Redirection& redirection, std::string_view text) {
    if (redirection.former < 0 && redirection.duplicate >= 0)
        return; // redirected, and there was no standard error before
    // With no former and no duplicate, nothing is redirected, and the text goes to the current
    // standard error.
    int target = redirection.former >= 0 ? static_cast<int>(redirection.former) : STDERR_FILENO;
    (void)writeAll(FileHandle{target}, text);
}

void writeStdout(std::string_view utf8) {
    (void)writeAll(FileHandle{STDOUT_FILENO}, utf8);
}

// A POSIX terminal has no Quick Edit mode to switch off.
void disableQuickEdit() {}

int readStdinByte() {
    // Unsigned, so that byte 0xFF is returned as 255 and can't be mistaken for the -1 that marks
    // the end.
    unsigned char byte = 0;
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        // End of input and a read error look the same to the caller.
        return -1;
    }
}

void exitProcess(int status) {
    // Ends at once without running destructors or atexit handlers or flushing stdio buffers;
    // whatever must be kept has to be written before.
    std::_Exit(status);
}

std::int32_t localOffsetAt(std::int64_t utcSeconds) {
    std::time_t at = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&at, &local) == nullptr)
        return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

std::optional<std::int64_t> localToUtc(std::int64_t year, int month, int day, int hour, int minute,
                                       int second) {
    std::tm local{};
    local.tm_year = static_cast<int>(year - 1900);
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    errno = 0;
    std::time_t result = std::mktime(&local);
    if (result == static_cast<std::time_t>(-1) && errno != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(result);
}

UnixTime now() {
    timespec current{};
    ::clock_gettime(CLOCK_REALTIME, &current);
    return {static_cast<std::int64_t>(current.tv_sec), static_cast<std::int32_t>(current.tv_nsec)};
}

namespace {

// Only async-signal-safe calls from here on: the handler may run on a broken heap.
void writeRaw(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        // There is nowhere left to report a failed write, so the rest of the text is dropped.
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The message is complete, line feed included, so the handler needs no formatting.
struct FatalSignal {
    int number;
    const char* report;
};
// installFatalHandlers and reportFatalSignal both go through this table, so a new row is both
// caught and named.
constexpr FatalSignal fatalSignals[] = {
    {SIGSEGV, "fatal error: signal SIGSEGV (invalid memory access)\n"},
    {SIGBUS, "fatal error: signal SIGBUS (bus error)\n"},
    {SIGFPE, "fatal error: signal SIGFPE (arithmetic fault)\n"},
    {SIGILL, "fatal error: signal SIGILL (illegal instruction)\n"},
    {SIGABRT, "fatal error: signal SIGABRT (aborted)\n"},
};

// A stack overflow leaves no stack for the handler; it runs on this one instead.
alignas(16) char handlerStack[64 * 1024];

void reportFatalSignal(int number) {
    for (const FatalSignal& fatal : fatalSignals)
        if (fatal.number == number)
            writeRaw(fatal.report);
    writeBacktrace();
    // End the way the signal would have ended the process, core dump and status included.
    struct sigaction standard {};
    // The signal is blocked while its handler runs, so the raise below takes effect when the
    // handler returns. Without this reset it would enter the handler again instead of ending the
    // process.
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    ::sigaction(number, &standard, nullptr);
    ::raise(number);
}

} // namespace

void writeBacktrace() {
    void* frames[64];
    // At most 64 frames are taken; on a deeper stack the outermost ones are missing. The array is
    // on the stack because reportFatalSignal also comes through here.
    int count = ::backtrace(frames, 64);
    writeRaw("backtrace:\n");
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

void installFatalHandlers() {
    // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[1];
    (void)::backtrace(warmUp, 1);
    // The alternate stack holds for the calling thread alone, and must be registered before a
    // handler can depend on it.
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = reportFatalSignal;
    ::sigemptyset(&action.sa_mask);
    // Without SA_ONSTACK the handler would run on the interrupted stack, which after an overflow
    // has no room.
    action.sa_flags = SA_ONSTACK;
    for (const FatalSignal& fatal : fatalSignals)
        ::sigaction(fatal.number, &action, nullptr);
}

std::optional<ProxyEndpoint> systemProxySettings(const std::string&, ProxyListJudge) {
    // Both arguments are ignored: the answer is always that no system proxy was found.
    return std::nullopt;
}

bool tlsChecksRevocation() {
    return false;
}

} // namespace skinledger::platform

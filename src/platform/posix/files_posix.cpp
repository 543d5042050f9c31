// Files on POSIX: descriptors opened close-on-exec, above the standard streams.
#include "platform/platform.hpp"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/native_handle.hpp"

namespace skinledger::platform {

using posix::fd;
using posix::lastError;

namespace {

// A program started with a standard stream closed would get that descriptor for a file it opens:
// console text would land in runLog, or the redirection would put crash.log in runLog's place.
int aboveStandardStreams(int opened) {
    if (opened < 0 || opened > STDERR_FILENO)
        return opened;
    int moved = ::fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    ::close(opened);
    errno = error;
    return moved;
}

// Reads to the end; the descriptor is the caller's to close.
OrError<std::string> readToEnd(int opened, const std::string& path) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(opened, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return lastError("read", path);
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The last `count` bytes; the descriptor is the caller's to close.
OrError<std::string> readEnd(int opened, const std::string& path, std::size_t count) {
    struct stat info {};
    if (::fstat(opened, &info) != 0)
        return lastError("read", path);
    const auto size = static_cast<std::size_t>(info.st_size);
    const std::size_t wanted = count < size ? count : size;
    std::string bytes(wanted, '\0');
    const ssize_t got = ::pread(opened, bytes.data(), wanted, static_cast<off_t>(size - wanted));
    if (got < 0)
        return lastError("read", path);
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

} // namespace

bool isOpen(FileHandle file) {
    return file.native >= 0;
}

OrError<FileHandle> openAppendShared(const std::string& path) {
    int opened =
        aboveStandardStreams(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (opened < 0)
        return lastError("open", path);
    return FileHandle{opened};
}

OrError<FileHandle> createNewFile(const std::string& path) {
    int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (opened < 0)
        return lastError("open", path);
    return FileHandle{opened};
}

MaybeError writeAll(FileHandle file, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd(file), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

MaybeError flushFile(FileHandle file) {
    while (::fsync(fd(file)) != 0)
        if (errno != EINTR)
            return lastError();
    return std::nullopt;
}

MaybeError closeFile(FileHandle file) {
    if (::close(fd(file)) != 0)
        return lastError();
    return std::nullopt;
}

MaybeError replaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return lastError("rename", from);
    return std::nullopt;
}

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

MaybeError restrictToOwner(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? MaybeError() : lastError("stat", path);
    const mode_t owners = info.st_mode & S_IRWXU;
    if ((info.st_mode & 07777) != owners && ::chmod(path.c_str(), owners) != 0)
        return lastError("chmod", path);
    return std::nullopt;
}

PathKind pathKind(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? PathKind::directory : PathKind::file;
    return errno == ENOENT || errno == ENOTDIR ? PathKind::missing : PathKind::unknown;
}

std::vector<std::string> fileNamesIn(const std::string& directory) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr)
        return names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && pathKind(joinPath(directory, name)) == PathKind::file)
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

std::optional<std::int64_t> lastWrittenAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtime);
}

OrError<std::string> readWholeFile(const std::string& path) {
    int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return lastError("open", path);
    OrError<std::string> read = readToEnd(opened, path);
    ::close(opened);
    return read;
}

OrError<std::string> readFileEnd(const std::string& path, std::size_t count) {
    int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return lastError("open", path);
    OrError<std::string> read = readEnd(opened, path, count);
    ::close(opened);
    return read;
}

} // namespace skinledger::platform

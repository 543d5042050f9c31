// Files on Windows: every path handed to the system as UTF-16.
#include "platform/platform.hpp"
#include "platform/win32/file_time.hpp"
#include "platform/win32/native_handle.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

using win32::handleValue;
using win32::lastError;
using win32::narrow;
using win32::nativeHandle;
using win32::widen;

namespace {

OrError<FileHandle> openWith(const std::string& path, DWORD access, DWORD sharing,
                             DWORD disposition) {
    HANDLE opened = CreateFileW(widen(path).c_str(), access, sharing, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return lastError("open", path);
    return FileHandle{handleValue(opened)};
}

OrError<FileHandle> openForReading(const std::string& path) {
    return openWith(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    OPEN_EXISTING);
}

// Reads to the end; the handle is the caller's to close.
OrError<std::string> readToEnd(HANDLE file, const std::string& path) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return lastError("read", path);
        if (got == 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

// The last `count` bytes; the handle is the caller's to close.
OrError<std::string> readEnd(HANDLE file, const std::string& path, std::size_t count) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size))
        return lastError("read", path);
    const auto total = static_cast<ULONGLONG>(size.QuadPart);
    const auto wanted = static_cast<DWORD>(count < total ? count : total);
    LARGE_INTEGER from{};
    from.QuadPart = static_cast<LONGLONG>(total - wanted);
    std::string bytes(wanted, '\0');
    DWORD got = 0;
    if (!SetFilePointerEx(file, from, nullptr, FILE_BEGIN) ||
        !ReadFile(file, bytes.data(), wanted, &got, nullptr))
        return lastError("read", path);
    bytes.resize(got);
    return bytes;
}

} // namespace

bool isOpen(FileHandle file) {
    return file.native != -1 && file.native != 0;
}

// FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the end of the file, even
// when another process appends to it at the same time.
OrError<FileHandle> openAppendShared(const std::string& path) {
    return openWith(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
}

OrError<FileHandle> createNewFile(const std::string& path) {
    return openWith(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
}

MaybeError writeAll(FileHandle file, std::string_view bytes) {
    constexpr std::size_t largestWrite = 1u << 30;
    while (!bytes.empty()) {
        DWORD toWrite =
            static_cast<DWORD>(bytes.size() < largestWrite ? bytes.size() : largestWrite);
        DWORD written = 0;
        if (!WriteFile(nativeHandle(file), bytes.data(), toWrite, &written, nullptr))
            return lastError();
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

MaybeError flushFile(FileHandle file) {
    if (!FlushFileBuffers(nativeHandle(file)))
        return lastError();
    return std::nullopt;
}

MaybeError closeFile(FileHandle file) {
    if (!CloseHandle(nativeHandle(file)))
        return lastError();
    return std::nullopt;
}

MaybeError replaceFile(const std::string& from, const std::string& to) {
    if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return lastError("rename", from);
    return std::nullopt;
}

void removeFile(const std::string& path) {
    DeleteFileW(widen(path).c_str());
}

MaybeError restrictToOwner(const std::string&) {
    return std::nullopt;
}

PathKind pathKind(const std::string& path) {
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::directory : PathKind::file;
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PathKind::missing
                                                                          : PathKind::unknown;
}

std::vector<std::string> fileNamesIn(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE listing =
        FindFirstFileExW(widen(joinPath(directory, "*")).c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, 0);
    if (listing == INVALID_HANDLE_VALUE)
        return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(narrow(found.cFileName));
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    return names;
}

std::optional<std::int64_t> lastWrittenAt(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return win32::fileTimeTicks(data.ftLastWriteTime) / win32::ticksPerSecond -
           win32::unixEpochInFileTimeSeconds;
}

OrError<std::string> readWholeFile(const std::string& path) {
    const OrError<FileHandle> opened = openForReading(path);
    if (const Error* failed = errorOf(opened))
        return *failed;
    const HANDLE file = nativeHandle(std::get<FileHandle>(opened));
    OrError<std::string> read = readToEnd(file, path);
    CloseHandle(file);
    return read;
}

OrError<std::string> readFileEnd(const std::string& path, std::size_t count) {
    const OrError<FileHandle> opened = openForReading(path);
    if (const Error* failed = errorOf(opened))
        return *failed;
    const HANDLE file = nativeHandle(std::get<FileHandle>(opened));
    OrError<std::string> read = readEnd(file, path, count);
    CloseHandle(file);
    return read;
}

} // namespace skinledger::platform

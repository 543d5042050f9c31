// Files on Windows: every path handed to the system as UTF-16.
#include "platform/platform.hpp"
#include "platform/win32/native_handle.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

using win32::handleValue;
using win32::lastErrorReason;
using win32::narrow;
using win32::nativeHandle;
using win32::widen;

namespace {

OpenResult openWith(const std::string& path, DWORD access, DWORD sharing, DWORD disposition) {
    HANDLE opened = CreateFileW(widen(path).c_str(), access, sharing, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return {FileHandle{}, lastErrorReason()};
    return {FileHandle{handleValue(opened)}, {}};
}

} // namespace

bool isOpen(FileHandle file) {
    return file.native != -1 && file.native != 0;
}

// FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the end of the file, even
// when another process appends to it at the same time.
OpenResult openAppendShared(const std::string& path) {
    return openWith(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_ALWAYS);
}

OpenResult createNewFile(const std::string& path) {
    return openWith(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
}

std::string writeAll(FileHandle file, std::string_view bytes) {
    constexpr std::size_t largestWrite = 1u << 30;
    while (!bytes.empty()) {
        DWORD toWrite =
            static_cast<DWORD>(bytes.size() < largestWrite ? bytes.size() : largestWrite);
        DWORD written = 0;
        if (!WriteFile(nativeHandle(file), bytes.data(), toWrite, &written, nullptr))
            return lastErrorReason();
        bytes.remove_prefix(written);
    }
    return {};
}

std::string flushFile(FileHandle file) {
    if (!FlushFileBuffers(nativeHandle(file)))
        return lastErrorReason();
    return {};
}

std::string closeFile(FileHandle file) {
    if (!CloseHandle(nativeHandle(file)))
        return lastErrorReason();
    return {};
}

std::string replaceFile(const std::string& from, const std::string& to) {
    if (!MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return lastErrorReason();
    return {};
}

void removeFile(const std::string& path) {
    DeleteFileW(widen(path).c_str());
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

ReadResult readWholeFile(const std::string& path) {
    OpenResult opened = openWith(
        path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!isOpen(opened.file))
        return {false, {}, opened.error};
    ReadResult result{true, {}, {}};
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(nativeHandle(opened.file), buffer, sizeof buffer, &got, nullptr)) {
            result = {false, {}, lastErrorReason()};
            break;
        }
        if (got == 0)
            break;
        result.bytes.append(buffer, got);
    }
    CloseHandle(nativeHandle(opened.file));
    return result;
}

ReadResult readFileEnd(const std::string& path, std::size_t count) {
    OpenResult opened = openWith(
        path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!isOpen(opened.file))
        return {false, {}, opened.error};
    HANDLE file = nativeHandle(opened.file);
    ReadResult result{true, {}, {}};
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        result = {false, {}, lastErrorReason()};
    } else {
        const auto total = static_cast<ULONGLONG>(size.QuadPart);
        const auto wanted = static_cast<DWORD>(count < total ? count : total);
        LARGE_INTEGER from{};
        from.QuadPart = static_cast<LONGLONG>(total - wanted);
        result.bytes.resize(wanted);
        DWORD got = 0;
        if (!SetFilePointerEx(file, from, nullptr, FILE_BEGIN) ||
            !ReadFile(file, result.bytes.data(), wanted, &got, nullptr))
            result = {false, {}, lastErrorReason()};
        else
            result.bytes.resize(got);
    }
    CloseHandle(file);
    return result;
}

} // namespace skinledger::platform

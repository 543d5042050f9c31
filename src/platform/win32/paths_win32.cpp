// Paths on Windows: the executable, its directory in the file system's own form, the temporary
// and working directories, and joining with "\".
#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

using win32::narrow;
using win32::widen;

namespace {

// Calls an API that answers with the length it wrote, or with the size it needs (terminator
// included) when the buffer is too small; zero on failure.
template <typename Call> std::wstring askForText(Call call) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);
    }
    return {};
}

// "\\?\C:\dir" -> "C:\dir", "\\?\UNC\server\share" -> "\\server\share".
std::wstring withoutVerbatimPrefix(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\" + path.substr(7);
    if (path.rfind(L"\\\\?\\", 0) == 0)
        return path.substr(4);
    return path;
}

} // namespace

std::string currentDirectory() {
    return narrow(
        askForText([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); }));
}

std::string executablePath() {
    // GetModuleFileNameW truncates silently and returns the buffer size: grow until it fits, up
    // to the longest path the system allows.
    std::wstring buffer(MAX_PATH, L'\0');
    while (buffer.size() <= 32768) {
        DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return narrow(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

std::string resolveDirectory(const std::string& path) {
    // No access rights are needed to ask for the final path; backup semantics open directories.
    HANDLE directory =
        CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE)
        return {};
    std::wstring resolved = askForText([directory](wchar_t* buffer, DWORD size) {
        return GetFinalPathNameByHandleW(directory, buffer, size,
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    CloseHandle(directory);
    return narrow(withoutVerbatimPrefix(std::move(resolved)));
}

std::string temporaryDirectory() {
    return narrow(
        askForText([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); }));
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty())
        return name;
    if (directory.back() == '\\' || directory.back() == '/')
        return directory + name;
    return directory + "\\" + name;
}

std::string lastPathElement(const std::string& path) {
    std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace skinledger::platform

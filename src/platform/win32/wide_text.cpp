// Conversions between the program's UTF-8 and the UTF-16 of the Windows API.
#include "platform/win32/wide_text.hpp"

#include <cstdio>

namespace skinledger::platform::win32 {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    int size = static_cast<int>(utf8.size());
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    int size = static_cast<int>(utf16.size());
    int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

std::string systemReason(DWORD error) {
    wchar_t* buffer = nullptr;
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length =
        FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message(buffer != nullptr ? buffer : L"", length);
    LocalFree(buffer);
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    if (!message.empty())
        return narrow(message);
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "error %lu", static_cast<unsigned long>(error));
    return fallback;
}

Error systemError(DWORD error, std::string context) {
    return Error{.context = std::move(context), .reason = systemReason(error)};
}

Error lastError() {
    return systemError(GetLastError());
}

Error lastError(const char* step) {
    const DWORD error = GetLastError();
    return systemError(error, step);
}

Error lastError(const char* step, const std::string& path) {
    const DWORD error = GetLastError();
    return systemError(error, step + (" " + path));
}

} // namespace skinledger::platform::win32

// Where Windows looks for the DLLs the program loads: System32 alone, never the program's folder,
// where a DLL of a system library's name may have been left (a Downloads folder).
#include <string>
#include <string_view>

#include <windows.h>

#include "platform/platform.hpp"

namespace skinledger::platform {

namespace {

void searchSystemDirectoryOnly() {
    // Looked up rather than imported: Windows 7 has it only with its update KB2533623, and the
    // program must start without it too.
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    const FARPROC found =
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (found == nullptr)
        return;
    const auto setDefaultDirectories =
        reinterpret_cast<SetDefaultDirectories>(reinterpret_cast<void*>(found));
    setDefaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

std::wstring systemDirectory() {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::wstring() : std::wstring(buffer, length);
}

// The DLLs the program delay-loads (SKINLEDGER_DELAY_LOADED_DLLS, from the build) are loaded now,
// by their full path in System32, and their own imports from there too. A later load of one of
// these names by any module then finds this copy, even where the default directories do not
// apply: Windows 7 without that update, and the delay-loads of Wine's own DLLs.
void loadDelayLoadedFromSystemDirectory() {
    const std::wstring directory = systemDirectory();
    if (directory.empty())
        return;
    std::wstring_view names = L"" SKINLEDGER_DELAY_LOADED_DLLS;
    while (!names.empty()) {
        const std::size_t end = names.find(L' ');
        const std::wstring_view name = names.substr(0, end);
        if (!name.empty()) {
            const std::wstring path = directory + L"\\" + std::wstring(name);
            LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
        names.remove_prefix(end == std::wstring_view::npos ? names.size() : end + 1);
    }
}

} // namespace

void loadSystemLibrariesOnly() {
    searchSystemDirectoryOnly();
    loadDelayLoadedFromSystemDirectory();
}

} // namespace skinledger::platform

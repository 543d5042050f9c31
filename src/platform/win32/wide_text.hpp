// UTF-8 inside the program, UTF-16 at every Windows call, and the system's own error texts.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace skinledger::platform::win32 {

// Invalid UTF-8 becomes U+FFFD rather than failing: a path or message is never silently dropped.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The system's message for an error code, without the trailing line break.
std::string systemReason(DWORD error);
std::string lastErrorReason();

} // namespace skinledger::platform::win32

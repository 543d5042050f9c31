// UTF-8 inside the program, UTF-16 at every Windows call, and the system's own error texts.
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

#include "platform/result.hpp"

namespace skinledger::platform::win32 {

// Invalid UTF-8 becomes U+FFFD rather than failing: a path or message is never silently dropped.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// The system's message for an error code, without the trailing line break.
std::string systemReason(DWORD error);

// A failure with the system's reason and the step that met it; a step on a handle, which knows
// no name, leaves the context to its caller.
Error systemError(DWORD error, std::string context = {});
// The last call's failure, its code read before anything else can change it: the reason alone,
// the step ("Failed to restore stderr"), or the step on a path ("open <path>").
Error lastError();
Error lastError(const char* step);
Error lastError(const char* step, const std::string& path);

} // namespace skinledger::platform::win32

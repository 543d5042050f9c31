// The seam's FileHandle carries a Windows HANDLE as an integer.
#pragma once

#include <cstdint>

#include <windows.h>

#include "platform/platform.hpp"

namespace skinledger::platform::win32 {

inline HANDLE nativeHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

inline HANDLE nativeHandle(FileHandle file) {
    return nativeHandle(file.native);
}

inline std::intptr_t handleValue(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

} // namespace skinledger::platform::win32

// The console input mode with Quick Edit switched off.
#pragma once

#include <cstdint>

namespace skinledger::platform::win32 {

inline constexpr std::uint32_t quickEditModeFlag = 0x0040;
inline constexpr std::uint32_t extendedFlags = 0x0080; // needed for the Quick Edit bit to count

// Every other bit is kept as it was.
constexpr std::uint32_t withoutQuickEdit(std::uint32_t mode) {
    return (mode & ~quickEditModeFlag) | extendedFlags;
}

} // namespace skinledger::platform::win32

// What the three history readers share: the pause between pages, printf-style message text and
// the stop of a Steam request that failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/stop.hpp"

namespace skinledger {

// Pauses for the given number of seconds; nothing for zero or less.
void pauseBetweenPages(std::int64_t intervalSeconds);

// The compiler checks each call's arguments against its format, as it does for printf; MinGW's
// own macro names the printf that std::vsnprintf is there, so that %lld checks right too.
#if defined(__MINGW32__)
#define SKINLEDGER_PRINTF_FORMAT __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#elif defined(__GNUC__)
#define SKINLEDGER_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define SKINLEDGER_PRINTF_FORMAT
#endif

// The text that printf would write for the format and arguments.
std::string formatText(const char* format, ...) SKINLEDGER_PRINTF_FORMAT;

// A Steam history request that failed: the error text shown and logged under the event's message,
// every secret in it masked.
Stop failedSteamRequest(std::string_view eventMessage, const std::string& errorText);

} // namespace skinledger

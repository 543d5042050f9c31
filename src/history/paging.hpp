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

// The text that printf would write for the format and arguments.
std::string formatText(const char* format, ...);

// A Steam history request that failed: the error text shown and logged under the event's message,
// every secret in it masked.
Stop failedSteamRequest(std::string_view eventMessage, const std::string& errorText);

} // namespace skinledger

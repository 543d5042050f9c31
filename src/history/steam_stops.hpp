// The stops that the trade history and the purchase history share: a request that failed and an
// answer that cannot be taken.
#pragma once

#include <string>
#include <string_view>

#include "common/stop.hpp"

namespace skinledger {

// A Steam history request that failed: the error text shown and logged under the event's message,
// every secret in it masked.
Stop failedSteamRequest(std::string_view eventMessage, const std::string& errorText);

// An answer that cannot be taken as the page asked for: the message shown, and the answer's size
// with the problem logged under the event's message.
Stop unreadableAnswer(std::string_view eventMessage, const char* message,
                      const std::string& problem, std::string_view body);

} // namespace skinledger

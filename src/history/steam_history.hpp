// The Steam stage: the trade history, then the market purchase history.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings.hpp"
#include "common/json_reading.hpp"
#include "history/tables.hpp"
#include "sessions/sessions.hpp"

// a + b, held at the int64 limits instead of overflowing (cents from a hostile page).
std::int64_t addCents(std::int64_t a, std::int64_t b);
std::string purchaseHistoryUrl(const Endpoints& endpoints, std::int64_t offset);
// Records the purchases of a parsed page; true when every one is older than steamStart.
bool recordPurchases(const JsonValue& page, const Settings& settings, Tables& tables);
// Records the page's purchases; true when every one of them is older than steamStart.
bool steamPage(std::string_view pageText, const Settings& settings, Tables& tables);
// A Steam request that failed: logs the event with the error text, prints it and ends the run.
[[noreturn]] void stopSteamReading(std::string_view eventMessage, const std::string& errorText);
void steamHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                  Tables& tables);

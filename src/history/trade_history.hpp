// The Steam trade history through the Web API: what the user gave away, and the class names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/settings.hpp"
#include "history/tables.hpp"
#include "sessions/sessions.hpp"

// Where the next request starts: the last trade of the page before.
struct TradeCursor {
    std::int64_t time = 0; // seconds since the Unix epoch
    std::string tradeID;
};

struct TradePage {
    std::int64_t totalTrades = 0;
    bool more = false;
    std::optional<TradeCursor> lastTrade; // none when the page lists no trade
};

std::string tradeHistoryUrl(const Endpoints& endpoints, const TradeCursor& cursor,
                            std::string_view key);
// Records the page's given assets and descriptions in the tables.
TradePage readTradePage(std::string_view body, Tables& tables);
void tradeHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                  Tables& tables);

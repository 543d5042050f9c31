// The Steam trade history through the Web API: what the user gave away, and the class names.
#pragma once

#include <string>
#include <string_view>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "history/trade_page.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"
#include "store/history_store.hpp"

namespace skinledger {

// The address of the page after the cursor, asked with the key.
std::string tradeHistoryUrl(const Endpoints& endpoints, const TradeCursor& cursor,
                            std::string_view key);
// Asks with the user's Web API key, which every error text shows masked. With the history store,
// the pages it holds are taken from it and the pages read are kept in it.
MaybeStop tradeHistory(HttpClient& steamClient, const Settings& settings,
                       const Endpoints& endpoints, const std::string& apiKey, Tables& tables,
                       HistoryStore* store = nullptr);

} // namespace skinledger

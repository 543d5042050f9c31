// The Steam stage: the trade history, then the market purchase history.
#pragma once

#include <string>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "history/purchase_page.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"
#include "store/history_store.hpp"

namespace skinledger {

// The trade history with the user's Web API key, then the purchase history. With the history
// store, the pages it holds are taken from it and the pages read are kept in it.
MaybeStop steamHistory(HttpClient& steamClient, const Settings& settings,
                       const Endpoints& endpoints, const std::string& apiKey, Tables& tables,
                       HistoryStore* store = nullptr);

} // namespace skinledger

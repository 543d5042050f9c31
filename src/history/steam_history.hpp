// The Steam stage: the trade history, then the market purchase history.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "common/time/point_in_time.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

// One purchase of a purchase history page.
struct Purchase {
    std::string amount;                  // "asset.amount", logged only
    std::string newID;                   // "asset.new_id": the bought item's asset id
    std::int64_t paidAmount = 0;         // cents
    std::int64_t paidFee = 0;            // cents
    std::optional<PointInTime> timeSold; // none when Steam's stamp cannot be read (0 or missing)
    bool operator==(const Purchase&) const = default;
};

struct PurchasePage {
    std::int64_t totalCount = 0;
    std::vector<Purchase> purchases; // each member of "purchases" once, as the page lists them
    bool operator==(const PurchasePage&) const = default;
};

// One purchase history page. A page without "success" is a stop, and so is one that is not whole
// JSON or lacks its purchases or its total: taken as it is, it would end the history early.
OrStop<PurchasePage> readPurchasePage(std::string_view body);
// The stop for a page that paging cannot take at its offset: one without purchases while the
// offset is below the reported total, which taken for the end would leave older sales unlinked;
// or one whose purchases are those of the page before, which a site serving the same page for
// every offset would give for ever, its purchases counted again each time. Its event gives the
// size of the answer the page was read from.
MaybeStop purchasePagingStop(const PurchasePage& page, std::int64_t offset,
                             const std::vector<Purchase>& pageBefore, std::string_view body);
// Records the purchases, logging each; true when every one of them is older than steamStart,
// which includes a page without purchases.
bool recordPurchases(const PurchasePage& page, const Settings& settings, Tables& tables);
// The trade history with the user's Web API key, then the purchase history.
MaybeStop steamHistory(HttpClient& steamClient, const Settings& settings,
                       const Endpoints& endpoints, const std::string& apiKey, Tables& tables);

} // namespace skinledger

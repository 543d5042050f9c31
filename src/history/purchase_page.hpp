// One page of the Steam market history: its market events and its purchases; what it means at its
// offset, and its purchases recorded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "common/tables/text_arena.hpp"
#include "common/time/point_in_time.hpp"

namespace skinledger {

// The entries of a page, asked for in every request ("count").
inline constexpr std::int64_t purchasesPerPage = 100;
// The event a market history answer that cannot be taken is logged under.
inline constexpr const char* purchaseHistoryErrorEvent = "steamHistory error";

// One event of a purchase history page's "events", as Steam gives it: the market history lists
// every listing created, cancelled, sold or bought as one, purchases among them.
struct MarketEvent {
    std::string_view listingID;  // the text form of "listingid", kept by the page
    std::string_view purchaseID; // the text form of "purchaseid", kept by the page
    std::int64_t eventType = 0;  // "event_type"
    std::int64_t timeEvent = 0;  // "time_event"
    bool operator==(const MarketEvent&) const = default;
};

// One purchase of a purchase history page.
struct Purchase {
    std::string_view memberName;         // its name in "purchases" ("listingid_purchaseid"), kept
                                         // by the page
    std::string amount;                  // "asset.amount", logged only
    std::string newID;                   // "asset.new_id": the bought item's asset id
    std::int64_t paidAmount = 0;         // cents
    std::int64_t paidFee = 0;            // cents
    std::optional<PointInTime> timeSold; // none when Steam's stamp cannot be read (0 or missing)
    bool operator==(const Purchase&) const = default;
};

struct PurchasePage {
    std::int64_t totalCount = 0;
    std::vector<MarketEvent> events; // in page order
    std::vector<Purchase> purchases; // each member of "purchases" once, as the page lists them
    // The texts of the events and member names, shared with any copy of the page.
    std::shared_ptr<TextArena> texts;
    // Compares what the pages say, not where their texts are kept.
    bool operator==(const PurchasePage& other) const;
};

// One purchase history page. A page without "success" is a stop, and so is one that is not whole
// JSON or lacks its purchases or its total: taken as it is, it would end the history early.
OrStop<PurchasePage> readPurchasePage(std::string_view body);
// The stop for a page that paging cannot take at its offset (at the first offset there is no page
// before, and an empty one stands in): one whose total is lower than the page before's, a history
// that changed while it was read, its pages no longer where they were; one without purchases or
// market events while the offset is below the reported total, which taken for the end would leave
// older sales unlinked; or one whose purchases or events are those of the page before, which a
// site serving the same page for every offset would give for ever, its purchases counted again
// each time. Its event gives the size of the answer the page was read from.
MaybeStop purchasePagingStop(const PurchasePage& page, std::int64_t offset,
                             const PurchasePage& pageBefore, std::string_view body);
// Records the purchases, logging each; true when every one of them is older than steamStart. A
// page without purchases is so only when it lists no market event either: a stretch of listings
// created or cancelled is a page of events without a purchase, with older ones below it.
bool recordPurchases(const PurchasePage& page, const Settings& settings, Tables& tables);

} // namespace skinledger

// Purchase history pages as the history store keeps them, and pages made again from stored
// market events.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "history/purchase_page.hpp"
#include "store/records.hpp"

namespace skinledger {

// The market events of a page, each with the purchases listed under its listing and purchase
// ids ("listingid_purchaseid"); a purchase that names no event of the page rides with the page's
// first event. None when the page lists purchases but no event to keep them with.
std::optional<std::vector<EventRecord>> eventRecords(const PurchasePage& page);
// The page the site would serve for the stored events: the events in order, each one's purchases
// after the other's, and the total the site gave last.
PurchasePage purchasePageOf(const std::vector<EventRecord>& events, std::int64_t totalCount);

} // namespace skinledger

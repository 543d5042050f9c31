// Market events and their purchases to records and back. A purchase belongs to the event that
// names it, so that a page cut anew from the stored events lists the purchases the site's page of
// those events would.
#include "history/market_records.hpp"

#include "common/time/point_in_time.hpp"
#include "history/page_texts.hpp"

namespace skinledger {

namespace {

PurchaseRecord purchaseRecord(const Purchase& purchase) {
    PurchaseRecord record{.memberName = std::string(purchase.memberName),
                          .newID = purchase.newID,
                          .amount = purchase.amount,
                          .paidAmount = purchase.paidAmount,
                          .paidFee = purchase.paidFee};
    if (purchase.timeSold) {
        record.soldSeconds = purchase.timeSold->seconds;
        record.soldNanos = purchase.timeSold->nanos;
    }
    return record;
}

Purchase purchaseOf(const PurchaseRecord& record, TextArena& texts) {
    Purchase purchase{.memberName = keepText(texts, {record.memberName}),
                      .amount = record.amount,
                      .newID = record.newID,
                      .paidAmount = record.paidAmount,
                      .paidFee = record.paidFee};
    if (record.soldSeconds)
        purchase.timeSold = localTimeAt(*record.soldSeconds, record.soldNanos);
    return purchase;
}

EventRecord* eventNamed(std::vector<EventRecord>& events, std::string_view memberName) {
    for (EventRecord& event : events)
        if (memberName.size() == event.listingID.size() + 1 + event.purchaseID.size() &&
            memberName.starts_with(event.listingID) && memberName[event.listingID.size()] == '_' &&
            memberName.ends_with(event.purchaseID))
            return &event;
    return nullptr;
}

} // namespace

std::optional<std::vector<EventRecord>> eventRecords(const PurchasePage& page) {
    std::vector<EventRecord> events;
    for (const MarketEvent& event : page.events)
        events.push_back({.listingID = std::string(event.listingID),
                          .purchaseID = std::string(event.purchaseID),
                          .eventType = event.eventType,
                          .timeEvent = event.timeEvent});
    if (events.empty() && !page.purchases.empty())
        return std::nullopt;
    for (const Purchase& purchase : page.purchases) {
        if (EventRecord* named = eventNamed(events, purchase.memberName))
            named->purchases.push_back(purchaseRecord(purchase));
        else
            events.front().strays.push_back(purchaseRecord(purchase));
    }
    return events;
}

PurchasePage purchasePageOf(const std::vector<EventRecord>& events, std::int64_t totalCount) {
    PurchasePage page{.totalCount = totalCount, .texts = std::make_shared<TextArena>()};
    TextArena& texts = *page.texts;
    for (const EventRecord& event : events) {
        page.events.push_back({.listingID = keepText(texts, {event.listingID}),
                               .purchaseID = keepText(texts, {event.purchaseID}),
                               .eventType = event.eventType,
                               .timeEvent = event.timeEvent});
        for (const auto* list : {&event.purchases, &event.strays})
            for (const PurchaseRecord& purchase : *list)
                page.purchases.push_back(purchaseOf(purchase, texts));
    }
    return page;
}

} // namespace skinledger

// One page of the Steam market history read into its market events and purchases, what it means
// at its offset, and its purchases recorded.
#include "history/purchase_page.hpp"

#include <algorithm>
#include <cinttypes>
#include <tuple>

#include "common/event_log.hpp"
#include "common/json/json_walk.hpp"
#include "common/numbers/saturated_integer.hpp"
#include "common/text/format_text.hpp"
#include "common/time/parse_local_time.hpp"
#include "history/page_texts.hpp"
#include "history/steam_stops.hpp"

namespace skinledger {

namespace {

constexpr const char* errorEvent = purchaseHistoryErrorEvent;

// What a page holds, as far as it could be read.
struct PurchaseReading {
    bool success = false;
    bool hasTotal = false;       // a "total_count" that is neither absent nor null
    bool holdsPurchases = false; // a "purchases" object, or an empty list
    PurchasePage page;
};

Purchase purchaseOf(JsonField purchase) {
    Purchase read;
    std::int64_t timeSold = 0;
    readMembers(purchase,
                {{"asset",
                  [&](JsonField asset) {
                      readMembers(
                          asset, {{"amount", [&](JsonField v) { read.amount = stringContent(v); }},
                                  {"new_id", [&](JsonField v) { read.newID = stringContent(v); }}});
                  }},
                 {"paid_amount", [&](JsonField v) { read.paidAmount = asInteger(v); }},
                 {"paid_fee", [&](JsonField v) { read.paidFee = asInteger(v); }},
                 {"time_sold", [&](JsonField v) { timeSold = asInteger(v); }}});
    read.timeSold = parseLocalTimeDigits(timeSold);
    return read;
}

// Each purchase once, with its member name; false when "purchases" holds none. Steam writes an
// empty set of purchases as an empty array, the way PHP writes an empty map.
bool readPurchases(JsonField purchases, PurchasePage& page) {
    switch (kindOf(purchases)) {
    case JsonKind::object:
        walkObject(purchases, [&](std::string_view name, JsonField purchase) {
            page.purchases.push_back(purchaseOf(purchase));
            page.purchases.back().memberName = keepText(*page.texts, {name});
        });
        return true;
    case JsonKind::array: {
        bool empty = true;
        walkArray(purchases, [&](JsonField) { empty = false; });
        return empty;
    }
    default:
        return false;
    }
}

MarketEvent marketEventOf(JsonField event, PurchasePage& page) {
    MarketEvent read;
    readMembers(
        event,
        {{"listingid", [&](JsonField v) { read.listingID = keepTextForm(*page.texts, v); }},
         {"purchaseid", [&](JsonField v) { read.purchaseID = keepTextForm(*page.texts, v); }},
         {"event_type", [&](JsonField v) { read.eventType = asInteger(v); }},
         {"time_event", [&](JsonField v) { read.timeEvent = asInteger(v); }}});
    return read;
}

PurchaseReading purchaseReadingOf(JsonField root) {
    PurchaseReading answer{.page = PurchasePage{.texts = std::make_shared<TextArena>()}};
    PurchasePage& page = answer.page;
    readMembers(root, {{"success", [&](JsonField v) { answer.success = asTruth(v); }},
                       {"total_count",
                        [&](JsonField v) {
                            answer.hasTotal = isGiven(v);
                            page.totalCount = asInteger(v);
                        }},
                       {"events",
                        [&](JsonField events) {
                            walkArray(events, [&](JsonField event) {
                                page.events.push_back(marketEventOf(event, page));
                            });
                        }},
                       {"purchases", [&](JsonField purchases) {
                            answer.holdsPurchases = readPurchases(purchases, page);
                        }}});
    return answer;
}

// Records one purchase; true when it is older than steamStart.
bool recordPurchase(const Purchase& purchase, const Settings& settings, Tables& tables) {
    const std::int64_t paid = addCents(purchase.paidAmount, purchase.paidFee);
    tables.purchaseTotal = addCents(tables.purchaseTotal, paid);
    setEntry(tables.purchasePrices, purchase.newID, static_cast<double>(paid) / 100.0);
    logEvent(LogLevel::info,
             {{"amount", purchase.amount},
              {"newID", purchase.newID},
              {"paidAmount", purchase.paidAmount},
              {"paidFee", purchase.paidFee},
              {"timeSold", purchase.timeSold.value_or(PointInTime{})}},
             "purchase");
    // An unreadable time lies before any start, even one set in the first hours of year 1.
    return !purchase.timeSold || *purchase.timeSold < settings.steamStart;
}

// The purchases in one fixed order, so that two pages that list the same ones compare equal
// whatever order their members come in.
std::vector<Purchase> inOneOrder(std::vector<Purchase> purchases) {
    std::sort(purchases.begin(), purchases.end(), [](const Purchase& a, const Purchase& b) {
        return std::tie(a.newID, a.memberName, a.amount, a.paidAmount, a.paidFee, a.timeSold) <
               std::tie(b.newID, b.memberName, b.amount, b.paidAmount, b.paidFee, b.timeSold);
    });
    return purchases;
}

} // namespace

OrStop<PurchasePage> readPurchasePage(std::string_view body) {
    PurchaseReading answer;
    const bool complete = readJson(body, [&](JsonField root) { answer = purchaseReadingOf(root); });
    // Also what an error page or a sign-in page gives.
    if (!answer.success)
        return Stop{.message = "steam历史记录状态不正常"};
    // Cut short by a connection closed early: the purchases after the cut would be missing.
    if (!complete)
        return unreadableAnswer(errorEvent,
                                "steam返回的购买历史数据不完整或已损坏(可能是连接中断)，请稍后重试",
                                "that is not complete, well-formed JSON", body);
    if (!answer.holdsPurchases || !answer.hasTotal)
        return unreadableAnswer(errorEvent, "steam返回的购买历史数据缺少购买记录或总数，请稍后重试",
                                !answer.holdsPurchases ? "without a \"purchases\" object"
                                                       : "without \"total_count\"",
                                body);
    return std::move(answer.page);
}

bool PurchasePage::operator==(const PurchasePage& other) const {
    return std::tie(totalCount, events, purchases) ==
           std::tie(other.totalCount, other.events, other.purchases);
}

MaybeStop purchasePagingStop(const PurchasePage& page, std::int64_t offset,
                             const PurchasePage& pageBefore, std::string_view body) {
    const std::string at =
        formatText("at start %" PRId64 " of total_count %" PRId64, offset, page.totalCount);
    if (offset > 0 && page.totalCount < pageBefore.totalCount)
        return unreadableAnswer(errorEvent, "steam的购买历史在读取期间发生了变化，请重试",
                                formatText("whose total_count %" PRId64
                                           " is lower than the %" PRId64
                                           " of the page before, at start %" PRId64,
                                           page.totalCount, pageBefore.totalCount, offset),
                                body);
    if (page.purchases.empty() && page.events.empty() && offset < page.totalCount)
        return unreadableAnswer(errorEvent,
                                "steam返回的购买历史数据为空(还没有读到总数)，请稍后重试",
                                "without purchases " + at, body);
    const bool samePurchases =
        !page.purchases.empty() && inOneOrder(page.purchases) == inOneOrder(pageBefore.purchases);
    const bool sameEvents = !page.events.empty() && page.events == pageBefore.events;
    if (samePurchases || sameEvents)
        return unreadableAnswer(errorEvent, "steam返回的购买历史与上一页相同，请稍后重试",
                                std::string("repeating the ") +
                                    (samePurchases ? "purchases" : "events") +
                                    " of the page before " + at,
                                body);
    return std::nullopt;
}

bool recordPurchases(const PurchasePage& page, const Settings& settings, Tables& tables) {
    for (const Purchase& purchase : page.purchases)
        prefetchEntry(tables.purchasePrices, purchase.newID);
    std::size_t older = 0;
    for (const Purchase& purchase : page.purchases)
        older += recordPurchase(purchase, settings, tables) ? 1 : 0;
    if (page.purchases.empty())
        return page.events.empty();
    return older == page.purchases.size();
}

} // namespace skinledger

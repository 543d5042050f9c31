// The purchase history page reader: any bytes as a page of the market history. A page gives its
// events and purchases or a stop; each purchase has its member name, no two the same. Recorded, a
// page without purchases counts as all older only when it lists no event either, and the prices
// and the total stay within what the page lists, with no price under the empty id. No page both
// ends paging and contradicts its offset: one without purchases or events below the reported
// total, the page before once more, or a total lower than the page before's, is a stop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>
#include <string_view>

#include "common/time/parse_local_time.hpp"
#include "history/steam_history.hpp"

using namespace skinledger;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Asia/Shanghai", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const OrStop<PurchasePage> read = readPurchasePage(body);
    if (const Stop* stop = stopOf(read)) {
        if (stop->event && stop->event->message != "steamHistory error")
            std::abort();
        return 0;
    }
    const PurchasePage& page = std::get<PurchasePage>(read);
    static const Settings settings = [] {
        Settings start;
        start.steamStart = *parseLocalTime("2023-01-01 00:00:00");
        return start;
    }();
    for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{100}, page.totalCount}) {
        const MaybeStop stop = purchasePagingStop(page, offset, PurchasePage{}, body);
        const bool empty = page.purchases.empty() && page.events.empty();
        const bool lower = offset > 0 && page.totalCount < 0;
        if (stop.has_value() != (lower || (empty && offset < page.totalCount)))
            std::abort();
        if (stop && (!stop->event || stop->event->message != "steamHistory error"))
            std::abort();
    }
    if (!(page.purchases.empty() && page.events.empty()) &&
        !purchasePagingStop(page, 100, page, body))
        std::abort();
    if (page.totalCount < std::numeric_limits<std::int64_t>::max()) {
        const PurchasePage larger{.totalCount = page.totalCount + 1};
        if (!purchasePagingStop(page, 100, larger, body))
            std::abort();
    }
    std::set<std::string_view> names;
    for (const Purchase& purchase : page.purchases)
        names.insert(purchase.memberName);
    if (names.size() != page.purchases.size())
        std::abort();
    Tables tables;
    const bool allOlder = recordPurchases(page, settings, tables);
    if ((page.purchases.empty() && allOlder != page.events.empty()) ||
        tables.purchasePrices.size() > page.purchases.size() || tables.purchasePrices.contains(""))
        std::abort();
    if (page.purchases.empty() && tables.purchaseTotal != 0)
        std::abort();
    return 0;
}

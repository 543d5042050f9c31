// The purchase history page reader: any bytes as a page of the market history. A page gives its
// purchases or a stop; recorded, a page without purchases counts as all older, and the prices and
// the total stay within what the page lists, with no price under the empty id. No page both ends
// paging and contradicts its offset: one without purchases below the reported total, or the page
// before once more, is a stop.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
        const MaybeStop stop = purchasePagingStop(page, offset, {}, body);
        if (stop.has_value() != (page.purchases.empty() && offset < page.totalCount))
            std::abort();
        if (stop && (!stop->event || stop->event->message != "steamHistory error"))
            std::abort();
    }
    if (!page.purchases.empty() && !purchasePagingStop(page, 100, page.purchases, body))
        std::abort();
    Tables tables;
    const bool allOlder = recordPurchases(page, settings, tables);
    if ((page.purchases.empty() && !allOlder) ||
        tables.purchasePrices.size() > page.purchases.size() || tables.purchasePrices.contains(""))
        std::abort();
    if (page.purchases.empty() && tables.purchaseTotal != 0)
        std::abort();
    return 0;
}

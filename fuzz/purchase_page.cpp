// The purchase history page reader: any bytes as a page of the market history. A page gives its
// purchases or a stop; recorded, a page without purchases counts as all older, and the prices and
// the total stay within what the page lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/parse_local_time.hpp"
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
    Tables tables;
    const bool allOlder = recordPurchases(page, settings, tables);
    if ((page.purchases.empty() && !allOlder) ||
        tables.purchasePrices.size() > page.purchases.size())
        std::abort();
    if (page.purchases.empty() && tables.purchaseTotal != 0)
        std::abort();
    return 0;
}

// The trade history page reader: any bytes as an answer of the trade history method. An answer
// gives its page or the stop with the stage's error event; a page recorded leaves a class key with
// its colon for every asset given, and no more entries than it lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "history/trade_history.hpp"

using namespace skinledger;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const OrStop<TradePage> read = readTradePage(body);
    if (const Stop* stop = stopOf(read)) {
        if (!stop->event || stop->event->message != "GetTradeHistory error")
            std::abort();
        return 0;
    }
    const TradePage& page = std::get<TradePage>(read);
    Tables tables;
    recordTradePage(page, tables);
    if (tables.tradedAssets.size() > page.givenAssets.size() ||
        tables.assetClasses.size() > 2 * page.givenAssets.size() ||
        tables.classNames.size() > page.classNames.size())
        std::abort();
    for (const GivenAsset& asset : page.givenAssets)
        if (valueOrDefault(tables.assetClasses, asset.earlierID).find(':') == std::string::npos)
            std::abort();
    return 0;
}

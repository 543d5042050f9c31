// The trade history page reader: any bytes as an answer of the trade history method. An answer
// gives its page or the stop with the stage's error event; a page recorded leaves a class key with
// its colon for every asset given with an id, no entry under the empty id, and no more entries
// than it lists. No page both goes on or ends paging and contradicts itself or the request: one
// without a trade that does not say the history ended, or one whose last trade lies later than
// the cursor sent, ends nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "history/trade_history.hpp"

using namespace skinledger;

namespace {

void checkStep(const TradePage& page, const TradeCursor& sent) {
    const TradeStep step = tradeStep(page, sent);
    const bool saysItEnded = page.moreGiven && !page.more;
    const bool contradiction = page.lastTrade ? page.lastTrade->time > sent.time : !saysItEnded;
    const bool taken = step == TradeStep::readOn || step == TradeStep::historyEnds;
    if (taken == contradiction)
        std::abort();
    // Paging goes on only from a cursor that moved, never forward in time.
    if (step == TradeStep::readOn &&
        (!page.more || *page.lastTrade == sent || page.lastTrade->time > sent.time))
        std::abort();
}

} // namespace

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
    if (tables.tradedAssets.contains("") || tables.assetClasses.contains(""))
        std::abort();
    for (const GivenAsset& asset : page.givenAssets)
        if (!asset.earlierID.empty() &&
            valueOrDefault(tables.assetClasses, asset.earlierID).find(':') == std::string::npos)
            std::abort();
    checkStep(page, TradeCursor{1677000000, "5820347862359877520"});
    if (page.lastTrade) {
        checkStep(page, *page.lastTrade);
        if (page.lastTrade->time > std::numeric_limits<std::int64_t>::min())
            checkStep(page, TradeCursor{page.lastTrade->time - 1, page.lastTrade->tradeID});
    }
    return 0;
}

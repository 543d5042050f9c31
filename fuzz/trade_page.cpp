// The trade history page reader: any bytes as an answer of the trade history method. An answer
// gives its page or the stop with the stage's error event; a page recorded leaves a class key with
// its colon for every asset given with an id, no entry under the empty id, and no more entries
// than it lists; its trades hold its given assets one after another, each exactly once. No page
// both goes on or ends paging and contradicts itself or the request: one without a trade that does
// not say the history ended, one whose last trade lies later than the cursor sent (as points in
// time), or one whose last trade is the cursor sent while more follow, ends nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "common/time/parse_local_time.hpp"
#include "history/trade_history.hpp"

using namespace skinledger;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Asia/Shanghai", 1);
    return 0;
}

namespace {

bool later(std::int64_t time, std::int64_t than) {
    const std::optional<PointInTime> point = parseLocalTimeDigits(time);
    const std::optional<PointInTime> other = parseLocalTimeDigits(than);
    return point && other && *point > *other;
}

void checkStep(const TradePage& page, const TradeCursor& sent) {
    const TradeStep step = tradeStep(page, sent);
    const std::optional<TradeCursor> last = lastTradeOf(page);
    const bool saysItEnded = page.moreGiven && !page.more;
    const bool contradiction =
        last ? later(last->time, sent.time) || (page.more && *last == sent) : !saysItEnded;
    const bool taken = step == TradeStep::readOn || step == TradeStep::historyEnds;
    if (taken == contradiction)
        std::abort();
    // Paging goes on only from a cursor that moved, never forward in time.
    if (step == TradeStep::readOn && (!page.more || *last == sent || later(last->time, sent.time)))
        std::abort();
}

// The trades take the given assets in order, each once.
void checkTrades(const TradePage& page) {
    std::size_t next = 0;
    for (const Trade& trade : page.trades) {
        if (trade.firstAsset != next)
            std::abort();
        next += givenIn(page, trade).size();
    }
    if (next != page.givenAssets.size())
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
    checkTrades(page);
    checkStep(page, TradeCursor{.time = 1677000000, .tradeID = "5820347862359877520"});
    if (const std::optional<TradeCursor> last = lastTradeOf(page)) {
        checkStep(page, *last);
        if (last->time > std::numeric_limits<std::int64_t>::min())
            checkStep(page, TradeCursor{.time = last->time - 1, .tradeID = last->tradeID});
    }
    return 0;
}

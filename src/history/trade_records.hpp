// Trade history pages as the history store keeps them, and pages made again from stored trades.
#pragma once

#include <cstdint>
#include <vector>

#include "history/trade_page.hpp"
#include "store/records.hpp"

namespace skinledger {

// The trades of a page, each with its given assets and the market names that the page gives for
// their classes; a name that no trade's asset of the page has rides with the page's first trade.
std::vector<TradeRecord> tradeRecords(const TradePage& page);
// The page the site would serve for the stored trades: their given assets in trade order, the
// names each brought along after them, `more` when the history goes on after them, and the total
// the site gave last.
TradePage tradePageOf(const std::vector<TradeRecord>& trades, bool more, std::int64_t totalTrades);

} // namespace skinledger

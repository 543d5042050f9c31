// History pages of realistic size and shape for the benchmarks. Item n of each history is linked
// to item n of the others: the n-th sale was given away in the n-th trade and bought in the n-th
// purchase, so a whole run over these pages exercises every table look-up.
#pragma once

#include <cstdint>
#include <string>

namespace skinledger {

// A BUFF sell history page of the given rows from item firstItem on, all inside a February 2023
// window, in the site's surrounding markup; with endsPaging, one more row older than the window.
std::string sampleBuffPage(int firstItem, int rows, bool endsPaging = false);
// A trade history page of the given trades (two descriptions each) from trade firstTrade on.
std::string sampleTradePage(int firstTrade, int trades, bool more);
// The cursor that the page ending with the given trade hands to the next request.
std::int64_t sampleTradeTime(int trade);
std::string sampleTradeID(int trade);
// A purchase history page of the given purchases from purchase firstPurchase on, each with its
// market event.
std::string samplePurchasePage(int firstPurchase, int purchases, int totalCount);

} // namespace skinledger

// One answer of the Steam trade history method as its page: the trades with the assets the user
// gave away, and the market names of the classes; and what the page means for paging.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "common/tables/text_arena.hpp"

namespace skinledger {

// The event a trade history answer that cannot be taken is logged under.
inline constexpr const char* tradeHistoryErrorEvent = "GetTradeHistory error";

// Where the next request starts: the last trade of the page before.
struct TradeCursor {
    std::int64_t time = 0; // seconds since the Unix epoch
    std::string tradeID;
    bool operator==(const TradeCursor&) const = default;
};

// An asset the user gave away in a trade; its texts are kept by the page.
struct GivenAsset {
    std::string_view newID;     // after the trade
    std::string_view earlierID; // before it
    std::string_view classKey;  // "classid:instanceid"
    bool operator==(const GivenAsset&) const = default;
};

// The English market name of a class, from a description; its texts are kept by the page.
struct ClassName {
    std::string_view classKey;
    std::string_view marketName;
    bool operator==(const ClassName&) const = default;
};

// A trade of the page as Steam gives it: its id (the text form of "tradeid"), its "time_init",
// and where its given assets stand in the page's list of them.
struct Trade {
    std::string_view tradeID; // kept by the page
    std::int64_t timeInit = 0;
    std::uint32_t firstAsset = 0;
    std::uint32_t assetCount = 0;
    bool operator==(const Trade&) const = default;
};

struct TradePage {
    std::int64_t totalTrades = 0;
    bool more = false;
    bool moreGiven = false;              // "more" present: the answer says whether more follow
    std::vector<Trade> trades;           // in page order
    std::vector<GivenAsset> givenAssets; // in page order, each trade's one after another
    std::vector<ClassName> classNames;   // in page order
    // The texts of the assets and names, shared with any copy of the page: a page holds hundreds
    // of them, and a string each would cost a heap block each.
    std::shared_ptr<TextArena> texts;
    // Compares what the pages say, not where their texts are kept.
    bool operator==(const TradePage& other) const;
};

// The assets the user gave in one trade of the page.
std::span<const GivenAsset> givenIn(const TradePage& page, const Trade& trade);
// The page's last trade as the cursor of the next request; none when the page lists no trade.
std::optional<TradeCursor> lastTradeOf(const TradePage& page);

// One answer of the trade history method. An answer that is not whole JSON, or holds no
// "response" object, is a stop: taken for an empty page it would end the history early.
OrStop<TradePage> readTradePage(std::string_view body);
// The page's given assets and class names, written to the tables in page order.
void recordTradePage(const TradePage& page, Tables& tables);
// What an answer to the request made at a cursor means for paging.
enum class TradeStep {
    readOn,      // the next request starts at the page's last trade
    historyEnds, // no more trades
    // No trade, and no word that the history ended: Steam answers so now and then under load or
    // with a key it will not serve. Asked for again; taken for an end, it would leave sales
    // unlinked.
    emptyAnswer,
    // The last trade lies later than the cursor sent: a history that went back in time would
    // never end, each request spending the user's key quota.
    cursorAhead,
    // More follow, yet the last trade is the cursor sent (the page before served again): the same
    // request would be answered the same way for ever; taken for the end, it would leave the older
    // trades unread.
    cursorStuck,
};
TradeStep tradeStep(const TradePage& page, const TradeCursor& sent);

} // namespace skinledger

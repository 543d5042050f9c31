// Trades to records and back. A trade keeps the names of its own classes, so that a page cut anew
// from the stored trades names every class its trades gave, as the site's page of them would.
#include "history/trade_records.hpp"

#include <algorithm>

#include "history/page_texts.hpp"

namespace skinledger {

namespace {

bool givesClass(const TradeRecord& trade, std::string_view classKey) {
    return std::any_of(trade.given.begin(), trade.given.end(),
                       [&](const GivenAssetRecord& asset) { return asset.classKey == classKey; });
}

} // namespace

std::vector<TradeRecord> tradeRecords(const TradePage& page) {
    std::vector<TradeRecord> trades;
    for (const Trade& trade : page.trades) {
        TradeRecord record{.tradeID = std::string(trade.tradeID), .timeInit = trade.timeInit};
        for (const GivenAsset& asset : givenIn(page, trade))
            record.given.push_back({std::string(asset.newID), std::string(asset.earlierID),
                                    std::string(asset.classKey)});
        trades.push_back(std::move(record));
    }
    for (const ClassName& name : page.classNames) {
        bool named = false;
        for (TradeRecord& trade : trades)
            if (givesClass(trade, name.classKey)) {
                trade.names.push_back({std::string(name.classKey), std::string(name.marketName)});
                named = true;
            }
        if (!named && !trades.empty())
            trades.front().names.push_back(
                {std::string(name.classKey), std::string(name.marketName)});
    }
    return trades;
}

TradePage tradePageOf(const std::vector<TradeRecord>& trades, bool more, std::int64_t totalTrades) {
    TradePage page{.totalTrades = totalTrades,
                   .more = more,
                   .moreGiven = true,
                   .texts = std::make_shared<TextArena>()};
    TextArena& texts = *page.texts;
    for (const TradeRecord& record : trades) {
        page.trades.push_back({.tradeID = keepText(texts, {record.tradeID}),
                               .timeInit = record.timeInit,
                               .firstAsset = static_cast<std::uint32_t>(page.givenAssets.size()),
                               .assetCount = static_cast<std::uint32_t>(record.given.size())});
        for (const GivenAssetRecord& asset : record.given)
            page.givenAssets.push_back({keepText(texts, {asset.newID}),
                                        keepText(texts, {asset.earlierID}),
                                        keepText(texts, {asset.classKey})});
        for (const ClassNameRecord& name : record.names)
            page.classNames.push_back(
                {keepText(texts, {name.classKey}), keepText(texts, {name.marketName})});
    }
    return page;
}

} // namespace skinledger

// One answer of the Steam trade history method read into its page: the trades with the assets the
// user gave, and the market names of their classes.
#include "history/trade_page.hpp"

#include <tuple>

#include "common/json/json_walk.hpp"
#include "common/time/parse_local_time.hpp"
#include "history/page_texts.hpp"
#include "history/steam_stops.hpp"

namespace skinledger {

namespace {

// What an answer holds, as far as it could be read.
struct TradeReading {
    JsonKind root = JsonKind::missing;
    bool hasResponse = false; // a "response" object
    TradePage page;
};

// The class key "classid:instanceid" of an asset or a description, as its members give it.
struct ClassParts {
    std::string_view classID;
    std::string_view instanceID;
    std::size_t keySize() const { return classID.size() + 1 + instanceID.size(); }
};

GivenAsset givenAsset(JsonField asset, TradePage& page) {
    std::string_view newID, earlierID;
    ClassParts parts;
    readMembers(asset, {{"new_assetid", [&](JsonField v) { newID = stringView(v); }},
                        {"assetid", [&](JsonField v) { earlierID = stringView(v); }},
                        {"classid", [&](JsonField v) { parts.classID = stringView(v); }},
                        {"instanceid", [&](JsonField v) { parts.instanceID = stringView(v); }}});
    const std::string_view texts =
        keepText(*page.texts, {newID, earlierID, parts.classID, ":", parts.instanceID});
    return {texts.substr(0, newID.size()), texts.substr(newID.size(), earlierID.size()),
            texts.substr(newID.size() + earlierID.size())};
}

void readTrade(JsonField tradeValue, TradePage& page) {
    Trade trade{.firstAsset = static_cast<std::uint32_t>(page.givenAssets.size())};
    readMembers(tradeValue,
                {{"tradeid", [&](JsonField v) { trade.tradeID = keepTextForm(*page.texts, v); }},
                 {"time_init", [&](JsonField v) { trade.timeInit = asInteger(v); }},
                 {"assets_given", [&](JsonField assets) {
                      walkArray(assets, [&](JsonField asset) {
                          page.givenAssets.push_back(givenAsset(asset, page));
                      });
                  }}});
    trade.assetCount = static_cast<std::uint32_t>(page.givenAssets.size() - trade.firstAsset);
    page.trades.push_back(trade);
}

ClassName className(JsonField description, TradePage& page) {
    std::string_view marketName;
    ClassParts parts;
    readMembers(description,
                {{"classid", [&](JsonField v) { parts.classID = stringView(v); }},
                 {"instanceid", [&](JsonField v) { parts.instanceID = stringView(v); }},
                 {"market_hash_name", [&](JsonField v) { marketName = stringView(v); }}});
    const std::string_view texts =
        keepText(*page.texts, {parts.classID, ":", parts.instanceID, marketName});
    return {texts.substr(0, parts.keySize()), texts.substr(parts.keySize())};
}

TradePage tradePageOf(JsonField response) {
    TradePage page{.texts = std::make_shared<TextArena>()};
    readMembers(response, {{"total_trades", [&](JsonField v) { page.totalTrades = asInteger(v); }},
                           {"more",
                            [&](JsonField v) {
                                page.moreGiven = isGiven(v);
                                page.more = asTruth(v);
                            }},
                           {"trades",
                            [&](JsonField trades) {
                                walkArray(trades, [&](JsonField trade) { readTrade(trade, page); });
                            }},
                           {"descriptions", [&](JsonField descriptions) {
                                walkArray(descriptions, [&](JsonField description) {
                                    page.classNames.push_back(className(description, page));
                                });
                            }}});
    return page;
}

TradeReading tradeReadingOf(JsonField root) {
    TradeReading answer{.root = kindOf(root)};
    readMembers(root, {{"response", [&](JsonField response) {
                            answer.hasResponse = kindOf(response) == JsonKind::object;
                            answer.page = tradePageOf(response);
                        }}});
    return answer;
}

// Whether one time stamp lies later than another as points in time: a stamp is read by its digit
// count like every other, so 13 digits are milliseconds, not a later second. One that cannot be
// read lies later than nothing.
bool laterThan(std::int64_t time, std::int64_t than) {
    const std::optional<PointInTime> point = parseLocalTimeDigits(time);
    const std::optional<PointInTime> other = parseLocalTimeDigits(than);
    return point && other && *point > *other;
}

} // namespace

OrStop<TradePage> readTradePage(std::string_view body) {
    TradeReading answer;
    const bool complete = readJson(body, [&](JsonField root) { answer = tradeReadingOf(root); });
    // Begun as JSON but not whole: cut short by a connection closed early, its trades up to the
    // cut would pass for the whole page.
    const bool begunAsJson = answer.root == JsonKind::object || answer.root == JsonKind::array;
    if (!complete && begunAsJson)
        return unreadableAnswer(tradeHistoryErrorEvent,
                                "steam返回的交易历史数据不完整或已损坏(可能是连接中断)，请稍后重试",
                                "that is not complete, well-formed JSON", body);
    // An error page, a sign-in page, a refusal of the key.
    if (!complete || !answer.hasResponse)
        return unreadableAnswer(tradeHistoryErrorEvent,
                                "steam返回的不是交易历史数据(可能是错误页面或登录页面)，请稍后重试",
                                "without a \"response\" object", body);
    return std::move(answer.page);
}

bool TradePage::operator==(const TradePage& other) const {
    return std::tie(totalTrades, more, moreGiven, trades, givenAssets, classNames) ==
           std::tie(other.totalTrades, other.more, other.moreGiven, other.trades, other.givenAssets,
                    other.classNames);
}

std::span<const GivenAsset> givenIn(const TradePage& page, const Trade& trade) {
    return std::span(page.givenAssets).subspan(trade.firstAsset, trade.assetCount);
}

std::optional<TradeCursor> lastTradeOf(const TradePage& page) {
    if (page.trades.empty())
        return std::nullopt;
    const Trade& last = page.trades.back();
    return TradeCursor{.time = last.timeInit, .tradeID = std::string(last.tradeID)};
}

void recordTradePage(const TradePage& page, Tables& tables) {
    for (const GivenAsset& asset : page.givenAssets) {
        prefetchEntry(tables.tradedAssets, asset.newID);
        prefetchEntry(tables.assetClasses, asset.newID);
        prefetchEntry(tables.assetClasses, asset.earlierID);
    }
    for (const ClassName& name : page.classNames)
        prefetchEntry(tables.classNames, name.classKey);
    for (const GivenAsset& asset : page.givenAssets) {
        setEntry(tables.tradedAssets, asset.newID, asset.earlierID);
        setEntry(tables.assetClasses, asset.newID, asset.classKey);
        setEntry(tables.assetClasses, asset.earlierID, asset.classKey);
    }
    for (const ClassName& name : page.classNames)
        tables.classNames[name.classKey] = name.marketName;
}

TradeStep tradeStep(const TradePage& page, const TradeCursor& sent) {
    const std::optional<TradeCursor> last = lastTradeOf(page);
    if (!last)
        return page.moreGiven && !page.more ? TradeStep::historyEnds : TradeStep::emptyAnswer;
    if (laterThan(last->time, sent.time))
        return TradeStep::cursorAhead;
    if (!page.more)
        return TradeStep::historyEnds;
    return *last == sent ? TradeStep::cursorStuck : TradeStep::readOn;
}

} // namespace skinledger

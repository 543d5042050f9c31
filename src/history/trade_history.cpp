// The Steam trade history, 50 trades a request, back from now until steamStart is passed: the
// assets the user gave away link a BUFF sale to the Steam purchase of the same item.
#include "history/trade_history.hpp"

#include <thread>
#include <tuple>

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/json/json_walk.hpp"
#include "common/masked_key.hpp"
#include "common/text/format_text.hpp"
#include "common/time/parse_local_time.hpp"
#include "history/page_texts.hpp"
#include "history/paging.hpp"
#include "history/steam_stops.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

constexpr const char* errorEvent = "GetTradeHistory error";
// A failed exchange is sent again this many times, and so is an empty answer.
constexpr int retries = 3;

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

// The cursor's point in time, or nothing when it lies before steamStart. Steam's time stamps go
// through the same lenient reader as every other time; a stamp it cannot read (0, a missing one)
// lies before any start.
std::optional<PointInTime> pointNotBeforeStart(std::int64_t cursorTime,
                                               const PointInTime& steamStart) {
    std::optional<PointInTime> point = parseLocalTimeDigits(cursorTime);
    if (!point || *point < steamStart)
        return std::nullopt;
    return point;
}

// Whether one time stamp lies later than another as points in time: a stamp is read by its digit
// count like every other, so 13 digits are milliseconds, not a later second. One that cannot be
// read lies later than nothing.
bool laterThan(std::int64_t time, std::int64_t than) {
    const std::optional<PointInTime> point = parseLocalTimeDigits(time);
    const std::optional<PointInTime> other = parseLocalTimeDigits(than);
    return point && other && *point > *other;
}

// A page that paging can take, and what it means for paging.
struct TradeAnswer {
    TradePage page;
    TradeStep step = TradeStep::historyEnds;
};

Stop emptyAnswerStop(std::string_view body) {
    return unreadableAnswer(errorEvent,
                            "steam返回了空的交易历史，请稍后重试，并检查Steam Web API Key是否有效",
                            "listing no trade and not saying the history ended", body);
}

std::string describe(const TradeCursor& cursor) {
    return "(time " + std::to_string(cursor.time) + ", id " + cursor.tradeID + ")";
}

Stop cursorAheadStop(const TradeCursor& next, const TradeCursor& sent, std::string_view body) {
    return unreadableAnswer(
        errorEvent, "steam返回的交易历史翻页异常(下一页的交易时间晚于上一页)，请稍后重试",
        "whose last trade " + describe(next) + " is later than the cursor sent " + describe(sent),
        body);
}

Stop cursorStuckStop(const TradeCursor& sent, std::string_view body) {
    return unreadableAnswer(
        errorEvent, "steam返回的交易历史翻页异常(返回的还是上一页)，请稍后重试",
        "whose last trade is the cursor sent " + describe(sent) + " while more follow", body);
}

// The page at the cursor. An empty answer is asked for again as a failed exchange is; an answer
// that cannot be taken is the stop it makes.
OrStop<TradeAnswer> askTradePage(HttpClient& client, const std::string& url, std::string_view key,
                                 const TradeCursor& sent) {
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(client.settings.retryPause);
        const OrError<Response> answer = getHistoryPage(client, url, "steam", retries);
        if (const Error* failed = errorOf(answer))
            return failedSteamRequest(errorEvent, maskKeyIn(describe(*failed), key));
        const Response& response = std::get<Response>(answer);
        OrStop<TradePage> read = readTradePage(response.body);
        if (const Stop* stop = stopOf(read))
            return *stop;
        TradePage& page = std::get<TradePage>(read);
        const TradeStep step = tradeStep(page, sent);
        if (step == TradeStep::cursorAhead)
            return cursorAheadStop(*lastTradeOf(page), sent, response.body);
        if (step == TradeStep::cursorStuck)
            return cursorStuckStop(sent, response.body);
        if (step != TradeStep::emptyAnswer)
            return TradeAnswer{std::move(page), step};
        if (attempt == retries)
            return emptyAnswerStop(response.body);
    }
}

} // namespace

std::string tradeHistoryUrl(const Endpoints& endpoints, const TradeCursor& cursor,
                            std::string_view key) {
    std::string url = endpoints.steamApiOrigin;
    url += "/IEconService/GetTradeHistory/v1/?max_trades=50&start_after_time=";
    url += std::to_string(cursor.time);
    url += "&start_after_tradeid=";
    url += cursor.tradeID;
    url += "&get_descriptions=1&include_total=1&language=english&key=";
    url += key;
    return url;
}

OrStop<TradePage> readTradePage(std::string_view body) {
    TradeReading answer;
    const bool complete = readJson(body, [&](JsonField root) { answer = tradeReadingOf(root); });
    // Begun as JSON but not whole: cut short by a connection closed early, its trades up to the
    // cut would pass for the whole page.
    const bool begunAsJson = answer.root == JsonKind::object || answer.root == JsonKind::array;
    if (!complete && begunAsJson)
        return unreadableAnswer(errorEvent,
                                "steam返回的交易历史数据不完整或已损坏(可能是连接中断)，请稍后重试",
                                "that is not complete, well-formed JSON", body);
    // An error page, a sign-in page, a refusal of the key.
    if (!complete || !answer.hasResponse)
        return unreadableAnswer(errorEvent,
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

MaybeStop tradeHistory(HttpClient& steamClient, const Settings& settings,
                       const Endpoints& endpoints, const std::string& apiKey, Tables& tables) {
    TradeCursor cursor{.time = platform::now().seconds, .tradeID = "0"};
    for (int pageNumber = 1;; ++pageNumber) {
        const std::optional<PointInTime> cursorPoint =
            pointNotBeforeStart(cursor.time, settings.steamStart);
        if (!cursorPoint)
            return std::nullopt;
        if (pageNumber > 1)
            pauseBetweenPages(settings.interval);
        printLine(formatText("开始获取steam 第%d页交易历史数据 交易时间是在%s之前", pageNumber,
                             formatDateTime(*cursorPoint, ':').c_str()));
        OrStop<TradeAnswer> answer =
            askTradePage(steamClient, tradeHistoryUrl(endpoints, cursor, apiKey), apiKey, cursor);
        if (const Stop* stop = stopOf(answer))
            return *stop;
        const auto& [page, step] = std::get<TradeAnswer>(answer);
        recordTradePage(page, tables);
        logEvent(LogLevel::info,
                 {{"pageNum", std::int64_t{pageNumber}},
                  {"totalTrades", page.totalTrades},
                  {"more", page.more}},
                 "steam api");
        if (step == TradeStep::historyEnds)
            return std::nullopt;
        cursor = *lastTradeOf(page);
    }
}

} // namespace skinledger

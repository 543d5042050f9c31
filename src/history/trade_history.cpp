// The Steam trade history, 50 trades a request, back from now until steamStart is passed: the
// assets the user gave away link a BUFF sale to the Steam purchase of the same item.
#include "history/trade_history.hpp"

#include <thread>

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/masked_key.hpp"
#include "common/text/format_text.hpp"
#include "common/time/parse_local_time.hpp"
#include "history/paging.hpp"
#include "history/steam_stops.hpp"
#include "history/stored_pages.hpp"
#include "history/trade_records.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

constexpr const char* errorEvent = tradeHistoryErrorEvent;
// The trades asked for in every request ("max_trades").
constexpr std::size_t tradesPerPage = 50;
// A failed exchange is sent again this many times, and so is an empty answer.
constexpr int retries = 3;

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

// The trades of one page, from the store or the site, and what they mean for paging.
struct TradesRead {
    TradePage page;
    TradeStep step = TradeStep::historyEnds;
    bool fromSite = false;
    bool outOfStep = false; // a page from the store that would not step on as the site's do
};

// What one request of the reading asks for.
struct TradeRequest {
    const Endpoints& endpoints;
    const std::string& key;
    int page = 0;
    TradeCursor cursor;
    PointInTime cursorPoint;
};

// The page at the cursor: from the store when it holds it, else asked of the site after the
// pause when a page was asked for before.
OrStop<TradesRead> nextPage(HttpClient& client, const Settings& settings,
                            const TradeRequest& request, StoredPages<TradeRecord>& stored,
                            int& requests) {
    if (std::optional<std::vector<TradeRecord>> trades = pageFromStore(stored, request.page)) {
        TradesRead read{.page = tradePageOf(*trades, continuesAfter(stored.chain, request.page),
                                            stored.chain.current.total.value_or(0))};
        read.step = tradeStep(read.page, request.cursor);
        read.outOfStep = read.step != TradeStep::readOn && read.step != TradeStep::historyEnds;
        return read;
    }
    if (requests++ > 0)
        pauseBetweenPages(settings.interval);
    printLine(formatText("开始获取steam 第%d页交易历史数据 交易时间是在%s之前", request.page,
                         formatDateTime(request.cursorPoint, ':').c_str()));
    OrStop<TradeAnswer> answer =
        askTradePage(client, tradeHistoryUrl(request.endpoints, request.cursor, request.key),
                     request.key, request.cursor);
    if (const Stop* stop = stopOf(answer))
        return *stop;
    TradeAnswer& asked = std::get<TradeAnswer>(answer);
    return TradesRead{.page = std::move(asked.page), .step = asked.step, .fromSite = true};
}

Reading ended(StoredPages<TradeRecord>& stored, bool atHistoryEnd) {
    return pagesEnded(stored, atHistoryEnd) ? Reading::again : Reading::done;
}

// Keeps a page read from the site; true when the history is to be read again.
bool kept(StoredPages<TradeRecord>& stored, int pageNumber, const TradesRead& read) {
    return read.fromSite && keepPage(stored, pageNumber, tradeRecords(read.page),
                                     {.reachesEnd = read.step == TradeStep::historyEnds,
                                      .total = read.page.totalTrades});
}

OrStop<Reading> readPages(HttpClient& client, const Settings& settings, const Endpoints& endpoints,
                          const std::string& apiKey, Tables& tables,
                          StoredPages<TradeRecord>& stored, int& requests) {
    TradeCursor cursor{.time = platform::now().seconds, .tradeID = "0"};
    for (int pageNumber = 1;; ++pageNumber) {
        const std::optional<PointInTime> cursorPoint =
            pointNotBeforeStart(cursor.time, settings.steamStart);
        if (!cursorPoint)
            return ended(stored, false);
        OrStop<TradesRead> answer =
            nextPage(client, settings, {endpoints, apiKey, pageNumber, cursor, *cursorPoint},
                     stored, requests);
        if (const Stop* stop = stopOf(answer))
            return *stop;
        const TradesRead& read = std::get<TradesRead>(answer);
        if (read.outOfStep) {
            (void)stored::settle(stored, {.mismatch = "本地记录中的交易顺序与网站的不同"});
            return Reading::again;
        }
        recordTradePage(read.page, tables);
        logEvent(LogLevel::info,
                 {{"pageNum", std::int64_t{pageNumber}},
                  {"totalTrades", read.page.totalTrades},
                  {"more", read.page.more}},
                 "steam api");
        if (kept(stored, pageNumber, read))
            return Reading::again;
        if (read.step == TradeStep::historyEnds)
            return ended(stored, true);
        cursor = *lastTradeOf(read.page);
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

MaybeStop tradeHistory(HttpClient& steamClient, const Settings& settings,
                       const Endpoints& endpoints, const std::string& apiKey, Tables& tables,
                       HistoryStore* store) {
    StoredPages<TradeRecord> stored =
        storedPages<TradeRecord>(store, "steam交易记录", HistoryKind::trades, tradesPerPage, false);
    int requests = 0;
    return readThrough(
        [&] {
            return readPages(steamClient, settings, endpoints, apiKey, tables, stored, requests);
        },
        [&] {
            tables.tradedAssets.clear();
            tables.assetClasses.clear();
            tables.classNames.clear();
        });
}

} // namespace skinledger
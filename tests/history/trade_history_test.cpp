// Steam trade history pages: the three table writes per given asset, class names from the
// descriptions, trade ids beyond 2^53 digit for digit, the cursor for the next request, the
// answers that stop the run, and when paging ends against the loopback fake.
#include "history/trade_history.hpp"

#include <gtest/gtest.h>

#include "common/time/parse_local_time.hpp"
#include "support/captured_stdout.hpp"
#include "support/child_process.hpp"
#include "support/fake_sites.hpp"
#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

// The run values of a user whose key the account check has read.
const std::string apiKey = "KEY0123456789";

std::string fixture(const char* name) {
    return readTextFile(std::string(SKINLEDGER_TESTS_DIR "/fixtures/history/") + name);
}

struct Entry {
    TextTable Tables::*table;
    const char* key;
    const char* value;
};

TEST(ReadTradePage, RecordsGivenAssetsAndDescriptions) {
    const OrStop<TradePage> read = readTradePage(fixture("trade_page.json"));
    ASSERT_FALSE(stopOf(read));
    const TradePage& page = std::get<TradePage>(read);
    Tables tables;
    recordTradePage(page, tables);

    EXPECT_EQ(page.totalTrades, 120);
    EXPECT_TRUE(page.more);
    const std::optional<TradeCursor> lastTrade = lastTradeOf(page);
    ASSERT_TRUE(lastTrade.has_value());
    EXPECT_EQ(lastTrade->time, 1676900000) << "the last trade of the page is the cursor";
    EXPECT_EQ(lastTrade->tradeID, "5820347862359877520") << "a number beyond 2^53, unrounded";

    const Entry entries[] = {
        {&Tables::tradedAssets, "29100000001", "29000000001"},
        {&Tables::assetClasses, "29100000001", "310776560:302028390"},
        {&Tables::assetClasses, "29000000001", "310776560:302028390"},
        {&Tables::tradedAssets, "29100000002", "29000000002"},
        {&Tables::assetClasses, "29000000002", "4141779340:188530139"},
        // Traded on again in a later trade of the page: the later writes replace the earlier.
        {&Tables::tradedAssets, "29200000002", "29100000002"},
        {&Tables::assetClasses, "29200000002", "4141779340:0"},
        {&Tables::assetClasses, "29100000002", "4141779340:0"},
        {&Tables::classNames, "310776560:302028390", "AK-47 | Redline (Field-Tested)"},
        {&Tables::classNames, "4141779340:188530139", "M4A1-S | Decimator (Minimal Wear)"},
        {&Tables::classNames, "4141779340:0", "M4A1-S | Decimator (Minimal Wear) as traded on"},
        {&Tables::classNames, "999:0", "Operation Breakout Weapon Case"},
        {&Tables::classNames, ":", "a description without ids"},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(valueOrDefault(tables.*e.table, e.key), e.value) << e.key;
    // Nothing else: the assets the user received add no entry, nor does the asset without ids.
    EXPECT_EQ(tables.tradedAssets.size(), 3u);
    EXPECT_EQ(tables.assetClasses.size(), 5u);
    EXPECT_EQ(tables.classNames.size(), 5u);
    EXPECT_TRUE(tables.buffItems.empty());
    EXPECT_TRUE(tables.purchasePrices.empty());
}

// Each trade with its id, its time and the assets it gave, whatever order its members come in.
TEST(ReadTradePage, KeepsEachTradeWithTheAssetsItGave) {
    struct Given {
        const char* newID;
        const char* earlierID;
        const char* classKey;
    };
    struct Kept {
        const char* tradeID;
        std::int64_t timeInit;
        std::vector<Given> given;
    };
    struct Case {
        std::string body;
        std::vector<Kept> trades;
    };
    const Case cases[] = {
        {fixture("trade_page.json"),
         {{"3785462915330192001",
           1677000000,
           {{"29100000001", "29000000001", "310776560:302028390"},
            {"29100000002", "29000000002", "4141779340:188530139"}}},
          {"5820347862359877520",
           1676900000,
           {{"29200000002", "29100000002", "4141779340:0"}, {"", "", ":"}}}}},
        // The assets before the id, a trade that gave nothing, an id written as a number.
        {R"({"response":{"trades":[)"
         R"({"assets_given":[{"assetid":"1","new_assetid":"2","classid":"3"}],"tradeid":"7",)"
         R"("time_init":1600000000},{"tradeid":8,"assets_received":[{"assetid":"9"}]},)"
         R"({"time_init":20230220,"assets_given":{"assetid":"4","instanceid":"5"}}]}})",
         {{"7", 1600000000, {{"2", "1", "3:"}}}, {"8", 0, {}}, {"", 20230220, {{"", "4", ":5"}}}}},
    };
    for (const Case& c : cases) {
        const OrStop<TradePage> read = readTradePage(c.body);
        ASSERT_FALSE(stopOf(read)) << c.body;
        const TradePage& page = std::get<TradePage>(read);
        ASSERT_EQ(page.trades.size(), c.trades.size()) << c.body;
        for (std::size_t t = 0; t < c.trades.size(); ++t) {
            const Trade& trade = page.trades[t];
            EXPECT_EQ(trade.tradeID, c.trades[t].tradeID) << t;
            EXPECT_EQ(trade.timeInit, c.trades[t].timeInit) << t;
            std::vector<GivenAsset> expected;
            for (const Given& given : c.trades[t].given)
                expected.push_back({given.newID, given.earlierID, given.classKey});
            const std::span<const GivenAsset> got = givenIn(page, trade);
            EXPECT_EQ(std::vector<GivenAsset>(got.begin(), got.end()), expected) << t;
        }
    }
}

TEST(RecordTradePage, AnEmptyIdIsNeverAKey) {
    // A rolled-back trade lists the asset without its new id; other ids may be missing too.
    struct Case {
        GivenAsset asset;
        std::vector<Entry> entries; // every entry recorded
    };
    const Case cases[] = {
        {{"", "A", "1:2"}, {{&Tables::assetClasses, "A", "1:2"}}},
        {{"B", "", "1:2"}, {{&Tables::tradedAssets, "B", ""}, {&Tables::assetClasses, "B", "1:2"}}},
        {{"", "", "1:2"}, {}},
        {{"B", "A", "1:2"},
         {{&Tables::tradedAssets, "B", "A"},
          {&Tables::assetClasses, "B", "1:2"},
          {&Tables::assetClasses, "A", "1:2"}}},
    };
    for (const Case& c : cases) {
        Tables tables;
        recordTradePage(TradePage{.givenAssets = {c.asset}}, tables);
        Tables expected;
        for (const Entry& e : c.entries)
            (expected.*e.table)[e.key] = e.value;
        EXPECT_EQ(tables.tradedAssets, expected.tradedAssets)
            << c.asset.newID << "/" << c.asset.earlierID;
        EXPECT_EQ(tables.assetClasses, expected.assetClasses)
            << c.asset.newID << "/" << c.asset.earlierID;
    }
}

TEST(ReadTradePage, PagesWithoutTheExpectedValues) {
    struct Case {
        const char* body;
        std::int64_t totalTrades;
        bool more;
        std::optional<TradeCursor> lastTrade;
        std::size_t tradedAssets;
    };
    const Case cases[] = {
        {"{\"response\":{}}", 0, false, {}, 0},
        // No trades while more is true: no cursor, which ends paging.
        {"{\"response\":{\"total_trades\":3,\"more\":true,\"trades\":[]}}", 3, true, {}, 0},
        // Ids and times given as strings; a trade without time_init leaves the cursor at 0.
        {"{\"response\":{\"more\":\"true\",\"total_trades\":\"7\",\"trades\":["
         "{\"tradeid\":\"11\",\"time_init\":\"1677000000\"},{\"tradeid\":\"12\"}]}}",
         7, true, TradeCursor{.time = 0, .tradeID = "12"}, 0},
        // A single trade object instead of an array is walked as one trade.
        {"{\"response\":{\"more\":false,\"trades\":{\"tradeid\":13,\"time_init\":5,"
         "\"assets_given\":{\"assetid\":\"1\",\"new_assetid\":\"2\"}}}}",
         0, false, TradeCursor{.time = 5, .tradeID = "13"}, 1},
    };
    for (const Case& c : cases) {
        const OrStop<TradePage> read = readTradePage(c.body);
        ASSERT_FALSE(stopOf(read)) << c.body;
        const TradePage& page = std::get<TradePage>(read);
        Tables tables;
        recordTradePage(page, tables);
        EXPECT_EQ(page.totalTrades, c.totalTrades) << c.body;
        EXPECT_EQ(page.more, c.more) << c.body;
        EXPECT_EQ(lastTradeOf(page), c.lastTrade) << c.body;
        EXPECT_EQ(tables.tradedAssets.size(), c.tradedAssets) << c.body;
    }
}

TEST(ReadTradePage, TradeIdWrittenAsARealGivesTheCursorItsShortestDigits) {
    const OrStop<TradePage> read = readTradePage(
        R"({"response":{"trades":[{"tradeid":1.291304347826087e21,"time_init":5}]}})");
    ASSERT_FALSE(stopOf(read));
    const TradePage& page = std::get<TradePage>(read);
    ASSERT_TRUE(lastTradeOf(page).has_value());
    EXPECT_EQ(lastTradeOf(page)->tradeID, "1291304347826087000000");
}

// Whether paging goes on after a page read at the cursor sent, ends, or meets a page that says
// the history goes on without a trade to go on from, or whose last trade lies ahead of the cursor.
TEST(TradeStep, ReadOnEndOrTheAnswersThatContradictPaging) {
    const TradeCursor sent{1677000000, "5820347862359877520"};
    struct Case {
        const char* body;
        TradeStep step;
    };
    const Case cases[] = {
        // No trade: an end only when the answer says so.
        {R"({"response":{}})", TradeStep::emptyAnswer},
        {R"({"response":{"total_trades":5,"more":true,"trades":[]}})", TradeStep::emptyAnswer},
        {R"({"response":{"total_trades":5}})", TradeStep::emptyAnswer},
        {R"({"response":{"trades":[],"more":null}})", TradeStep::emptyAnswer},
        {R"({"response":{"more":false,"trades":[]}})", TradeStep::historyEnds},
        {R"({"response":{"total_trades":0,"more":false}})", TradeStep::historyEnds},
        {R"({"response":{"more":0}})", TradeStep::historyEnds},
        // Trades without more, or with more false: the last page.
        {R"({"response":{"trades":[{"tradeid":"1","time_init":1600000000}]}})",
         TradeStep::historyEnds},
        {R"({"response":{"more":false,"trades":[{"tradeid":"1","time_init":1600000000}]}})",
         TradeStep::historyEnds},
        // Back in time, or at the same second with another trade: a real history moving on.
        {R"({"response":{"more":true,"trades":[{"tradeid":"1","time_init":1600000000}]}})",
         TradeStep::readOn},
        {R"({"response":{"more":true,"trades":[{"tradeid":"5820347862359877519",)"
         R"("time_init":1677000000}]}})",
         TradeStep::readOn},
        // Without a time the cursor is 0, which the steamStart test ends on.
        {R"({"response":{"more":true,"trades":[{"tradeid":"1"}]}})", TradeStep::readOn},
        // The cursor sent again: stuck while more follow, the end when none do.
        {R"({"response":{"more":true,"trades":[{"tradeid":"5820347862359877520",)"
         R"("time_init":1677000000}]}})",
         TradeStep::cursorStuck},
        {R"({"response":{"more":false,"trades":[{"tradeid":"5820347862359877520",)"
         R"("time_init":1677000000}]}})",
         TradeStep::historyEnds},
        // A later time is asked for again, the way an alternating cursor would be, with or
        // without more: the page contradicts the request whatever follows.
        {R"({"response":{"more":true,"trades":[{"tradeid":"1","time_init":1677000001}]}})",
         TradeStep::cursorAhead},
        {R"({"response":{"more":false,"trades":[{"tradeid":"1","time_init":1677000001}]}})",
         TradeStep::cursorAhead},
        // Only the last trade is the cursor.
        {R"({"response":{"more":true,"trades":[{"tradeid":"2","time_init":1677000009},)"
         R"({"tradeid":"1","time_init":1676000000}]}})",
         TradeStep::readOn},
    };
    for (const Case& c : cases) {
        const OrStop<TradePage> read = readTradePage(c.body);
        ASSERT_FALSE(stopOf(read)) << c.body;
        EXPECT_EQ(tradeStep(std::get<TradePage>(read), sent), c.step) << c.body;
    }
}

// Steam's stamps are read by their digit count, as every other time is: 13 digits are
// milliseconds and 8 a date, neither of them a later second.
TEST(TradeStep, ComparesTheTimesAsPointsInTime) {
    ScopedTimeZone zone(zoneShanghai);
    struct Case {
        std::int64_t sent;
        std::int64_t last;
        TradeStep step;
    };
    const Case cases[] = {
        {1677000000, 1676999999000, TradeStep::readOn},      // milliseconds, a second earlier
        {1677000000, 1677000001000, TradeStep::cursorAhead}, // and a second later
        {20230221, 1676000000, TradeStep::readOn},           // seconds, days before a date
        {20230221, 1677000000, TradeStep::cursorAhead},      // and the evening of that day
        {1677000000, 20230220, TradeStep::readOn},           // a date, the day before
        {1677000000, 20230223, TradeStep::cursorAhead},      // and two days after
        {1677000000, 5, TradeStep::readOn}, // no readable time: the start test ends paging
    };
    for (const Case& c : cases) {
        const std::string body = R"({"response":{"more":true,"trades":[{"tradeid":"1",)"
                                 R"("time_init":)" +
                                 std::to_string(c.last) + "}]}}";
        const OrStop<TradePage> read = readTradePage(body);
        ASSERT_FALSE(stopOf(read)) << body;
        EXPECT_EQ(tradeStep(std::get<TradePage>(read), TradeCursor{.time = c.sent, .tradeID = "2"}),
                  c.step)
            << c.sent << " then " << c.last;
    }
}

const std::string notTradeHistory =
    "steam返回的不是交易历史数据(可能是错误页面或登录页面)，请稍后重试";
const std::string damagedTradeHistory =
    "steam返回的交易历史数据不完整或已损坏(可能是连接中断)，请稍后重试";
const std::string emptyTradeHistory =
    "steam返回了空的交易历史，请稍后重试，并检查Steam Web API Key是否有效";
const std::string emptyProblem = "listing no trade and not saying the history ended";

Stop tradePageStop(const std::string& message, std::size_t bytes, const std::string& problem) {
    return Stop{
        .message = message,
        .event = Event{LogLevel::error,
                       {{"error", "answer of " + std::to_string(bytes) + " bytes " + problem}},
                       "GetTradeHistory error"},
    };
}

// Taken for an empty last page, these would end the history early and leave sales unlinked.
TEST(ReadTradePage, AnswersThatAreNotAWholeTradeHistoryStopTheRun) {
    const std::string noResponse = "without a \"response\" object";
    const std::string notWhole = "that is not complete, well-formed JSON";
    struct Case {
        std::string body;
        const std::string& message;
        const std::string& problem;
    };
    const Case cases[] = {
        {"<html><body>Access is denied. Retrying will not help.</body></html>", notTradeHistory,
         noResponse},
        {"", notTradeHistory, noResponse},
        {"Service Unavailable", notTradeHistory, noResponse},
        {R"({"error":"key refused"})", notTradeHistory, noResponse},
        {R"({"response":[]})", notTradeHistory, noResponse},
        {R"({"response":null})", notTradeHistory, noResponse},
        {R"("response")", notTradeHistory, noResponse},
        // Cut short on a closed connection: the trades before the cut are no whole page.
        {R"({"response":{"total_trades":3,"more":true,"trades":[{"tradeid":"1","time_init":1})",
         damagedTradeHistory, notWhole},
        {R"({"response":{"more":false}} {"response":{}})", damagedTradeHistory, notWhole},
        {"{\"response\":{\"descriptions\":[{\"market_hash_name\":\"\xC0\"}]}}", damagedTradeHistory,
         notWhole},
        {R"([{"response":{}})", damagedTradeHistory, notWhole},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readTradePage(c.body),
                  OrStop<TradePage>(tradePageStop(c.message, c.body.size(), c.problem)))
            << c.body;
}

TEST(ReadTradePage, AddressCarriesTheCursorAndTheKey) {
    EXPECT_EQ(tradeHistoryUrl(fixedEndpoints(), {1676900000, "5820347862359877520"}, "ABCDEF"),
              "https://api.steampowered.com/IEconService/GetTradeHistory/v1/?max_trades=50&"
              "start_after_time=1676900000&start_after_tradeid=5820347862359877520&"
              "get_descriptions=1&include_total=1&language=english&key=ABCDEF");
}

// What tradeHistory gave against the fake: its stop and what it printed.
struct TradeRead {
    MaybeStop stop;
    std::string console;
};

TradeRead readTrades(const FakeSites& fake, Tables& tables,
                     const char* steamStart = "2021-01-01 00:00:00") {
    HttpClient client = makeClient(fake.clientSettings());
    Settings settings;
    settings.steamStart = parseLocalTime(steamStart).value();
    CapturedStdout captured;
    MaybeStop stop = tradeHistory(client, settings, fake.endpoints, apiKey, tables);
    return {std::move(stop), captured.take()};
}

// tradeHistory against the fake: when paging ends, and what each request carries.
TEST(TradeHistory, EndsOnTheSteamStartOrTheFlag) {
    struct Case {
        const char* name;
        const char* firstPage; // the answer to every request
        const char* steamStart;
        std::size_t requests;
        bool printsFirstPage;
    };
    const char* olderPage = "{\"response\":{\"total_trades\":2,\"more\":true,\"trades\":["
                            "{\"tradeid\":\"1\",\"time_init\":1677000000},"
                            "{\"tradeid\":\"2\",\"time_init\":1600000000}]}}";
    const Case cases[] = {
        {"steamStart later than now", olderPage, "2100-01-01 00:00:00", 0, false},
        {"the page reaches back past steamStart", olderPage, "2021-01-01 00:00:00", 1, true},
        {"more false",
         "{\"response\":{\"more\":false,\"trades\":[{\"tradeid\":\"1\","
         "\"time_init\":1677000000}]}}",
         "2021-01-01 00:00:00", 1, true},
        {"no trades while more is false", "{\"response\":{\"more\":false,\"trades\":[]}}",
         "2021-01-01 00:00:00", 1, true},
        // The last trade has no time: the cursor "0" cannot be read, so no second request.
        {"the last trade without time_init",
         "{\"response\":{\"more\":true,\"trades\":["
         "{\"tradeid\":\"1\"}]}}",
         "2021-01-01 00:00:00", 1, true},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("page.json"), c.firstPage);
        writeTextFile(dir.file("scenario.json"),
                      R"({"routes":[{"site":"api","path":"/IEconService/GetTradeHistory/v1/",)"
                      R"("body_file":"page.json","max_hits":1}]})");
        // Served once: a reader that asked again would meet a 404 rather than loop.
        FakeSites fake({.scenario = dir.path});
        Tables tables;
        const auto [stop, console] = readTrades(fake, tables, c.steamStart);

        EXPECT_EQ(stop, std::nullopt) << c.name;
        const std::vector<RecordedRequest> requests = fake.requestsTo("api");
        EXPECT_EQ(requests.size(), c.requests) << c.name;
        if (c.printsFirstPage)
            EXPECT_TRUE(console.starts_with("开始获取steam 第1页交易历史数据 交易时间是在"))
                << c.name << ": " << console;
        else
            EXPECT_EQ(console, "") << c.name;
        for (const RecordedRequest& request : requests)
            EXPECT_TRUE(request.target.find("&start_after_tradeid=0&") != std::string::npos &&
                        request.target.ends_with("&key=KEY0123456789"))
                << request.target;
    }
}

std::string tradesPage(bool more, const char* lastTradeID, long long lastTime) {
    return std::string("{\"response\":{\"more\":") + (more ? "true" : "false") +
           ",\"trades\":[{\"tradeid\":\"" + lastTradeID +
           "\",\"time_init\":" + std::to_string(lastTime) + "}]}}";
}

// The fake answers the trade requests in turn with the pages given; a request beyond them meets a
// 404, which stops the run, so a reader that asked too often cannot loop.
struct TradePages {
    explicit TradePages(const std::vector<std::string>& pages) {
        std::string routes;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::string file = "page" + std::to_string(i) + ".json";
            writeTextFile(dir.file(file), pages[i]);
            routes += std::string(i == 0 ? "" : ",") +
                      R"({"site":"api","path":"/IEconService/GetTradeHistory/v1/","body_file":")" +
                      file + R"(","max_hits":1})";
        }
        writeTextFile(dir.file("scenario.json"), "{\"routes\":[" + routes + "]}");
        fake = std::make_unique<FakeSites>(FakeSitesOptions{.scenario = dir.path});
    }
    MaybeStop read() { return readTrades(*fake, tables).stop; }
    TempDir dir;
    std::unique_ptr<FakeSites> fake;
    Tables tables;
};

// An answer whose last trade is the cursor just sent would be asked for again without end while
// more follow; taken for the end, the older trades would go unread.
TEST(TradeHistory, ACursorThatWouldNotMoveStopsTheRunWhileMoreFollow) {
    const std::string first = tradesPage(true, "5820347862359877520", 1677000000);
    const Stop stuck = tradePageStop(
        "steam返回的交易历史翻页异常(返回的还是上一页)，请稍后重试", first.size(),
        "whose last trade is the cursor sent (time 1677000000, id 5820347862359877520) while "
        "more follow");
    const std::string firstOfTwo =
        R"({"response":{"more":true,"trades":[{"tradeid":"5820347862359877600",)"
        R"("time_init":1677000100},{"tradeid":"5820347862359877520","time_init":1677000000}]}})";
    struct Case {
        const char* name;
        std::string firstPage;
        std::string secondPage;
        MaybeStop stop;
        std::size_t requests;
    };
    const Case cases[] = {
        {"the same last trade again", first, first, stuck, 2},
        {"the page before once more", firstOfTwo, firstOfTwo,
         tradePageStop("steam返回的交易历史翻页异常(返回的还是上一页)，请稍后重试",
                       firstOfTwo.size(),
                       "whose last trade is the cursor sent (time 1677000000, id "
                       "5820347862359877520) while more follow"),
         2},
        // Without more, the same last trade is the last page.
        {"the same last trade, the last page", first,
         tradesPage(false, "5820347862359877520", 1677000000), std::nullopt, 2},
        // A history that moves on, by its id or by its time alone, is read on.
        {"an older last trade", first, tradesPage(true, "5820347862359877519", 1676000000),
         std::nullopt, 3},
        {"another trade at the same time", first,
         tradesPage(true, "5820347862359877519", 1677000000), std::nullopt, 3},
        {"the same trade id at another time", first,
         tradesPage(true, "5820347862359877520", 1676999999), std::nullopt, 3},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TradePages pages({c.firstPage, c.secondPage, tradesPage(false, "1", 1600000000)});
        EXPECT_EQ(pages.read(), c.stop) << c.name;
        const std::vector<RecordedRequest> requests = pages.fake->requestsTo("api");
        ASSERT_EQ(requests.size(), c.requests) << c.name;
        EXPECT_NE(requests[1].target.find("&start_after_time=1677000000&start_after_tradeid="
                                          "5820347862359877520&"),
                  std::string::npos)
            << requests[1].target;
    }
}

// A body that is not the trade history comes after a successful exchange: it is not asked for
// again, as only a failed exchange is retried.
TEST(TradeHistory, AnAnswerThatIsNoTradeHistoryStopsWithoutARetry) {
    const std::string cut = R"({"response":{"more":true,"trades":[{"tradeid":"1"},{"tradeid")";
    struct Case {
        std::string route; // the answer's members
        std::string body;
        Stop stop;
    };
    const Case cases[] = {
        {R"("status":503,"body_file":"page.html")", "<html><h1>503 Service Unavailable</h1></html>",
         tradePageStop(notTradeHistory, 45, "without a \"response\" object")},
        {R"("body_file":"page.html","no_length":true,"cut_body_at":20)", cut,
         tradePageStop(damagedTradeHistory, 20, "that is not complete, well-formed JSON")},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("page.html"), c.body);
        writeTextFile(dir.file("scenario.json"),
                      R"({"routes":[{"site":"api","path":"/IEconService/GetTradeHistory/v1/",)" +
                          c.route + "}]}");
        FakeSites fake({.scenario = dir.path});
        Tables tables;
        EXPECT_EQ(readTrades(fake, tables).stop, c.stop) << c.route;
        EXPECT_EQ(fake.requestsTo("api").size(), 1u) << c.route;
    }
}

// An empty answer is asked for again, as a failed exchange is: one that Steam gives once under
// load costs nothing, one that stays stops the run before the history is taken for complete.
TEST(TradeHistory, EmptyAnswersAreAskedForAgainThenStopTheRun) {
    const std::string emptyResponse = R"({"response":{}})";
    const std::string noTradesButMore =
        R"({"response":{"total_trades":5,"more":true,"trades":[]}})";
    struct Case {
        const char* name;
        const std::string& empty;
        int emptyAnswers; // served before the page that ends the history
        MaybeStop stop;
        std::size_t requests;
    };
    const Case cases[] = {
        {"an empty response once", emptyResponse, 1, std::nullopt, 2},
        {"no trades but more, three times", noTradesButMore, 3, std::nullopt, 4},
        {"an empty response four times", emptyResponse, 4,
         tradePageStop(emptyTradeHistory, emptyResponse.size(), emptyProblem), 4},
        {"no trades but more, for ever", noTradesButMore, 100,
         tradePageStop(emptyTradeHistory, noTradesButMore.size(), emptyProblem), 4},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("empty.json"), c.empty);
        writeTextFile(dir.file("last.json"), tradesPage(false, "1", 1600000000));
        writeTextFile(dir.file("scenario.json"),
                      R"({"routes":[{"site":"api","path":"/IEconService/GetTradeHistory/v1/",)"
                      R"("body_file":"empty.json","max_hits":)" +
                          std::to_string(c.emptyAnswers) +
                          R"(},{"site":"api","path":"/IEconService/GetTradeHistory/v1/",)"
                          R"("body_file":"last.json"}]})");
        FakeSites fake({.scenario = dir.path});
        Tables tables;
        const auto [stop, console] = readTrades(fake, tables);
        EXPECT_EQ(stop, c.stop) << c.name;
        const std::vector<RecordedRequest> requests = fake.requestsTo("api");
        ASSERT_EQ(requests.size(), c.requests) << c.name;
        // The same request each time: one page, asked for again.
        for (const RecordedRequest& request : requests)
            EXPECT_EQ(request.target, requests[0].target) << c.name;
        EXPECT_EQ(console.find("第2页"), std::string::npos) << c.name << ": " << console;
    }
}

// A cursor that goes forward in time is a history read in a circle; many trades share a second,
// so another trade at the same time is a history moving on.
TEST(TradeHistory, StopsWhenTheNextCursorLiesLaterThanTheOneSent) {
    const std::string first = tradesPage(true, "5820347862359877520", 1677000000);
    const std::string older = tradesPage(true, "5820347862359877000", 1676000000);
    const std::string last = tradesPage(false, "1", 1600000000);
    const auto ahead = [](const char* nextID, long long nextTime, const char* sentID,
                          long long sentTime) {
        const std::string body = tradesPage(true, nextID, nextTime);
        return tradePageStop("steam返回的交易历史翻页异常(下一页的交易时间晚于上一页)，请稍后重试",
                             body.size(),
                             std::string("whose last trade (time ") + std::to_string(nextTime) +
                                 ", id " + nextID + ") is later than the cursor sent (time " +
                                 std::to_string(sentTime) + ", id " + sentID + ")");
    };
    struct Case {
        const char* name;
        std::vector<std::string> pages;
        MaybeStop stop;
    };
    const Case cases[] = {
        {"a cursor alternating between two values",
         {first, older, first},
         ahead("5820347862359877520", 1677000000, "5820347862359877000", 1676000000)},
        {"a cursor a second ahead",
         {first, tradesPage(true, "5820347862359877521", 1677000001)},
         ahead("5820347862359877521", 1677000001, "5820347862359877520", 1677000000)},
        {"a real history, trades sharing a second",
         {first, tradesPage(true, "5820347862359877519", 1677000000), older, last},
         std::nullopt},
        // Stamps of other digit counts that go back in time: a history moving on.
        {"a history in milliseconds",
         {tradesPage(true, "5820347862359877520", 1677000000000),
          tradesPage(true, "5820347862359877000", 1676000000000), last},
         std::nullopt},
        {"a date, then seconds before it",
         {tradesPage(true, "5820347862359877520", 20230221), older, last},
         std::nullopt},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TradePages pages(c.pages);
        EXPECT_EQ(pages.read(), c.stop) << c.name;
        EXPECT_EQ(pages.fake->requestsTo("api").size(), c.pages.size()) << c.name;
    }
}

} // namespace

} // namespace skinledger

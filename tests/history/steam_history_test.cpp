// Steam purchase history: purchases walked as an object, prices with their fee, the running total
// in cents, the older-than-steamStart rule, the pages that stop the run, and paging by offset
// against the loopback fake.
#include "history/steam_history.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/event_log.hpp"
#include "common/time/parse_local_time.hpp"
#include "support/captured_stdout.hpp"
#include "support/child_process.hpp"
#include "support/fake_sites.hpp"
#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

std::string fixture(const char* name) {
    return readTextFile(std::string(SKINLEDGER_TESTS_DIR "/fixtures/history/") + name);
}

Settings startingAt(std::int64_t unixSeconds) {
    Settings settings;
    settings.steamStart = parseLocalTime(std::to_string(unixSeconds)).value();
    return settings;
}

// Collects the lines that would go to runLog while it lives.
struct CapturedEvents {
    std::vector<std::string> lines;
    CapturedEvents() {
        setEventSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedEvents() { setEventSink({}); }
};

// The page read and recorded as the stage does: whether every purchase is older, or the stop.
OrStop<bool> steamPage(std::string_view text, const Settings& settings, Tables& tables) {
    const OrStop<PurchasePage> read = readPurchasePage(text);
    if (const Stop* stop = stopOf(read))
        return *stop;
    return recordPurchases(std::get<PurchasePage>(read), settings, tables);
}

TEST(SteamPage, RecordsEveryPurchaseAndTellsWhetherAllAreOlder) {
    struct Case {
        std::int64_t steamStart;
        bool allOlder;
    };
    const Case cases[] = {
        {1676000000, false}, // a purchase exactly at steamStart is not older
        {1676000001, false}, // one purchase is still newer
        {1677000001, true},  // the one without a time counts as older
    };
    for (const Case& c : cases) {
        Tables tables;
        tables.purchaseTotal = 45;
        EXPECT_EQ(steamPage(fixture("purchase_page.json"), startingAt(c.steamStart), tables),
                  OrStop<bool>(c.allOlder))
            << c.steamStart;
        // Recorded whatever the answer; the repeated member name counts once, with its first value.
        // The purchase without an asset id is counted in the total but is no key of the prices.
        EXPECT_EQ(tables.purchasePrices.size(), 2u);
        EXPECT_EQ(valueOrDefault(tables.purchasePrices, "29000000001"), 11.5); // (1000 + 150) / 100
        EXPECT_EQ(valueOrDefault(tables.purchasePrices, "29000000002"), 0.99);
        EXPECT_FALSE(tables.purchasePrices.contains(""));
        EXPECT_EQ(tables.purchaseTotal, 45 + 1150 + 99 + 6);
    }
}

TEST(SteamPage, PagesWithoutPurchasesEndPaging) {
    // Steam writes no purchases as an empty array.
    const char* bodies[] = {
        "{\"success\":true,\"total_count\":0,\"purchases\":[]}",
        "{\"success\":true,\"total_count\":300,\"purchases\":{}}",
        " {\"success\":1,\"total_count\":\"300\",\"purchases\":{}}\r\n",
    };
    for (const char* body : bodies) {
        Tables tables;
        EXPECT_EQ(steamPage(body, startingAt(1600000000), tables), OrStop<bool>(true)) << body;
        EXPECT_TRUE(tables.purchasePrices.empty()) << body;
        EXPECT_EQ(tables.purchaseTotal, 0) << body;
    }
}

// Listings created or cancelled are events without a purchase: a page of them is a page like any
// other, with older purchases below it.
TEST(SteamPage, APageOfEventsWithoutPurchasesGoesOn) {
    const char* bodies[] = {
        R"({"success":true,"total_count":300,"events":[{"listingid":"1","event_type":1,)"
        R"("time_event":1677000000}],"purchases":[]})",
        R"({"success":true,"total_count":300,"purchases":{},"events":[{"event_type":2}]})",
    };
    for (const char* body : bodies) {
        Tables tables;
        EXPECT_EQ(steamPage(body, startingAt(1600000000), tables), OrStop<bool>(false)) << body;
        EXPECT_TRUE(tables.purchasePrices.empty()) << body;
    }
}

// What a store of the history keeps: every event as Steam gives it, and each purchase's name.
TEST(ReadPurchasePage, KeepsTheEventsAndTheMemberNamesOfThePurchases) {
    const std::string body =
        R"({"success":true,"total_count":3,"events":[)"
        R"({"listingid":"4181234567890123456","purchaseid":"4181234567890123457","event_type":4,)"
        R"("time_event":1677000000,"time_event_fraction":120000000,"steamid_actor":"7656"},)"
        R"({"listingid":4181234567890123500,"event_type":"1","time_event":1676000000},)"
        R"({"purchaseid":"9"}],"purchases":{)"
        R"("4181234567890123456_4181234567890123457":{"paid_amount":5,"asset":{"new_id":"7"}},)"
        R"("a_name":{"paid_amount":6}}})";
    const PurchasePage page = std::get<PurchasePage>(readPurchasePage(body));
    const std::vector<std::vector<std::string>> events = {
        {"4181234567890123456", "4181234567890123457", "4", "1677000000"},
        {"4181234567890123500", "", "1", "1676000000"},
        {"", "9", "0", "0"},
    };
    ASSERT_EQ(page.events.size(), events.size());
    for (std::size_t e = 0; e < events.size(); ++e) {
        const MarketEvent& event = page.events[e];
        EXPECT_EQ((std::vector<std::string>{
                      std::string(event.listingID), std::string(event.purchaseID),
                      std::to_string(event.eventType), std::to_string(event.timeEvent)}),
                  events[e]);
    }
    std::vector<std::string> names;
    for (const Purchase& purchase : page.purchases)
        names.emplace_back(purchase.memberName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"4181234567890123456_4181234567890123457", "a_name"}));
}

// Taken as they are, these would end the history early and leave sales unlinked.
TEST(SteamPage, PagesThatAreNotAWholePurchaseHistoryStopTheRun) {
    const std::string damaged = "steam返回的购买历史数据不完整或已损坏(可能是连接中断)，请稍后重试";
    const std::string incomplete = "steam返回的购买历史数据缺少购买记录或总数，请稍后重试";
    const std::string notWhole = "that is not complete, well-formed JSON";
    const std::string noPurchases = "without a \"purchases\" object";
    const std::string noTotal = "without \"total_count\"";
    struct Case {
        std::string body;
        std::string message;
        std::string problem; // the event's error after "answer of N bytes "; none: no event
    };
    const Case cases[] = {
        // Not JSON at all, or no success: as before.
        {"<html>sign in</html>", "steam历史记录状态不正常", ""},
        {"", "steam历史记录状态不正常", ""},
        {R"({"success":false,"total_count":0})", "steam历史记录状态不正常", ""},
        // Cut short, followed by more, a byte that is no UTF-8.
        {R"({"success":true,"total_count":300,"purchases":{"1":{"paid_amount":5)", damaged,
         notWhole},
        {R"({"success":true,"total_count":300,"purchases":{}}})", damaged, notWhole},
        {"{\"success\":true,\"total_count\":3,\"purchases\":{\"1\":{\"x\":\"\xFF\"}}}", damaged,
         notWhole},
        {R"({"success":true,"total_count":300})", incomplete, noPurchases},
        {R"({"success":true,"total_count":300,"purchases":null})", incomplete, noPurchases},
        {R"({"success":true,"total_count":300,"purchases":"none"})", incomplete, noPurchases},
        {R"({"success":true,"total_count":300,"purchases":[{"paid_amount":5}]})", incomplete,
         noPurchases},
        {R"({"success":true,"purchases":{}})", incomplete, noTotal},
        {R"({"success":true,"total_count":null,"purchases":{}})", incomplete, noTotal},
    };
    for (const Case& c : cases) {
        Stop expected{.message = c.message};
        if (!c.problem.empty())
            expected.event = Event{
                LogLevel::error,
                {{"error", "answer of " + std::to_string(c.body.size()) + " bytes " + c.problem}},
                "steamHistory error"};
        Tables tables;
        EXPECT_EQ(steamPage(c.body, startingAt(1600000000), tables), OrStop<bool>(expected))
            << c.body;
        EXPECT_TRUE(tables.purchasePrices.empty()) << c.body;
    }
}

TEST(SteamPage, PurchaseWithoutATimeIsOlderThanAnyStart) {
    const char* page =
        "{\"success\":true,\"total_count\":1,\"purchases\":{\"1\":{\"paid_amount\":5}}}";
    // The first instant of year 1 and one before it among them: still older.
    const char* starts[] = {"0001-01-01 00:00:00 +08:00", "0001-01-01T00:00:00Z",
                            "2023-02-01 00:00:00"};
    for (const char* start : starts) {
        Settings settings;
        settings.steamStart = parseLocalTime(start).value();
        Tables tables;
        EXPECT_EQ(steamPage(page, settings, tables), OrStop<bool>(true)) << start;
    }
}

TEST(SteamPage, LogsOnePurchaseEventPerPurchase) {
    ScopedTimeZone zone(zoneShanghai);
    CapturedEvents events;
    Tables tables;
    ASSERT_EQ(stopOf(steamPage(fixture("purchase_page.json"), startingAt(1600000000), tables)),
              nullptr);
    ASSERT_EQ(events.lines.size(), 3u);
    const char* fields[] = {
        R"({"level":"info","amount":"1","newID":"29000000001","paidAmount":1000,"paidFee":150,)"
        R"("timeSold":"2023-02-22T01:20:00+08:00","time":")",
        R"({"level":"info","amount":"1","newID":"29000000002","paidAmount":87,"paidFee":12,)"
        R"("timeSold":"2023-02-10T11:33:20+08:00","time":")",
        // No time: the time never set.
        R"({"level":"info","amount":"","newID":"","paidAmount":5,"paidFee":1,)"
        R"("timeSold":"0001-01-01T00:00:00Z","time":")",
    };
    for (const char* expected : fields) {
        const bool found =
            std::any_of(events.lines.begin(), events.lines.end(), [&](const std::string& line) {
                return line.starts_with(expected) && line.ends_with("\"message\":\"purchase\"}\n");
            });
        EXPECT_TRUE(found) << expected;
    }
}

// One page of the purchase history with a single purchase newer than any steamStart used here.
std::string purchasePage(int totalCount, const char* newID) {
    return "{\"success\":true,\"total_count\":" + std::to_string(totalCount) +
           ",\"purchases\":{\"1\":{\"time_sold\":1677000000,\"paid_amount\":1000,"
           "\"paid_fee\":150,\"asset\":{\"amount\":\"1\",\"new_id\":\"" +
           newID + "\"}}}}";
}

std::string purchaseTarget(int offset) {
    return "/market/myhistory/render/?query=&start=" + std::to_string(offset) +
           "&count=100&norender=1";
}

// A scenario whose trade history is empty and whose purchase history answers the offsets 0, 100,
// 200 and so on with the pages given.
void writeScenario(const TempDir& dir, const std::vector<std::string>& pages) {
    std::string routes = "{\"site\":\"api\",\"path\":\"/IEconService/GetTradeHistory/v1/\","
                         "\"body\":\"{\\\"response\\\":{\\\"more\\\":false}}\"}";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const int offset = static_cast<int>(i) * 100;
        const std::string file = "page" + std::to_string(offset) + ".json";
        writeTextFile(dir.file(file), pages[i]);
        routes += ",{\"site\":\"community\",\"path\":\"" + purchaseTarget(offset) +
                  "\",\"body_file\":\"" + file + "\"}";
    }
    writeTextFile(dir.file("scenario.json"), "{\"routes\":[" + routes + "]}");
}

// The same, each page with one purchase whose asset id is the page's offset.
void writeScenario(const TempDir& dir, int totalCount, const std::vector<int>& offsets) {
    std::vector<std::string> pages;
    for (int offset : offsets)
        pages.push_back(purchasePage(totalCount, std::to_string(offset).c_str()));
    writeScenario(dir, pages);
}

TEST(SteamHistory, PagesByOffsetUntilTheReportedTotal) {
    struct Case {
        int totalCount;
        std::vector<int> offsets; // the requests expected
        const char* summary;
    };
    const Case cases[] = {
        {250, {0, 100, 200}, "steam历史总记录数是250条 总金额$34.50\n"},
        {200, {0, 100}, "steam历史总记录数是200条 总金额$23.00\n"},
        {100, {0}, "steam历史总记录数是100条 总金额$11.50\n"},
        {7, {0}, "steam历史总记录数是7条 总金额$11.50\n"},
    };
    clearProxyEnvironment();
    CapturedEvents events;
    for (const Case& c : cases) {
        TempDir dir;
        writeScenario(dir, c.totalCount, {0, 100, 200, 300});
        FakeSites fake({.scenario = dir.path});
        HttpClient client = makeClient(fake.clientSettings());
        Tables tables;
        const std::string apiKey = "0123456789ABCDEF0123456789ABCDEF";

        CapturedStdout captured;
        EXPECT_FALSE(steamHistory(client, startingAt(1600000000), fake.endpoints, apiKey, tables));
        const std::string console = captured.take();

        EXPECT_TRUE(console.starts_with("开始获取steam数据\n开始获取steam 第1页交易历史数据"))
            << console;
        EXPECT_TRUE(console.ends_with(c.summary)) << console;
        std::vector<std::string> targets;
        for (const RecordedRequest& request : fake.requestsTo("community"))
            targets.push_back(request.target);
        std::vector<std::string> expected;
        for (int offset : c.offsets)
            expected.push_back(purchaseTarget(offset));
        EXPECT_EQ(targets, expected) << c.totalCount;
        EXPECT_EQ(valueOrDefault(tables.purchasePrices, std::to_string(c.offsets.back())), 11.5);
    }
}

const std::string emptyBeforeTotal = "steam返回的购买历史数据为空(还没有读到总数)，请稍后重试";
const std::string samePageAgain = "steam返回的购买历史与上一页相同，请稍后重试";

Stop purchasePageStop(const std::string& message, std::size_t bytes, const std::string& problem) {
    return Stop{.message = message,
                .event =
                    Event{LogLevel::error,
                          {{"error", "answer of " + std::to_string(bytes) + " bytes " + problem}},
                          "steamHistory error"}};
}

PurchasePage readPage(const std::string& body) {
    const OrStop<PurchasePage> read = readPurchasePage(body);
    EXPECT_FALSE(stopOf(read)) << body;
    return stopOf(read) ? PurchasePage{} : std::get<PurchasePage>(read);
}

const std::string historyChanged = "steam的购买历史在读取期间发生了变化，请重试";

// A page with no purchase before the reported total, or the page before once more, cannot be
// taken at its offset; the last page of a real history can.
TEST(PurchasePagingStop, PagesThatContradictTheirOffset) {
    const std::string empty = R"({"success":true,"total_count":160,"purchases":[]})";
    const std::string two =
        R"({"success":true,"total_count":900,"purchases":{)"
        R"("a":{"paid_amount":5,"asset":{"new_id":"7"},"time_sold":1677000000},)"
        R"("b":{"paid_amount":6,"asset":{"new_id":"8"},"time_sold":1677000000}}})";
    const std::string twoSwapped =
        R"({"success":true,"total_count":900,"purchases":{)"
        R"("b":{"paid_amount":6,"asset":{"new_id":"8"},"time_sold":1677000000},)"
        R"("a":{"paid_amount":5,"asset":{"new_id":"7"},"time_sold":1677000000}}})";
    const std::string oneOfThem =
        R"({"success":true,"total_count":900,"purchases":{)"
        R"("b":{"paid_amount":6,"asset":{"new_id":"8"},"time_sold":1677000000}}})";
    const std::string eventsOnly =
        R"({"success":true,"total_count":900,"events":[{"listingid":"1","event_type":1},)"
        R"({"listingid":"2","event_type":2}],"purchases":[]})";
    const std::string otherEvents =
        R"({"success":true,"total_count":900,"events":[{"listingid":"3","event_type":1}],)"
        R"("purchases":[]})";
    const std::string shrunk =
        R"({"success":true,"total_count":150,"purchases":{)"
        R"("c":{"paid_amount":7,"asset":{"new_id":"9"},"time_sold":1677000000}}})";
    struct Case {
        const char* name;
        std::string body;
        std::int64_t offset;
        std::string before; // the page before, "" for none
        MaybeStop stop;
    };
    const Case cases[] = {
        {"no purchase at the first offset", empty, 0, "",
         purchasePageStop(emptyBeforeTotal, empty.size(),
                          "without purchases at start 0 of total_count 160")},
        {"no purchase at the last offset below the total", empty, 100, "",
         purchasePageStop(emptyBeforeTotal, empty.size(),
                          "without purchases at start 100 of total_count 160")},
        {"no purchase at the total", empty, 160, "", std::nullopt},
        {"no purchase and no total", R"({"success":true,"total_count":0,"purchases":[]})", 0, "",
         std::nullopt},
        {"the page before again", two, 100, two,
         purchasePageStop(samePageAgain, two.size(),
                          "repeating the purchases of the page before at start 100 of "
                          "total_count 900")},
        {"the page before again, in another order", twoSwapped, 100, two,
         purchasePageStop(samePageAgain, twoSwapped.size(),
                          "repeating the purchases of the page before at start 100 of "
                          "total_count 900")},
        {"one purchase of the page before", oneOfThem, 100, two, std::nullopt},
        {"a page of its own", two, 100, oneOfThem, std::nullopt},
        {"the first page", two, 0, "", std::nullopt},
        // Listings created and cancelled: events without a purchase, below the total.
        {"events without purchases", eventsOnly, 100, two, std::nullopt},
        {"events without purchases after the same", eventsOnly, 200, otherEvents, std::nullopt},
        {"the events of the page before again", eventsOnly, 200, eventsOnly,
         purchasePageStop(samePageAgain, eventsOnly.size(),
                          "repeating the events of the page before at start 200 of "
                          "total_count 900")},
        // The history changed under the reader: its pages no longer stand where they did.
        {"a total lower than the page before's", shrunk, 100, two,
         purchasePageStop(historyChanged, shrunk.size(),
                          "whose total_count 150 is lower than the 900 of the page before, at "
                          "start 100")},
        {"a total lower, the page empty", empty, 100, two,
         purchasePageStop(historyChanged, empty.size(),
                          "whose total_count 160 is lower than the 900 of the page before, at "
                          "start 100")},
        {"a total higher than the page before's", two, 100, shrunk, std::nullopt},
    };
    for (const Case& c : cases) {
        const PurchasePage page = readPage(c.body);
        const PurchasePage before = c.before.empty() ? PurchasePage{} : readPage(c.before);
        EXPECT_EQ(purchasePagingStop(page, c.offset, before, c.body), c.stop) << c.name;
    }
}

// Against the fake: the stop comes before the page's purchases are counted, and a history that
// moves on is read to its total.
TEST(SteamHistory, StopsOnAPageThatContradictsItsOffset) {
    const std::string empty = R"({"success":true,"total_count":160,"purchases":[]})";
    const std::string eventsOnlyPage =
        R"({"success":true,"total_count":300,"events":[{"listingid":"5","event_type":1,)"
        R"("time_event":1677000000}],"purchases":[]})";
    const std::string page0 = purchasePage(100000, "0");
    struct Case {
        const char* name;
        std::vector<std::string> pages;
        MaybeStop stop;
        std::size_t requests;
        std::int64_t purchaseTotal;
    };
    const Case cases[] = {
        {"no purchase on the first page of 160",
         {empty},
         purchasePageStop(emptyBeforeTotal, empty.size(),
                          "without purchases at start 0 of total_count 160"),
         1,
         0},
        {"the same page for every offset",
         {page0, page0, page0, page0},
         purchasePageStop(samePageAgain, page0.size(),
                          "repeating the purchases of the page before at start 100 of "
                          "total_count 100000"),
         2,
         1150},
        {"a history that moves on",
         {purchasePage(300, "0"), purchasePage(300, "100"), purchasePage(300, "200")},
         std::nullopt,
         3,
         3450},
        {"a total that shrinks while paging",
         {purchasePage(300, "0"), purchasePage(150, "100")},
         purchasePageStop(historyChanged, purchasePage(150, "100").size(),
                          "whose total_count 150 is lower than the 300 of the page before, at "
                          "start 100"),
         2,
         1150},
        {"a page of events without purchases",
         {purchasePage(300, "0"), eventsOnlyPage, purchasePage(300, "200")},
         std::nullopt,
         3,
         2300},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TempDir dir;
        writeScenario(dir, c.pages);
        FakeSites fake({.scenario = dir.path});
        HttpClient client = makeClient(fake.clientSettings());
        Tables tables;
        CapturedStdout captured;
        const MaybeStop stop =
            steamHistory(client, startingAt(1600000000), fake.endpoints, "KEY0123456789", tables);
        captured.take();
        EXPECT_EQ(stop, c.stop) << c.name;
        EXPECT_EQ(fake.requestsTo("community").size(), c.requests) << c.name;
        EXPECT_EQ(tables.purchaseTotal, c.purchaseTotal) << c.name;
    }
}

} // namespace

} // namespace skinledger

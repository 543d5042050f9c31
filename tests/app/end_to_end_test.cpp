// Whole runs of the program against the loopback fake sites: a complete run from the cookie files
// to the workbook, and the stops of the history readers, each ending with its message and the
// prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "support/child_process.hpp"
#include "support/end_to_end_scenario.hpp"
#include "support/fake_sites.hpp"
#include "support/workbook_reader.hpp"
#include "support/workbook_texts.hpp"

namespace skinledger {

namespace {

using namespace endToEnd;

std::vector<std::string> targets(const std::vector<RecordedRequest>& requests) {
    std::vector<std::string> result;
    for (const RecordedRequest& request : requests)
        result.push_back(request.target);
    return result;
}

std::vector<std::string> rowOf(const WorkbookContents& book, int row) {
    std::vector<std::string> cells;
    for (const WorkbookCell& cell : book.cells)
        if (cell.row == row)
            cells.push_back(cell.text);
    return cells;
}

TEST(EndToEnd, CompleteRunFromCookieFilesToWorkbook) {
    FakeSites fake({.scenario = scenarioDir, .tls = true});
    TempDir dir;
    const auto before = std::chrono::system_clock::now();
    const RunOutcome run = runLinuxProgram(fake, dir);
    const auto after = std::chrono::system_clock::now();
    ASSERT_EQ(run.child.exitCode, 0) << run.child.out;

    // The console, line by line, after the banner. Two lines carry the time of the run.
    const std::vector<std::string> expected = {
        "buff账号信息 昵称: 小明的饰品店 手机号: 138****0000",
        std::string("steam账号信息 昵称: 小明 账号名: xiaoming_cs Steam Web API Key: ") +
            maskedApiKey,
        "正在获取buff第1页的历史记录",
        "获取不到相关数据，将跳过此条",
        "正在获取buff第2页的历史记录",
        "开始获取steam数据",
        "<now>",
        "开始获取steam 第2页交易历史数据 交易时间是在2023-02-23 05:06:40之前",
        "开始获取steam第1页购买历史数据",
        "开始获取steam第2页购买历史数据",
        "steam历史总记录数是150条 总金额$27.04",
        "<workbook>",
        "buff指定时间内历史总记录数是6条,无法匹配上的会自动跳过",
        prompt,
    };
    ASSERT_GE(run.console.size(), expected.size() + 1) << run.child.out;
    const std::vector<std::string> tail(run.console.end() - expected.size(), run.console.end());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == "<now>")
            EXPECT_TRUE(std::regex_match(
                tail[i], std::regex("开始获取steam 第1页交易历史数据 交易时间是在"
                                    "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d之前")))
                << tail[i];
        else if (expected[i] == "<workbook>")
            EXPECT_TRUE(
                std::regex_match(tail[i], std::regex("开始导出利润报表，文件名为小明的饰品店 "
                                                     "\\d{4}-\\d\\d-\\d\\d "
                                                     "\\d\\d-\\d\\d-\\d\\d\\.xlsx")))
                << tail[i];
        else
            EXPECT_EQ(tail[i], expected[i]) << "line " << i;
    }
    EXPECT_EQ(run.child.out.find(apiKey), std::string::npos) << "the key shows masked only";

    // The workbook: one row per sale in the window, linked and unlinked.
    ASSERT_EQ(run.workbooks.size(), 1u);
    EXPECT_EQ(tail[11], "开始导出利润报表，文件名为" +
                            std::filesystem::path(run.workbooks[0]).filename().string());
    const WorkbookContents book = readWorkbook(run.workbooks[0]);
    ASSERT_EQ(book.error, "");
    const std::vector<std::vector<std::string>> rows = {
        workbookHeaderRow,
        {"AK-47 | 红线 (久经沙场)", "AK-47 | Redline (Field-Tested)", "12.34", "6.5", "80.21",
         "100", "16.32", "20.34", "2023-02-28 23:59:59",
         fake.endpoints.buffOrigin + "/goods/33960?from=market#tab=selling", ""},
        {"M4A1 消音型 | 毁灭者 2000 (略有磨损)", "M4A1-S | Decimator (Minimal Wear)", "3.21", "6.5",
         "20.87", "0", "-20.87", "-100", "2023-02-20 15:30:00",
         fake.endpoints.buffOrigin + "/goods/35421", ""},
        {"格洛克 18 型 | 时尚 (久经沙场)", "Glock-18 | Vogue (Field-Tested)", "2.87", "6.5",
         "18.66", "20", "0.65", "3.48", "2023-02-18 09:00:00",
         fake.endpoints.buffOrigin + "/goods/38150", ""},
        {"AWP | 树蛇 (久经沙场)", "AWP | Atheris (Field-Tested)", "6.9", "6.5", "44.85", "50",
         "3.41", "7.61", "2023-02-10 12:00:00", fake.endpoints.buffOrigin + "/goods/43010", ""},
        // Never traded on Steam: no English name, no price.
        {"印花 | 小明 (闪亮)", "", "0", "6.5", "0", "8.8", "0", "0", "2023-02-05 08:00:00",
         fake.endpoints.buffOrigin + "/goods/42006", unlinkedSaleRemark},
        // Traded, but not bought on the market: the English name alone does not link it.
        {"USP 消音版 | 脑洞大开 (久经沙场)", "USP-S | Cortex (Field-Tested)", "0", "6.5", "0", "12",
         "0", "0", "2023-02-01 00:00:00", fake.endpoints.buffOrigin + "/goods/36007",
         unlinkedSaleRemark},
    };
    for (std::size_t row = 0; row < rows.size(); ++row)
        EXPECT_EQ(rowOf(book, static_cast<int>(row) + 1), rows[row]) << "row " << row + 1;
    EXPECT_TRUE(rowOf(book, static_cast<int>(rows.size()) + 1).empty());

    // The events, in order; the purchases of a page come in no fixed order (checked as a set in
    // the next test).
    std::vector<std::string> logged = events(run.log);
    for (std::string& event : logged)
        if (event.ends_with(R"("message":"purchase"})"))
            event = "<purchase>";
    EXPECT_EQ(
        logged,
        (std::vector<std::string>{
            R"({"level":"info","pageNum":1,"totalTrades":3,"more":true,"message":"steam api"})",
            R"({"level":"info","pageNum":2,"totalTrades":3,"more":false,"message":"steam api"})",
            "<purchase>",
            "<purchase>",
            "<purchase>",
            "<purchase>",
            "<purchase>",
            "<purchase>",
            R"({"level":"error","assetID":"31000000006","secondAssetID":"","buffPrice":8.8,)"
            R"("message":"empty buff item"})",
            R"({"level":"error","assetID":"29100000007","secondAssetID":"29000000007",)"
            R"("buffPrice":12,"message":"empty buff item"})",
        }));
    EXPECT_EQ(run.log.find(apiKey), std::string::npos);

    // What the fake received: two BUFF pages and no third, the trade cursor, two purchase pages.
    EXPECT_EQ(targets(fake.requestsTo("buff")),
              (std::vector<std::string>{"/account/api/user/info", buffPage(1), buffPage(2)}));
    EXPECT_EQ(targets(fake.requestsTo("community")),
              (std::vector<std::string>{"/dev/apikey", purchasePage(0), purchasePage(100)}));
    const std::vector<RecordedRequest> trades = fake.requestsTo("api");
    ASSERT_EQ(trades.size(), 2u);
    const std::regex firstTrade(
        "/IEconService/GetTradeHistory/v1/\\?max_trades=50&start_after_time=(\\d+)&"
        "start_after_tradeid=0&get_descriptions=1&include_total=1&language=english&key=" +
        std::string(apiKey));
    std::smatch match;
    ASSERT_TRUE(std::regex_match(trades[0].target, match, firstTrade)) << trades[0].target;
    const auto seconds = [](auto point) {
        return std::chrono::duration_cast<std::chrono::seconds>(point.time_since_epoch()).count();
    };
    EXPECT_GE(std::stoll(match[1]), seconds(before));
    EXPECT_LE(std::stoll(match[1]), seconds(after));
    EXPECT_EQ(trades[1].target,
              "/IEconService/GetTradeHistory/v1/?max_trades=50&start_after_time=1677100000&"
              "start_after_tradeid=5820347862359877520&get_descriptions=1&include_total=1&"
              "language=english&key=" +
                  std::string(apiKey));
    for (const RecordedRequest& request : fake.requestsTo("buff"))
        EXPECT_NE(request.header("Cookie").find("session=1-abcdEFGHijklMNOP2045678901"),
                  std::string::npos)
            << request.target;
}

// With the store on, a purchase history whose pages list no market events cannot be kept: it is
// read from the site as without the store, every page it requested is counted, and the workbook
// is the one of a run without the store.
TEST(EndToEnd, WithTheStorePagesWithoutMarketEventsAreReadAndCounted) {
    FakeSites plainSites({.scenario = scenarioDir}), storeSites({.scenario = scenarioDir});
    TempDir plainDir, storeDir;
    const RunOutcome plain = runLinuxProgram(plainSites, plainDir);
    const RunOutcome stored = runLinuxProgram(storeSites, storeDir, "historyCache: true\n");
    ASSERT_EQ(stored.child.exitCode, 0) << stored.child.out;
    const std::vector<std::string> expected = {
        "steam市场记录: 购买历史页面没有市场事件，本次不再保存到本地历史记录",
        "steam市场记录: 本地历史记录提供了0条，从网站读取了2页",
        "本次运行从网站请求了6页历史记录，本地历史记录省去了0页",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::find(stored.console.begin(), stored.console.end(), line),
                  stored.console.end())
            << line << "\n"
            << stored.child.out;
    ASSERT_EQ(plain.workbooks.size(), 1u);
    ASSERT_EQ(stored.workbooks.size(), 1u);
    const WorkbookContents plainBook = readWorkbook(plain.workbooks[0]);
    WorkbookContents storeBook = readWorkbook(stored.workbooks[0]);
    ASSERT_EQ(storeBook.error, "");
    ASSERT_FALSE(plainBook.cells.empty());
    // The two fakes listen on ports of their own, which the links name.
    for (WorkbookCell& cell : storeBook.cells)
        if (cell.text.starts_with(storeSites.endpoints.buffOrigin))
            cell.text.replace(0, storeSites.endpoints.buffOrigin.size(),
                              plainSites.endpoints.buffOrigin);
    EXPECT_TRUE(storeBook.cells == plainBook.cells);

    // Without the setting the folder holds what it held before the store existed.
    const auto namesIn = [](const TempDir& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::string workbook = std::filesystem::path(plain.workbooks[0]).filename().string();
    EXPECT_EQ(namesIn(plainDir),
              (std::vector<std::string>{"config.txt", "cookies_buff.txt", "cookies_steam.txt",
                                        "crash.log", workbook}));
    EXPECT_TRUE(std::filesystem::exists(storeDir.file("skinledger-history.sqlite")));
}

TEST(EndToEnd, PurchaseEventsOfACompleteRun) {
    FakeSites fake({.scenario = scenarioDir});
    TempDir dir;
    const RunOutcome run = runLinuxProgram(fake, dir);
    std::vector<std::string> purchases;
    for (const std::string& event : events(run.log))
        if (event.find(R"("message":"purchase")") != std::string::npos)
            purchases.push_back(event);
    std::sort(purchases.begin(), purchases.end());
    auto purchase = [](const char* newID, int amount, int fee, const char* timeSold) {
        return std::string(R"({"level":"info","amount":"1","newID":")") + newID +
               R"(","paidAmount":)" + std::to_string(amount) + R"(,"paidFee":)" +
               std::to_string(fee) + R"(,"timeSold":")" + timeSold + R"(","message":"purchase"})";
    };
    EXPECT_EQ(purchases, (std::vector<std::string>{
                             purchase("29000000001", 1073, 161, "2023-02-16T06:26:40+08:00"),
                             purchase("29000000002", 280, 41, "2023-02-15T02:40:00+08:00"),
                             purchase("29000000004", 250, 37, "2023-02-13T22:53:20+08:00"),
                             purchase("29000000005", 600, 90, "2023-01-29T21:46:40+08:00"),
                             purchase("29000000011", 100, 15, "2022-12-03T00:53:20+08:00"),
                             purchase("29000000012", 50, 7, "2022-11-21T11:06:40+08:00"),
                         }));
}

TEST(EndToEnd, HistoryStopsEndWithTheirMessageAndThePrompt) {
    for (const Stop& stop : historyStops()) {
        SCOPED_TRACE(stop.name);
        TempDir scenario;
        writeTextFile(scenario.file("scenario.json"), scenarioWith(stop.route));
        FakeSites fake({.scenario = scenario.path});
        TempDir dir;
        const RunOutcome run = runLinuxProgram(fake, dir);
        expectStopped(run, fake, stop);
    }
}

// An answer without a length that its connection cuts short reads as whole over plain HTTP, so
// only its JSON shows the damage. (Over TLS, Windows reports the missing close_notify as a failed
// request, which stops the run as well.)
TEST(EndToEnd, AnswersCutShortStopTheRun) {
    const Stop stops[] = {
        {"trade history cut short",
         route("api", tradePath,
               R"("body": "{\"response\":{\"more\":true,\"trades\":[{\"tradeid\":\"1\"},",)"
               R"( "no_length": true)"),
         "steam返回的交易历史数据不完整或已损坏(可能是连接中断)，请稍后重试", 1},
        {"purchase history cut short",
         route("community", purchasePage(0),
               R"("body": "{\"success\":true,\"total_count\":150,\"purchases\":{\"1\":",)"
               R"( "no_length": true)"),
         "steam返回的购买历史数据不完整或已损坏(可能是连接中断)，请稍后重试", 2},
    };
    for (const Stop& stop : stops) {
        SCOPED_TRACE(stop.name);
        TempDir scenario;
        writeTextFile(scenario.file("scenario.json"), scenarioWith(stop.route));
        FakeSites fake({.scenario = scenario.path});
        TempDir dir;
        expectStopped(runLinuxProgram(fake, dir), fake, stop);
    }
}

// A page read from the complete run's fixtures, changed by replacing texts in it.
std::string fixtureChanged(const char* name,
                           const std::vector<std::pair<std::string, std::string>>& changes) {
    std::string text = readTextFile(scenarioDir + "/" + name);
    for (const auto& [from, to] : changes)
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
    return text;
}

std::string tradeTarget(const std::string& time, const std::string& tradeID) {
    return std::string(tradePath) + "?max_trades=50&start_after_time=" + time +
           "&start_after_tradeid=" + tradeID +
           "&get_descriptions=1&include_total=1&language=english&key=" + apiKey;
}

// The lines of the console that start with the text given.
std::vector<std::string> linesStarting(const RunOutcome& run, const std::string& start) {
    std::vector<std::string> found;
    for (const std::string& line : run.console)
        if (line.starts_with(start))
            found.push_back(line);
    return found;
}

std::string rateLimitWait(int seconds, int wait) {
    return "steam请求过于频繁(HTTP 429)，等待" + std::to_string(seconds) + "秒后重试(第" +
           std::to_string(wait) + "次，最多4次)";
}

// How the sites answer, and what the run makes of it: the workbook with its sale rows, or the
// stop's message; the requests each site received (the BUFF and Community ones with the account
// checks'); the lines that announce waits on a rate limit.
struct SiteBehaviour {
    const char* name;
    std::vector<std::string> routes; // over those of the complete run
    std::vector<std::pair<std::string, std::string>>
        bodies;       // files for the routes' "body_file", beside scenario.json
    const char* stop; // the last line before the prompt; nullptr: a workbook
    std::size_t rows; // sale rows of the workbook
    std::size_t buffRequests, tradeRequests, communityRequests;
    std::vector<std::string> waits;
};

std::vector<SiteBehaviour> siteBehaviours() {
    const std::string buffPage2 = readTextFile(scenarioDir + "/buff_page2.html");
    const std::size_t olderRow = buffPage2.rfind("<tr>", buffPage2.find("2023-01-31 23:59:59"));
    const std::string notEnding =
        buffPage2.substr(0, olderRow) + buffPage2.substr(buffPage2.find("</tr>", olderRow) + 6);
    const std::string lastTrade = "5820347862359877520";
    const std::string tooMany = R"("status": 429, "headers": [["Content-Type", "text/html"]],)"
                                R"( "body": "<html><h1>Too Many Requests</h1></html>")";
    const std::string nullAnswer =
        R"("status": 429, "headers": [["Content-Type", "application/json"]], "body": "null")";
    return {
        {"the complete run", {}, {}, nullptr, 6, 3, 2, 3, {}},
        // The trade history answers its second request with its first page again.
        {"a trade page that does not move the cursor",
         {route("api", tradeTarget("1677100000", lastTrade), R"("body_file": "trade_page1.json")")},
         {},
         "steam返回的交易历史翻页异常(返回的还是上一页)，请稍后重试",
         0,
         3,
         2,
         1,
         {}},
        // Time stamps in milliseconds going back in time: read on as the seconds are.
        {"trade times in milliseconds",
         {route("api", tradePath, R"("max_hits": 1, "body_file": "trade_ms.json")"),
          route("api", tradeTarget("1677100000000", lastTrade),
                R"("body_file": "trade_page2.json")")},
         {{"trade_ms.json", fixtureChanged("trade_page1.json", {{"1677200000", "1677200000000"},
                                                                {"1677100000", "1677100000000"}})}},
         nullptr,
         6,
         3,
         2,
         3,
         {}},
        // BUFF's second page ends at a row, its connection closed cleanly.
        {"a BUFF page cut at a row",
         {route("buff", buffPage(2),
                R"("body_file": "buff2.html", "no_length": true, "cut_body_at": )" +
                    std::to_string(buffPage2.find("</tr>", buffPage2.find("list_tb_csgo")) + 5))},
         {{"buff2.html", buffPage2}},
         "buff返回的出售历史页面不完整(可能是连接中断)，请稍后重试",
         0,
         3,
         0,
         1,
         {}},
        // BUFF serves its pages in a circle: 1, then one of its own, then 1 again.
        {"BUFF pages in a circle",
         {route("buff", buffPage(2), R"("body_file": "buff2.html")"),
          route("buff", buffPage(3), R"("body_file": "buff_page1.html")")},
         {{"buff2.html", notEnding}},
         "buff返回的出售历史页面与前面读过的页面重复(翻页异常)，请稍后重试",
         0,
         4,
         0,
         1,
         {}},
        // The purchase history shrinks between its two pages.
        {"a purchase total that shrinks",
         {route("community", purchasePage(100), R"("body_file": "p2.json")")},
         {{"p2.json", fixtureChanged("purchases_page2.json",
                                     {{"\"total_count\":150", "\"total_count\":120"}})}},
         "steam的购买历史在读取期间发生了变化，请重试",
         0,
         3,
         2,
         3,
         {}},
        // Listings created and cancelled fill the second page: read on to the third.
        {"a purchase page of events only",
         {route("community", purchasePage(0), R"("body_file": "p1.json")"),
          route("community", purchasePage(100), R"("body_file": "events.json")"),
          route("community", purchasePage(200), R"("body_file": "p3.json")")},
         {{"p1.json", fixtureChanged("purchases_page1.json",
                                     {{"\"total_count\":150", "\"total_count\":250"}})},
          {"events.json",
           R"({"success":true,"total_count":250,"start":100,"events":[{"listingid":"1",)"
           R"("purchaseid":"0","event_type":1,"time_event":1676450000}],"purchases":[]})"},
          {"p3.json", fixtureChanged("purchases_page2.json",
                                     {{"\"total_count\":150", "\"total_count\":250"}})}},
         nullptr,
         6,
         3,
         2,
         4,
         {}},
        // Rate limits waited out: twice, then the page; five times, the run stops as before.
        {"purchase page answered 429 twice",
         {route("community", purchasePage(0), nullAnswer + R"(, "max_hits": 2)"),
          route("community", purchasePage(0), R"("body_file": "purchases_page1.json")")},
         {},
         nullptr,
         6,
         3,
         2,
         5,
         {rateLimitWait(60, 1), rateLimitWait(120, 2)}},
        {"purchase page answered 429 five times",
         {route("community", purchasePage(0), nullAnswer + R"(, "max_hits": 5)"),
          route("community", purchasePage(0), R"("body_file": "purchases_page1.json")")},
         {},
         "steam历史记录状态不正常",
         0,
         3,
         2,
         6,
         {rateLimitWait(60, 1), rateLimitWait(120, 2), rateLimitWait(240, 3),
          rateLimitWait(480, 4)}},
        {"trade page answered 429 twice",
         {route("api", tradePath, tooMany + R"(, "max_hits": 2)"),
          route("api", tradePath, R"("max_hits": 1, "body_file": "trade_page1.json")")},
         {},
         nullptr,
         6,
         3,
         4,
         3,
         {rateLimitWait(60, 1), rateLimitWait(120, 2)}},
        {"BUFF page answered 429 once",
         {route("buff", buffPage(1), tooMany + R"(, "max_hits": 1)"),
          route("buff", buffPage(1), R"("body_file": "buff_page1.html")")},
         {},
         nullptr,
         6,
         4,
         2,
         3,
         {"buff请求过于频繁(HTTP 429)，等待60秒后重试(第1次，最多4次)"}},
    };
}

// One run against the sites as they behave; a failed assertion ends this run's checks only.
void expectOutcome(const SiteBehaviour& site) {
    TempDir scenario;
    writeTextFile(scenario.file("scenario.json"), scenarioOver(scenarioDir, site.routes));
    for (const auto& [name, bytes] : site.bodies)
        writeTextFile(scenario.file(name), bytes);
    FakeSites fake({.scenario = scenario.path});
    TempDir dir;
    const RunOutcome run = runLinuxProgram(fake, dir);
    EXPECT_EQ(fake.requestsTo("buff").size(), site.buffRequests);
    EXPECT_EQ(fake.requestsTo("api").size(), site.tradeRequests);
    EXPECT_EQ(fake.requestsTo("community").size(), site.communityRequests);
    std::vector<std::string> waits = linesStarting(run, "steam请求过于频繁");
    for (const std::string& line : linesStarting(run, "buff请求过于频繁"))
        waits.push_back(line);
    EXPECT_EQ(waits, site.waits);
    ASSERT_GE(run.console.size(), 2u) << run.child.out;
    EXPECT_EQ(run.console.back(), prompt);
    if (site.stop != nullptr) {
        EXPECT_EQ(run.console[run.console.size() - 2], site.stop);
        EXPECT_TRUE(run.workbooks.empty());
        return;
    }
    ASSERT_EQ(run.workbooks.size(), 1u) << run.child.out;
    int lastRow = 0;
    for (const WorkbookCell& cell : readWorkbook(run.workbooks[0]).cells)
        lastRow = std::max(lastRow, cell.row);
    EXPECT_EQ(static_cast<std::size_t>(lastRow - 1), site.rows);
}

TEST(EndToEnd, SiteBehavioursEndInAWorkbookOrAStop) {
    for (const SiteBehaviour& site : siteBehaviours()) {
        SCOPED_TRACE(site.name);
        expectOutcome(site);
    }
}

TEST(EndToEnd, TradeHistoryFailureShowsAndLogsTheKeyMasked) {
    TempDir scenario;
    writeTextFile(scenario.file("scenario.json"),
                  scenarioWith(route("api", tradePath, R"("close_without_answer": true)")));
    FakeSites fake({.scenario = scenario.path});
    TempDir dir;
    const RunOutcome run = runLinuxProgram(fake, dir);
    ASSERT_GE(run.console.size(), 2u) << run.child.out;
    const std::string& message = run.console[run.console.size() - 2];
    EXPECT_NE(message.find(std::string("&key=") + maskedApiKey), std::string::npos) << message;
    const std::string errorText =
        message.substr(message.find("错误代码:") + std::string("错误代码:").size());
    const std::vector<std::string> logged = events(run.log);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), R"({"level":"error","error":")" + errorText +
                                 R"(","message":"GetTradeHistory error"})");
}

TEST(EndToEnd, PurchaseHistoryFailureLogsItsErrorText) {
    TempDir scenario;
    writeTextFile(
        scenario.file("scenario.json"),
        scenarioWith(route("community", purchasePage(0), R"("close_without_answer": true)")));
    FakeSites fake({.scenario = scenario.path});
    TempDir dir;
    const RunOutcome run = runLinuxProgram(fake, dir);
    ASSERT_GE(run.console.size(), 2u) << run.child.out;
    const std::string& message = run.console[run.console.size() - 2];
    const std::string shown = "steam记录获取异常，请稍后重试或更换快速稳定的代理 错误代码:";
    ASSERT_TRUE(message.starts_with(shown + "GET ")) << message;
    const std::vector<std::string> logged = events(run.log);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back(), R"({"level":"error","error":")" + message.substr(shown.size()) +
                                 R"(","message":"steamHistory error"})");
}

} // namespace

} // namespace skinledger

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

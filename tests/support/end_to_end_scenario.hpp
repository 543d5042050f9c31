// The end-to-end scenario that both the Linux program and the Windows one (under Wine) run: the
// fixtures of a complete run, the history stops that differ from it in one route, and the reading
// of a finished run (console lines, events, workbooks).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/child_process.hpp"
#include "support/fake_sites.hpp"

namespace skinledger {

namespace endToEnd {

inline const std::string scenarioDir = SKINLEDGER_TESTS_DIR "/fixtures/fake_sites/end_to_end";
inline constexpr const char* apiKey = "0123456789ABCDEF0123456789ABCDEF";
inline constexpr const char* maskedApiKey = "****************************CDEF";
inline constexpr const char* prompt = "请按任意键退出(此操作会同时关闭程序)";
// The run's local zone: eight hours ahead of UTC all year.
inline constexpr const char* zone = "CST-8";

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

inline std::string buffPage(int number) {
    return "/market/sell_order/history?game=csgo&state=success&page_num=" + std::to_string(number) +
           "&page_size=100";
}

inline std::string purchasePage(int offset) {
    return "/market/myhistory/render/?query=&start=" + std::to_string(offset) +
           "&count=100&norender=1";
}

inline const char* const tradePath = "/IEconService/GetTradeHistory/v1/";

struct RunOutcome {
    ChildResult child;
    std::vector<std::string> console;
    std::string log; // this run's runLog
    std::vector<std::string> workbooks;
};

// The settings and both cookie files of the scenario, into the run's working directory.
inline void writeInputs(const std::string& directory) {
    for (const char* name : {"config.txt", "cookies_buff.txt", "cookies_steam.txt"})
        writeTextFile(directory + "/" + name, readTextFile(scenarioDir + "/" + name));
}

// What a finished run left: its console, its runLog (removed once read) and the workbooks in its
// working directory.
inline RunOutcome outcomeOf(ChildResult child, const std::string& runLogPath,
                            const std::string& directory) {
    RunOutcome run;
    run.child = std::move(child);
    run.console = lines(run.child.out);
    run.log = readTextFile(runLogPath);
    std::filesystem::remove(runLogPath);
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        if (entry.path().extension() == ".xlsx")
            run.workbooks.push_back(entry.path().string());
    return run;
}

// Runs the Linux test executable in a fresh directory holding the settings (with the lines of
// `moreSettings` after the scenario's) and both cookie files, in the scenario's zone, with a runLog
// of its own.
inline RunOutcome runLinuxProgram(const FakeSites& fake, const TempDir& dir,
                                  const std::string& moreSettings = "") {
    writeInputs(dir.path);
    if (!moreSettings.empty())
        writeTextFile(dir.file("config.txt"), readTextFile(dir.file("config.txt")) + moreSettings);
    const std::string logName = "end_to_end_" + std::to_string(::getpid()) + "_" +
                                std::filesystem::path(dir.path).filename().string();
    const std::string logPath =
        (std::filesystem::path(SKINLEDGER_TESTABLE_EXE).parent_path() / (logName + ".log"))
            .string();
    auto env = fake.childEnv();
    env.emplace_back("TZ", zone);
    // A temporary directory the executable does not lie in, so runLog stays beside it even when
    // the build itself sits under the system's temporary directory.
    env.emplace_back("TMPDIR", dir.path);
    ChildResult child = runChild(SKINLEDGER_TESTABLE_EXE, {.argv0 = logName,
                                                           .env = env,
                                                           .unsetEnv = FakeSites::childUnsetEnv(),
                                                           .workingDirectory = dir.path,
                                                           .input = "\n"});
    return outcomeOf(std::move(child), logPath, dir.path);
}

// The messages of the run's events, in order, each with its fields but without the time.
inline std::vector<std::string> events(const std::string& log) {
    static const std::regex time(R"("time":"[^"]*",)");
    std::vector<std::string> result;
    for (const std::string& line : lines(log))
        result.push_back(std::regex_replace(line, time, ""));
    return result;
}

// A scenario.json route.
inline std::string route(const char* site, const std::string& path, const std::string& answer) {
    return std::string("{\"site\": \"") + site + "\", \"path\": \"" + path + "\", " + answer + "}";
}

// The complete run's scenario with one route over it: put first, or in the place of the complete
// run's route of the same site and path.
inline std::string scenarioWith(const std::string& route) {
    return scenarioOver(scenarioDir, {route});
}

// The stops: each a scenario of its own that differs from the complete run in one route.
struct Stop {
    const char* name;
    std::string route;   // scenario.json route put before those of the complete run
    const char* message; // the last line before the prompt (a prefix when it ends in "...")
    std::size_t tradeRequests;
};

inline std::vector<Stop> historyStops() {
    const std::string unreadableTime =
        R"("body": "<html><table><tbody class=\"list_tb_csgo\"><tr><td><div class=\"name-cont\">)"
        R"(<a href=\"/goods/1\"><span class=\"textOne\">AK-47</span></a></div>)"
        R"(<div data-origin=\"selling-history\" data-assetid=\"1\"></div>)"
        R"(<span data-original-currency=\"CNY\" data-price=\"1\"></span></td>)"
        R"(<td class=\"c_Gray t_Left\">昨天 12:00</td></tr></tbody></table></html>")";
    return {
        {"BUFF time text unreadable", route("buff", buffPage(1), unreadableTime),
         "无法识别buff的交易时间: 昨天 12:00 请联系开发人员", 0},
        {"BUFF page not a sell history page",
         route("buff", buffPage(1),
               R"("body": "<html><body><div class=\"login\">请先登录</div></body></html>")"),
         "buff返回的不是出售历史记录页面，请重新导出buff的cookie后重试，或稍后再试", 0},
        {"BUFF request failure", route("buff", buffPage(1), R"("close_without_answer": true)"),
         "buff记录获取异常，请稍后重试 错误代码:GET ...", 0},
        // One request and its three retries.
        {"trade history failing four times",
         route("api", tradePath, R"("close_without_answer": true)"),
         "steam记录获取异常，请稍后重试或更换快速稳定的代理 错误代码:GET ...", 4},
        {"purchase history success false",
         route("community", purchasePage(0), R"("body": "{\"success\":false,\"total_count\":0}")"),
         "steam历史记录状态不正常", 2},
        // Answers that, taken as they come, would end a history early and leave sales unlinked.
        {"BUFF serving the same page again",
         route("buff", buffPage(2), R"("body_file": "buff_page1.html")"),
         "buff返回的不是出售历史记录页面，请重新导出buff的cookie后重试，或稍后再试", 0},
        {"trade history answered by an error page",
         route("api", tradePath, R"("status": 503, "body": "<html>Service Unavailable</html>")"),
         "steam返回的不是交易历史数据(可能是错误页面或登录页面)，请稍后重试", 1},
        {"purchase history without purchases",
         route("community", purchasePage(0), R"("body": "{\"success\":true,\"total_count\":150}")"),
         "steam返回的购买历史数据缺少购买记录或总数，请稍后重试", 2},
        // One request and its three retries, each answered with an empty history.
        {"trade history answered empty", route("api", tradePath, R"("body": "{\"response\":{}}")"),
         "steam返回了空的交易历史，请稍后重试，并检查Steam Web API Key是否有效", 4},
        {"purchase history empty before its total",
         route("community", purchasePage(0),
               R"("body": "{\"success\":true,\"total_count\":160,\"purchases\":[]}")"),
         "steam返回的购买历史数据为空(还没有读到总数)，请稍后重试", 2},
    };
}

// A stopped run: its message, then the prompt; no workbook; the trade requests made; the key
// nowhere in the clear.
inline void expectStopped(const RunOutcome& run, const FakeSites& fake, const Stop& stop) {
    EXPECT_EQ(run.child.exitCode, 0);
    ASSERT_GE(run.console.size(), 2u) << run.child.out;
    EXPECT_EQ(run.console.back(), prompt);
    const std::string& message = run.console[run.console.size() - 2];
    const std::string wanted = stop.message;
    if (wanted.ends_with("..."))
        EXPECT_TRUE(message.starts_with(wanted.substr(0, wanted.size() - 3))) << message;
    else
        EXPECT_EQ(message, wanted);
    EXPECT_TRUE(run.workbooks.empty()) << "a stopped run writes no workbook";
    EXPECT_EQ(fake.requestsTo("api").size(), stop.tradeRequests);
    EXPECT_EQ(run.child.out.find(apiKey), std::string::npos);
    EXPECT_EQ(run.log.find(apiKey), std::string::npos);
}

} // namespace endToEnd

} // namespace skinledger

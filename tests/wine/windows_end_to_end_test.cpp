// The Windows test executable under Wine against the loopback fake sites over HTTPS: the complete
// run gives what the Linux program gives on the same scenario, to the workbook's bytes, and takes
// none of the DLLs planted beside it; the history stops end as on Linux; a certificate the given
// CA did not sign fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/end_to_end_scenario.hpp"
#include "support/fake_sites.hpp"
#include "support/workbook_reader.hpp"
#include "wine/planted_dlls.hpp"
#include "wine/wine.hpp"

namespace skinledger {

namespace {

using namespace endToEnd;

// Runs a copy of the Windows test executable (in a folder of its own, so that its runLog is this
// run's, or beside the planted DLLs) in a working folder with a Chinese name and a blank, trusting
// the given CA file.
RunOutcome runWindowsProgram(const FakeSites& fake, const TempDir& dir, const std::string& caFile,
                             const PlantedFolder* planted = nullptr) {
    const std::string working = dir.path + "/交易 记录";
    std::filesystem::create_directory(working);
    writeInputs(working);
    const TempDir programDir;
    const std::string exe =
        copyInto(windowsTestable(), planted ? planted->folder.path : programDir.path,
                 "skinledger_testable.exe");
    auto env = fake.childEnv();
    for (auto& [name, value] : env)
        if (name == "SKINLEDGER_TEST_CA_FILE")
            value = windowsPathOf(caFile);
    env.emplace_back("TZ", zone);
    ChildOptions options{.env = env,
                         .unsetEnv = FakeSites::childUnsetEnv(),
                         .workingDirectory = working,
                         .input = "\n"};
    if (planted)
        planted->preferPlanted(options);
    ChildResult child = runUnderWine(exe, options);
    return outcomeOf(std::move(child), exe + ".log", working);
}

RunOutcome runWindowsProgram(const FakeSites& fake, const TempDir& dir) {
    return runWindowsProgram(fake, dir, fake.caFile);
}

// The console without what depends on the moment of the run: the trade cursor's start and the
// workbook's time.
std::vector<std::string> timeless(std::vector<std::string> console) {
    static const std::regex now("交易时间是在\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d之前");
    static const std::regex workbook(" \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.xlsx$");
    for (std::string& line : console) {
        if (line.starts_with("开始获取steam 第1页交易历史数据"))
            line = std::regex_replace(line, now, "交易时间是在<now>之前");
        line = std::regex_replace(line, workbook, " <time>.xlsx");
    }
    return console;
}

// The events in order with the purchases (whose order within a page is not fixed) as a
// placeholder, then the purchases sorted.
std::vector<std::string> eventsInOrder(const std::string& log) {
    std::vector<std::string> ordered, purchases;
    for (const std::string& event : events(log)) {
        const bool purchase = event.ends_with(R"("message":"purchase"})");
        ordered.push_back(purchase ? "<purchase>" : event);
        if (purchase)
            purchases.push_back(event);
    }
    std::sort(purchases.begin(), purchases.end());
    ordered.insert(ordered.end(), purchases.begin(), purchases.end());
    return ordered;
}

// Each request as text, with the run's moment taken out.
std::vector<std::string> requestsSeen(const FakeSites& fake) {
    const std::regex firstTradeCursor("start_after_time=\\d+&start_after_tradeid=0&");
    std::vector<std::string> result;
    for (const RecordedRequest& request : fake.requests()) {
        std::string text = request.listener + " " + request.site + " " + request.method + " " +
                           std::regex_replace(request.target, firstTradeCursor, "<cursor>&");
        for (const auto& [name, value] : request.headers)
            text += "\n" + name + ": " + value;
        result.push_back(text);
    }
    return result;
}

std::vector<std::string> cellsOf(const std::string& workbook) {
    const WorkbookContents book = readWorkbook(workbook);
    std::vector<std::string> cells{book.error};
    for (const WorkbookCell& cell : book.cells)
        cells.push_back(cell.ref + " " + std::to_string(static_cast<int>(cell.kind)) + " " +
                        cell.text);
    return cells;
}

TEST(WindowsEndToEnd, CompleteRunOverHttpsGivesWhatTheLinuxProgramGives) {
    // One fake for both runs, since the workbook holds its addresses; each run reads the first
    // trade page once.
    TempDir scenario;
    writeTextFile(scenario.file("scenario.json"),
                  scenarioWith(route("api", tradePath,
                                     R"("max_hits": 2, "headers": [["Content-Type", )"
                                     R"("application/json"]], "body_file": "trade_page1.json")")));
    FakeSites fake({.scenario = scenario.path, .tls = true});
    TempDir linuxDir, windowsDir;
    const RunOutcome linux = runLinuxProgram(fake, linuxDir);
    const std::size_t linuxRequests = fake.requests().size();
    const RunOutcome windows = runWindowsProgram(fake, windowsDir);
    ASSERT_EQ(linux.child.exitCode, 0) << linux.child.out;
    ASSERT_EQ(windows.child.exitCode, 0) << windows.child.out << windows.child.err;

    EXPECT_EQ(timeless(windows.console), timeless(linux.console));
    EXPECT_EQ(windows.console.back(), prompt);
    EXPECT_EQ(eventsInOrder(windows.log), eventsInOrder(linux.log));
    EXPECT_EQ(windows.log.find(apiKey), std::string::npos);
    const std::vector<std::string> seen = requestsSeen(fake);
    const auto windowsFirst = seen.begin() + static_cast<std::ptrdiff_t>(linuxRequests);
    EXPECT_EQ(std::vector<std::string>(windowsFirst, seen.end()),
              std::vector<std::string>(seen.begin(), windowsFirst));

    ASSERT_EQ(windows.workbooks.size(), 1u);
    ASSERT_EQ(linux.workbooks.size(), 1u);
    const std::string name = std::filesystem::path(windows.workbooks[0]).filename().string();
    EXPECT_TRUE(name.starts_with("小明的饰品店 ")) << name;
    EXPECT_EQ(cellsOf(windows.workbooks[0]), cellsOf(linux.workbooks[0]));
    EXPECT_TRUE(readTextFile(windows.workbooks[0]) == readTextFile(linux.workbooks[0]))
        << "the workbooks differ in their bytes";
}

// DLLs planted beside the program under the names of system DLLs are never loaded, through the
// TLS handshakes and every page of a complete run: the system's own do the work (a stub would
// fail the run), and none of the stubs marks its loading.
TEST(WindowsEndToEnd, CompleteRunTakesNoneOfTheDllsPlantedBesideIt) {
    FakeSites fake({.scenario = scenarioDir, .tls = true});
    const PlantedFolder planted;
    TempDir dir;
    const RunOutcome run = runWindowsProgram(fake, dir, fake.caFile, &planted);
    EXPECT_EQ(run.child.exitCode, 0) << run.child.out << run.child.err;
    EXPECT_EQ(run.workbooks.size(), 1u) << run.child.out;
    EXPECT_EQ(planted.loaded(), std::vector<std::string>{});
}

TEST(WindowsEndToEnd, HistoryStopsOverHttpsEndWithTheirMessageAndThePrompt) {
    for (const Stop& stop : historyStops()) {
        SCOPED_TRACE(stop.name);
        TempDir scenario;
        writeTextFile(scenario.file("scenario.json"), scenarioWith(stop.route));
        FakeSites fake({.scenario = scenario.path, .tls = true});
        TempDir dir;
        expectStopped(runWindowsProgram(fake, dir), fake, stop);
    }
}

// Wine's Schannel accepts any certificate when left to the system store; with the CA file given,
// a certificate of another CA must fail before any request is sent.
TEST(WindowsEndToEnd, CertificateOfAnotherAuthorityFails) {
    FakeSites fake({.scenario = scenarioDir, .tls = true});
    FakeSites other({.scenario = scenarioDir, .tls = true});
    TempDir dir;
    const RunOutcome run = runWindowsProgram(fake, dir, other.caFile);
    EXPECT_EQ(run.child.exitCode, 0);
    ASSERT_GE(run.console.size(), 2u) << run.child.out;
    EXPECT_EQ(run.console.back(), prompt);
    EXPECT_TRUE(run.console[run.console.size() - 2].starts_with("获取不到账号ID")) << run.child.out;
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_TRUE(run.workbooks.empty());
}

} // namespace

} // namespace skinledger

// Whole runs in which one allocation of 4 KiB or more fails, each such allocation of a run in
// turn: every run ends in order, with the prompt, no crash report, no temporary file left and the
// workbook of an earlier run as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/out_of_memory.hpp"
#include "support/child_process.hpp"
#include "support/fake_sites.hpp"
#include "support/isolated_run.hpp"
#include "support/sample_run.hpp"

namespace skinledger {

namespace {

// Under AddressSanitizer the program's allocator is the sanitizer's, which no shim replaces.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr const char* prompt = "请按任意键退出(此操作会同时关闭程序)\n";
constexpr const char* earlierWorkbook = "an earlier run's workbook";

// 2,000 sales, 200 of them linked to their trade and purchase: every stage's allocations, few
// enough of them that each can fail in turn.
std::vector<SampleRoute> sweptRun() {
    return sampleRunRoutes(20, 4, 2);
}

// The workbook names a run starting now may give its workbook, in the run's zone (eight hours
// ahead of UTC): a run takes well under the few seconds covered.
std::vector<std::string> workbookNamesFromNow() {
    std::vector<std::string> names;
    const std::time_t now = std::time(nullptr) + 8 * 3600;
    for (std::time_t at = now; at < now + 4; ++at) {
        std::tm fields{};
        ::gmtime_r(&at, &fields);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &fields);
        names.push_back(std::string("小明的饰品店 ") + text + ".xlsx");
    }
    return names;
}

struct SweptRun {
    ChildResult child;
    std::string crashLog;
    std::vector<std::string> leftovers; // files the run left besides its inputs and workbooks
    std::vector<std::string> workbooks; // those that are no longer the earlier run's
};

// One run in a fresh folder that holds an earlier run's workbook under every name this run may
// give its own; failAt 0 fails nothing.
SweptRun runFailing(const FakeSites& fake, const std::string& logName, long failAt,
                    const std::string& countFile = {}) {
    TempDir dir;
    writeSampleRunInputs(dir.path);
    const std::vector<std::string> names = workbookNamesFromNow();
    for (const std::string& name : names)
        writeTextFile(dir.file(name), earlierWorkbook);
    auto env = fake.childEnv();
    env.insert(env.end(), {{"TZ", "CST-8"},
                           {"TMPDIR", dir.path},
                           {"LD_PRELOAD", SKINLEDGER_FAILING_ALLOCATION},
                           {"SKINLEDGER_FAIL_ALLOCATION", std::to_string(failAt)}});
    if (!countFile.empty())
        env.emplace_back("SKINLEDGER_ALLOCATION_COUNT", countFile);
    SweptRun run;
    run.child = runChild(SKINLEDGER_TESTABLE_EXE, {.argv0 = logName,
                                                   .env = env,
                                                   .unsetEnv = FakeSites::childUnsetEnv(),
                                                   .workingDirectory = dir.path,
                                                   .input = "\n"});
    run.crashLog = readTextFile(dir.file("crash.log"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".xlsx")) {
            if (readTextFile(entry.path().string()) != earlierWorkbook)
                run.workbooks.push_back(readTextFile(entry.path().string()));
        } else if (name != "config.txt" && name != "cookies_buff.txt" &&
                   name != "cookies_steam.txt" && name != "crash.log" && !name.ends_with(".log")) {
            run.leftovers.push_back(name);
        }
    }
    return run;
}

// The output without the two texts that carry the time of the run: the first trade page's cursor
// and the workbook's name.
std::string withoutRunTimes(const std::string& output) {
    static const std::regex times("第1页交易历史数据 交易时间是在[^\n]*|文件名为[^\n]*");
    return std::regex_replace(output, times, "<time>");
}

std::string lastLineBeforePrompt(const std::string& output) {
    const std::string before = output.substr(0, output.size() - std::string_view(prompt).size());
    const std::size_t start = before.rfind('\n', before.size() - 2);
    return before.substr(start == std::string::npos ? 0 : start + 1);
}

// What is wrong with a run that met a failed allocation; empty when it ended in order: either
// whole, with the very workbook of a run without failures, or stopped, with no workbook.
std::string faultOf(const SweptRun& run, const std::string& wholeOutput,
                    const std::string& wholeWorkbook) {
    if (run.child.exitCode != 0)
        return "exit status " + std::to_string(run.child.exitCode);
    if (!run.child.out.ends_with(prompt))
        return "no prompt at the end";
    if (!run.crashLog.empty())
        return "a crash report: " + run.crashLog;
    if (!run.leftovers.empty())
        return "left " + run.leftovers.front();
    const bool whole = withoutRunTimes(run.child.out) == withoutRunTimes(wholeOutput);
    if (whole && (run.workbooks.size() != 1 || run.workbooks[0] != wholeWorkbook))
        return "a whole run without its whole workbook";
    if (whole)
        return {};
    if (!run.workbooks.empty())
        return "a workbook from a stopped run";
    // The stop says what happened: not a fault of the sites or of the user's files.
    const std::string stopLine = lastLineBeforePrompt(run.child.out);
    if (stopLine.find(outOfMemoryReason) == std::string::npos)
        return "a stop that does not say memory ran out: " + stopLine;
    return {};
}

TEST(OutOfMemory, EveryLargeAllocationOfARunFailingInTurnEndsTheRunInOrder) {
    if (sanitized)
        GTEST_SKIP() << "the sanitizers' allocator cannot be preloaded over";
    TempDir scenario;
    writeSampleScenario(scenario.path, sweptRun());
    FakeSites fake({.scenario = scenario.path});
    // Every run's events in one runLog of the test's own, beside the executable.
    const IsolatedRun log(SKINLEDGER_TESTABLE_EXE);

    const SweptRun whole = runFailing(fake, log.name, 0, scenario.file("count"));
    ASSERT_EQ(whole.workbooks.size(), 1u) << whole.child.out;
    ASSERT_NE(whole.child.out.find("buff指定时间内历史总记录数是2000条"), std::string::npos)
        << whole.child.out;
    ASSERT_EQ(faultOf(whole, whole.child.out, whole.workbooks[0]), "");
    const long allocations = std::stol(readTextFile(scenario.file("count")));
    ASSERT_GT(allocations, 100);

    std::atomic<long> next{1};
    std::mutex faultsLock;
    std::vector<std::string> faults;
    const auto sweep = [&] {
        for (long n = next++; n <= allocations; n = next++) {
            const std::string fault =
                faultOf(runFailing(fake, log.name, n), whole.child.out, whole.workbooks[0]);
            if (fault.empty())
                continue;
            std::lock_guard lock(faultsLock);
            faults.push_back("allocation " + std::to_string(n) + ": " + fault);
        }
    };
    std::thread second(sweep);
    sweep();
    second.join();
    EXPECT_EQ(faults, std::vector<std::string>{}) << allocations << " allocations swept";
}

} // namespace

} // namespace skinledger

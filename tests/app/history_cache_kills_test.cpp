// Runs with the history store killed (SIGKILL, nothing of the program runs after it) at points
// spread over their commits and their page requests: the next run always ends in the workbook of
// a run without the store, and never finds the store broken. A first run is killed on an empty
// store, a second one on the store of a complete first run with a month of new records to read.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <thread>

#include "platform/platform.hpp"
#include "support/history_site.hpp"

namespace skinledger {

namespace {

constexpr std::int64_t day = 86400;
const std::int64_t now = platform::now().seconds;
const std::int64_t firstRun = now - 30 * day;
constexpr int pointsPerKind = 13; // of each kind in each of the two phases: 52 kills in all

HistoryShape history(bool withTheMonth) {
    HistoryShape shape{.seed = 11,
                       .newest = firstRun - 3600,
                       .spanDays = 300,
                       .sales = 150,
                       .trades = 200,
                       .events = 300};
    if (withTheMonth)
        shape.later = {{.days = 30, .sales = 30, .trades = 60, .events = 80}};
    return shape;
}

std::size_t linesIn(const std::string& path) {
    std::ifstream file(path);
    std::size_t lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

// Kills the run once the fake has received its nth request of the run.
std::function<void(int)> killAtRequest(const HistorySite& site, std::size_t nth,
                                       std::thread& watcher) {
    const std::string log = site.fake->stateDir + "/requests.jsonl";
    const std::size_t before = linesIn(log);
    return [log, before, nth, &watcher](int pid) {
        watcher = std::thread([=] {
            while (linesIn(log) < before + nth && ::kill(pid, 0) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ::kill(pid, SIGKILL);
        });
    };
}

struct Phase {
    const char* what;
    bool storeBefore; // a complete first run before the killed one
};

void PrintTo(const Phase& phase, std::ostream* out) {
    *out << phase.what;
}

class HistoryCacheKills : public ::testing::TestWithParam<Phase> {
protected:
    // What the killed runs start from: the directory holds the store of the runs before.
    void prepare(const std::string& directory) {
        if (GetParam().storeBefore) {
            site.serve(history(false));
            EXPECT_EQ(site.run(directory, firstRun).child.exitCode, 0);
        }
        site.serve(history(true));
    }
    // After the kill: the next run reads what a run without the store reads.
    void expectCompletes(const std::string& directory, const std::string& point) {
        const HistoryRun next = site.run(directory, now + 60);
        EXPECT_EQ(next.child.exitCode, 0) << point << "\n" << next.child.out;
        EXPECT_TRUE(next.sheet == reference.sheet) << point << "\n" << next.child.out;
        EXPECT_TRUE(next.strings == reference.strings) << point;
        EXPECT_EQ(next.child.out.find("已改名为"), std::string::npos) << point << next.child.out;
    }

    HistorySite site{history(true)};
    HistoryRun reference = site.fullRead(now + 60);
};

TEST_P(HistoryCacheKills, AKilledRunLeavesAStoreTheNextRunEndsInAFullReadWith) {
    // A run that goes through shows how many writes and requests there are to kill at.
    TempDir probe;
    prepare(probe.path);
    const std::string countFile = probe.file("writes");
    const HistoryRun whole =
        site.run(probe.path, now, {}, {.env = {{"SKINLEDGER_TEST_WRITE_COUNT_FILE", countFile}}});
    ASSERT_EQ(whole.child.exitCode, 0) << whole.child.out;
    const long writes = std::stol(readTextFile(countFile));
    ASSERT_GT(writes, pointsPerKind);
    for (int n = 0; n < pointsPerKind; ++n) {
        TempDir dir;
        prepare(dir.path);
        const long at = 1 + n * (writes - 1) / (pointsPerKind - 1);
        const HistoryRun killed = site.run(
            dir.path, now, {}, {.env = {{"SKINLEDGER_TEST_KILL_AT_WRITE", std::to_string(at)}}});
        EXPECT_EQ(killed.child.exitCode, -1) << "not killed at write " << at;
        expectCompletes(dir.path, "killed at write " + std::to_string(at));
    }
    for (int n = 0; n < pointsPerKind; ++n) {
        TempDir dir;
        prepare(dir.path);
        const std::size_t nth = 1 + std::size_t(n) * (whole.requests - 1) / (pointsPerKind - 1);
        std::thread watcher;
        const HistoryRun killed =
            site.run(dir.path, now, {}, {.started = killAtRequest(site, nth, watcher)});
        watcher.join();
        EXPECT_EQ(killed.child.exitCode, -1) << "not killed at request " << nth;
        expectCompletes(dir.path, "killed at request " + std::to_string(nth));
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, HistoryCacheKills,
                         ::testing::Values(Phase{"first run", false}, Phase{"a month later", true}),
                         [](const auto& info) {
                             return info.param.storeBefore ? "MonthLater" : "FirstRun";
                         });

} // namespace

} // namespace skinledger

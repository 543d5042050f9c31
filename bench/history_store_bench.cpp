// The history store's goals, on a generated history of three years (3,000 BUFF sales, 6,000 trades
// and 9,000 market events: 30 BUFF, 120 trade and 90 purchase pages) served by the fake sites:
// - a month later (100 sales, 200 trades and 300 market events more), the second run asks for at
//   most a tenth of the requests of the first;
// - a first run stopped by rate limits on purchase page 55 of 90 (the waits shortened), the second
//   run asks for at most 45 % of the requests of a run without the store.
// Each second run's workbook must be, cell for cell, the workbook of a run without the store
// against the same sites; the printed goals count the workbooks that differ.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/platform.hpp"
#include "support/goal_ratios.hpp"
#include "support/history_site.hpp"

using namespace skinledger;

namespace {

constexpr std::int64_t day = 86400;
const std::int64_t now = platform::now().seconds;

HistoryShape threeYears(std::int64_t newest) {
    return {.seed = 3,
            .newest = newest,
            .spanDays = 1095,
            .sales = 3000,
            .trades = 6000,
            .events = 9000};
}

HistoryShape monthLater() {
    HistoryShape later = threeYears(now - 30 * day);
    later.later = {{.days = 30, .sales = 100, .trades = 200, .events = 300}};
    return later;
}

// Purchase page 55 asks for the events from 5,400 on; Steam refuses it, then the run's retries.
std::string rateLimitedPage55() {
    return R"({"site": "community", "path": "/market/myhistory/render/?query=&start=5400&count=100&norender=1",
               "status": 429, "body": "{\"success\":false}", "max_hits": 5})";
}

bool sameWorkbook(const HistoryRun& run, const HistoryRun& reference) {
    return !reference.sheet.empty() && run.sheet == reference.sheet &&
           run.strings == reference.strings;
}

void BM_MonthLater(benchmark::State& state) {
    HistorySite site(threeYears(now - 30 * day));
    site.serve(monthLater());
    const HistoryRun reference = site.fullRead(now);
    double first = 0, second = 0, differing = 0;
    for (auto _ : state) {
        TempDir dir;
        site.serve(threeYears(now - 30 * day));
        const HistoryRun before = site.run(dir.path, now - 30 * day);
        site.serve(monthLater());
        const HistoryRun after = site.run(dir.path, now);
        first += before.requests;
        second += after.requests;
        differing += sameWorkbook(after, reference) ? 0 : 1;
        if (before.child.exitCode != 0 || after.child.exitCode != 0)
            state.SkipWithError("a run did not complete");
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["first_requests"] = first / runs;
    state.counters["second_requests"] = second / runs;
    state.counters["workbooks_differing"] = differing;
}
BENCHMARK(BM_MonthLater)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ResumeAfterRateLimits(benchmark::State& state) {
    HistorySite site(threeYears(now - day));
    double full = 0, stopped = 0, resumed = 0, differing = 0;
    for (auto _ : state) {
        TempDir dir;
        site.misbehave(rateLimitedPage55());
        const HistoryRun first = site.run(dir.path, now);
        const HistoryRun second = site.run(dir.path, now);
        // After the rate limits, from the same sites (the links name their port).
        const HistoryRun reference = site.fullRead(now);
        full += reference.requests;
        stopped += first.requests;
        resumed += second.requests;
        differing += sameWorkbook(second, reference) ? 0 : 1;
        if (!first.sheet.empty() || second.child.exitCode != 0)
            state.SkipWithError("the first run did not stop, or the second did not complete");
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["full_requests"] = full / runs;
    state.counters["stopped_requests"] = stopped / runs;
    state.counters["resumed_requests"] = resumed / runs;
    state.counters["workbooks_differing"] = differing;
}
BENCHMARK(BM_ResumeAfterRateLimits)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

std::string figures(const char* format, double a, double b) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::vector<Goal> storeGoals(const MeasuredRuns& runs) {
    std::vector<Goal> goals;
    if (allRan(runs, {"BM_MonthLater"})) {
        const auto& c = runs.at("BM_MonthLater").counters;
        goals.push_back(
            {"a month later: requests of the first run",
             figures("%.0f of %.0f requests", c.at("second_requests"), c.at("first_requests")),
             c.at("second_requests") / c.at("first_requests"), 0.10});
        goals.push_back(
            {"a month later: workbooks unlike a full read's", "", c.at("workbooks_differing"), 0});
    }
    if (allRan(runs, {"BM_ResumeAfterRateLimits"})) {
        const auto& c = runs.at("BM_ResumeAfterRateLimits").counters;
        goals.push_back(
            {"resumed: requests of a full run",
             figures("%.0f of %.0f requests", c.at("resumed_requests"), c.at("full_requests")),
             c.at("resumed_requests") / c.at("full_requests"), 0.45});
        goals.push_back(
            {"resumed: workbooks unlike a full read's", "", c.at("workbooks_differing"), 0});
    }
    return goals;
}

} // namespace

int main(int argc, char** argv) {
    return runWithGoals(argc, argv, storeGoals);
}

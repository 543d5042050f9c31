// Reading one history page of each kind, as the sites serve them: a BUFF sell history page of 100
// rows inside the site's surrounding markup, a trade history page of 50 trades with their 100
// descriptions, and a purchase history page of 100 purchases. Each is set against its floor, the
// parser alone on the same page, and the goals are printed as ratios of the two.
#include <benchmark/benchmark.h>

#include "common/time/parse_local_time.hpp"
#include "history/buff_history.hpp"
#include "history/steam_history.hpp"
#include "history/trade_history.hpp"
#include "support/goal_ratios.hpp"
#include "support/page_floors.hpp"
#include "support/sample_pages.hpp"

using namespace skinledger;

namespace {

Settings benchSettings() {
    Settings settings;
    settings.buffStart = parseLocalTime("2023-02-01 00:00:00 +08:00").value();
    settings.buffEnd = parseLocalTime("2023-02-28 23:59:59 +08:00").value();
    settings.steamStart = parseLocalTime("2023-01-01 00:00:00 +08:00").value();
    return settings;
}

const std::string& buffSample() {
    static const std::string page = sampleBuffPage(0, 100);
    return page;
}

const std::string& tradeSample() {
    static const std::string page = sampleTradePage(0, 50, true);
    return page;
}

const std::string& purchaseSample() {
    static const std::string page = samplePurchasePage(0, 100, 2000);
    return page;
}

// Emptied but kept between pages, as a run keeps its tables from page to page.
void clearSteamTables(Tables& tables) {
    tables.tradedAssets.clear();
    tables.assetClasses.clear();
    tables.classNames.clear();
    tables.purchasePrices.clear();
    tables.purchaseTotal = 0;
}

void reportPage(benchmark::State& state, const std::string& page) {
    state.counters["page_kb"] = static_cast<double>(page.size()) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_BuffPage(benchmark::State& state) {
    const std::string& page = buffSample();
    const Settings settings = benchSettings();
    const Endpoints endpoints = fixedEndpoints();
    Tables tables;
    for (auto _ : state) {
        tables.buffItems.clear();
        SalesRead salesRead;
        const OrStop<BuffRows> rows = buffPage(page, endpoints);
        benchmark::DoNotOptimize(
            recordBuffRows(std::get<BuffRows>(rows), settings, salesRead, tables));
    }
    if (tables.buffItems.size() != 100)
        state.SkipWithError("the page did not yield its 100 sales");
    reportPage(state, page);
}
BENCHMARK(BM_BuffPage)->Unit(benchmark::kMicrosecond);

void BM_BuffPageFloor(benchmark::State& state) {
    const std::string& page = buffSample();
    for (auto _ : state)
        buffPageFloor(page);
    reportPage(state, page);
}
BENCHMARK(BM_BuffPageFloor)->Unit(benchmark::kMicrosecond);

void BM_TradePage(benchmark::State& state) {
    const std::string& page = tradeSample();
    std::size_t names = 0;
    // Kept from page to page, as the run keeps them.
    Tables tables;
    for (auto _ : state) {
        clearSteamTables(tables);
        recordTradePage(std::get<TradePage>(readTradePage(page)), tables);
        names = tables.classNames.size();
    }
    if (names == 0)
        state.SkipWithError("the page yielded no class names");
    reportPage(state, page);
}
BENCHMARK(BM_TradePage)->Unit(benchmark::kMicrosecond);

void BM_TradePageFloor(benchmark::State& state) {
    const simdjson::padded_string page(tradeSample());
    simdjson::ondemand::parser parser;
    for (auto _ : state)
        benchmark::DoNotOptimize(tradePageFloor(parser, page));
    if (tradePageFloor(parser, page) == 0)
        state.SkipWithError("the floor read nothing");
    reportPage(state, tradeSample());
}
BENCHMARK(BM_TradePageFloor)->Unit(benchmark::kMicrosecond);

void BM_PurchasePage(benchmark::State& state) {
    const std::string& page = purchaseSample();
    const Settings settings = benchSettings();
    std::size_t prices = 0;
    Tables tables;
    for (auto _ : state) {
        clearSteamTables(tables);
        const OrStop<PurchasePage> read = readPurchasePage(page);
        benchmark::DoNotOptimize(recordPurchases(std::get<PurchasePage>(read), settings, tables));
        prices = tables.purchasePrices.size();
    }
    if (prices != 100)
        state.SkipWithError("the page did not yield its 100 purchases");
    reportPage(state, page);
}
BENCHMARK(BM_PurchasePage)->Unit(benchmark::kMicrosecond);

void BM_PurchasePageFloor(benchmark::State& state) {
    const simdjson::padded_string page(purchaseSample());
    simdjson::ondemand::parser parser;
    for (auto _ : state)
        benchmark::DoNotOptimize(purchasePageFloor(parser, page));
    if (purchasePageFloor(parser, page) == 0)
        state.SkipWithError("the floor read nothing");
    reportPage(state, purchaseSample());
}
BENCHMARK(BM_PurchasePageFloor)->Unit(benchmark::kMicrosecond);

// A page against its floor, when both ran.
void addPageGoal(std::vector<Goal>& goals, const MeasuredRuns& runs, const std::string& name,
                 const std::string& page, double bound) {
    const std::string floor = page + "Floor";
    if (!allRan(runs, {page, floor}))
        return;
    const double ours = runs.at(page).cpuMilliseconds * 1000;
    const double least = runs.at(floor).cpuMilliseconds * 1000;
    char figures[96];
    std::snprintf(figures, sizeof figures, "%.1f us / floor %.1f us", ours, least);
    goals.push_back({name, figures, ours / least, bound});
}

std::vector<Goal> pageGoals(const MeasuredRuns& runs) {
    std::vector<Goal> goals;
    addPageGoal(goals, runs, "trade page / On-Demand floor", "BM_TradePage", 2.5);
    addPageGoal(goals, runs, "purchase page / On-Demand floor", "BM_PurchasePage", 2.5);
    return goals;
}

} // namespace

int main(int argc, char** argv) {
    return runWithGoals(argc, argv, pageGoals);
}

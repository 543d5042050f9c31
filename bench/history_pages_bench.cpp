// Reading one history page of each kind, as the sites serve them: a BUFF sell history page of 100
// rows inside the site's surrounding markup, a trade history page of 50 trades with their 100
// descriptions, and a purchase history page of 100 purchases.
#include <benchmark/benchmark.h>

#include "common/parse_local_time.hpp"
#include "history/buff_history.hpp"
#include "history/steam_history.hpp"
#include "history/trade_history.hpp"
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

void reportPage(benchmark::State& state, const std::string& page) {
    state.counters["page_kb"] = static_cast<double>(page.size()) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void BM_BuffPage(benchmark::State& state) {
    const std::string page = sampleBuffPage(0, 100);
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

void BM_TradePage(benchmark::State& state) {
    const std::string page = sampleTradePage(0, 50, true);
    std::size_t names = 0;
    for (auto _ : state) {
        Tables tables;
        recordTradePage(std::get<TradePage>(readTradePage(page)), tables);
        names = tables.classNames.size();
    }
    if (names == 0)
        state.SkipWithError("the page yielded no class names");
    reportPage(state, page);
}
BENCHMARK(BM_TradePage)->Unit(benchmark::kMicrosecond);

void BM_PurchasePage(benchmark::State& state) {
    const std::string page = samplePurchasePage(0, 100, 2000);
    const Settings settings = benchSettings();
    std::size_t prices = 0;
    for (auto _ : state) {
        Tables tables;
        const OrStop<PurchasePage> read = readPurchasePage(page);
        benchmark::DoNotOptimize(recordPurchases(std::get<PurchasePage>(read), settings, tables));
        prices = tables.purchasePrices.size();
    }
    if (prices != 100)
        state.SkipWithError("the page did not yield its 100 purchases");
    reportPage(state, page);
}
BENCHMARK(BM_PurchasePage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

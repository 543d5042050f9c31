// A whole run against the loopback fake sites over HTTPS with no pause between pages (20 BUFF
// pages, 40 trade pages, 20 purchase pages, and three times as many), set against two floors: the
// same addresses fetched one after another by the curl command-line tool, which keeps one
// connection per host alive, and the parsers alone reading every page of the run. The goal: the
// program's CPU time beyond curl's stays within 1.2 times the pages' floors and 10 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sys/resource.h>

#include "support/child_process.hpp"
#include "support/fake_sites.hpp"
#include "support/goal_ratios.hpp"
#include "support/page_floors.hpp"
#include "support/sample_run.hpp"

using namespace skinledger;

namespace {

// Today's page counts; a scale multiplies each.
constexpr int buffPages = 20;
constexpr int tradePages = 40;
constexpr int purchasePages = 20;
constexpr int scales[] = {1, 3};

std::vector<SampleRoute> routes(int scale) {
    return sampleRunRoutes(buffPages * scale, tradePages * scale, purchasePages * scale);
}

struct Setup {
    int scale = 1;
    TempDir scenario;
    std::vector<SampleRoute> routes;
    std::vector<std::string> urls;
    std::unique_ptr<FakeSites> fake;
};

void prepare(Setup& made) {
    made.routes = routes(made.scale);
    writeSampleScenario(made.scenario.path, made.routes);
    made.fake =
        std::make_unique<FakeSites>(FakeSitesOptions{.scenario = made.scenario.path, .tls = true});
    const Endpoints& origins = made.fake->endpoints;
    for (const SampleRoute& route : made.routes) {
        const std::string site = route.site;
        const std::string& origin = site == "buff"        ? origins.buffOrigin
                                    : site == "community" ? origins.steamCommunityOrigin
                                                          : origins.steamApiOrigin;
        // The first trade request as the run makes it.
        made.urls.push_back(origin + (route.path.starts_with("/IEconService") &&
                                              route.path.find('?') == std::string::npos
                                          ? sampleTradePath(1765000000, "0")
                                          : route.path));
    }
}

// Started once per scale, on first use, and stopped when the program ends.
Setup& setup(int scale) {
    static std::map<int, Setup> instances;
    Setup& instance = instances[scale];
    if (!instance.fake) {
        instance.scale = scale;
        prepare(instance);
    }
    return instance;
}

// CPU seconds that the finished child processes used so far.
double childCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Connections per host in the requests from index first on: one kept-alive connection per host
// shows as one client port.
void countConnections(benchmark::State& state, const Setup& bench, std::size_t first) {
    const std::vector<RecordedRequest> requests = bench.fake->requests();
    std::map<std::string, std::set<int>> ports;
    for (std::size_t i = first; i < requests.size(); ++i)
        ports[requests[i].site].insert(requests[i].peerPort);
    for (const auto& [site, seen] : ports)
        state.counters["connections_" + site] =
            static_cast<double>(seen.size()) / static_cast<double>(state.iterations());
    state.counters["requests"] =
        static_cast<double>(requests.size() - first) / static_cast<double>(state.iterations());
}

void BM_FullRun(benchmark::State& state) {
    Setup& bench = setup(static_cast<int>(state.range(0)));
    const std::string sales =
        "buff指定时间内历史总记录数是" + std::to_string(2000 * bench.scale) + "条";
    const std::size_t first = bench.fake->requests().size();
    auto env = bench.fake->childEnv();
    env.emplace_back("TZ", "CST-8");
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        TempDir dir;
        writeSampleRunInputs(dir.path);
        state.ResumeTiming();
        const ChildResult run =
            runChild(SKINLEDGER_TESTABLE_EXE, {.argv0 = "full_run_bench",
                                               .env = env,
                                               .unsetEnv = FakeSites::childUnsetEnv(),
                                               .workingDirectory = dir.path,
                                               .input = "\n"});
        state.PauseTiming();
        if (run.exitCode != 0 || run.out.find(sales) == std::string::npos)
            state.SkipWithError(("the run did not complete: " + run.out).c_str());
        state.ResumeTiming();
    }
    std::filesystem::remove(std::filesystem::path(SKINLEDGER_TESTABLE_EXE).parent_path() /
                            "full_run_bench.log");
    countConnections(state, bench, first);
    // The program's own work: what the run costs beyond waiting for the sites.
    state.counters["program_cpu_ms"] =
        (childCpuSeconds() - cpuBefore) * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullRun)
    ->ArgName("scale")
    ->Arg(scales[0])
    ->Arg(scales[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

void BM_CurlFloor(benchmark::State& state) {
    Setup& bench = setup(static_cast<int>(state.range(0)));
    const std::size_t first = bench.fake->requests().size();
    std::vector<std::string> args = {"--silent", "--fail", "--cacert", bench.fake->caFile};
    for (const std::string& pin : bench.fake->resolve)
        args.insert(args.end(), {"--resolve", pin});
    for (const std::string& url : bench.urls)
        args.insert(args.end(), {"--output", "/dev/null", url});
    const double cpuBefore = childCpuSeconds();
    for (auto _ : state) {
        const ChildResult run = runChild("/usr/bin/curl", {.args = args});
        if (run.exitCode != 0)
            state.SkipWithError(("curl failed: " + run.err).c_str());
    }
    countConnections(state, bench, first);
    state.counters["program_cpu_ms"] =
        (childCpuSeconds() - cpuBefore) * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CurlFloor)
    ->ArgName("scale")
    ->Arg(scales[0])
    ->Arg(scales[1])
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The parsers alone reading every page of the run once, each page with its floor: its CPU time per
// iteration is the sum of the run's page floors.
void BM_PageFloors(benchmark::State& state) {
    const std::vector<SampleRoute> list = routes(static_cast<int>(state.range(0)));
    std::vector<simdjson::padded_string> jsonPages;
    for (const SampleRoute& route : list)
        if (route.kind == PageKind::trade || route.kind == PageKind::purchase)
            jsonPages.emplace_back(route.body);
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        std::size_t json = 0;
        for (const SampleRoute& route : list) {
            if (route.kind == PageKind::buff)
                buffPageFloor(route.body);
            else if (route.kind == PageKind::trade)
                benchmark::DoNotOptimize(tradePageFloor(parser, jsonPages[json++]));
            else if (route.kind == PageKind::purchase)
                benchmark::DoNotOptimize(purchasePageFloor(parser, jsonPages[json++]));
        }
    }
}
BENCHMARK(BM_PageFloors)
    ->ArgName("scale")
    ->Arg(scales[0])
    ->Arg(scales[1])
    ->Unit(benchmark::kMillisecond);

std::vector<Goal> runGoals(const MeasuredRuns& runs) {
    std::vector<Goal> goals;
    for (int scale : scales) {
        const std::string arg = "/scale:" + std::to_string(scale);
        const std::string ours = "BM_FullRun" + arg, curl = "BM_CurlFloor" + arg,
                          floors = "BM_PageFloors" + arg;
        if (!allRan(runs, {ours, curl, floors}))
            continue;
        const double beyondCurl = runs.at(ours).counters.at("program_cpu_ms") -
                                  runs.at(curl).counters.at("program_cpu_ms");
        const double floorSum = runs.at(floors).cpuMilliseconds;
        char figures[160];
        std::snprintf(figures, sizeof figures,
                      "(our CPU - curl's = %.1f ms, less 10 ms) / page floors %.1f ms", beyondCurl,
                      floorSum);
        goals.push_back(
            {"whole run x" + std::to_string(scale), figures, (beyondCurl - 10) / floorSum, 1.2});
    }
    return goals;
}

} // namespace

int main(int argc, char** argv) {
    return runWithGoals(argc, argv, runGoals);
}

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
#include "support/sample_pages.hpp"

using namespace skinledger;

namespace {

// Today's page counts; a scale multiplies each.
constexpr int buffPages = 20;
constexpr int tradePages = 40;
constexpr int purchasePages = 20;
constexpr int scales[] = {1, 3};
const std::string fixtures = SKINLEDGER_TESTS_DIR "/fixtures/fake_sites/end_to_end";
constexpr const char* apiKey = "0123456789ABCDEF0123456789ABCDEF";

std::string buffPath(int page) {
    return "/market/sell_order/history?game=csgo&state=success&page_num=" + std::to_string(page) +
           "&page_size=100";
}

std::string tradePath(std::int64_t time, const std::string& tradeID) {
    return "/IEconService/GetTradeHistory/v1/?max_trades=50&start_after_time=" +
           std::to_string(time) + "&start_after_tradeid=" + tradeID +
           "&get_descriptions=1&include_total=1&language=english&key=" + apiKey;
}

std::string purchasePath(int offset) {
    return "/market/myhistory/render/?query=&start=" + std::to_string(offset) +
           "&count=100&norender=1";
}

enum class PageKind { other, buff, trade, purchase };

struct Route {
    const char* site;
    std::string path;
    std::string body;
    PageKind kind = PageKind::other;
};

// The routes in the order the run asks for them; the first trade page answers whatever time the
// run starts from.
std::vector<Route> routes(int scale) {
    std::vector<Route> list = {
        {"buff", "/account/api/user/info", readTextFile(fixtures + "/user_info.json")},
        {"community", "/dev/apikey", readTextFile(fixtures + "/apikey.html")},
    };
    const int buffCount = buffPages * scale;
    for (int page = 0; page < buffCount; ++page)
        list.push_back({"buff", buffPath(page + 1),
                        sampleBuffPage(page * 100, 100, page + 1 == buffCount), PageKind::buff});
    list.push_back({"api", "/IEconService/GetTradeHistory/v1/", sampleTradePage(0, 50, true),
                    PageKind::trade});
    const int tradeCount = tradePages * scale;
    for (int page = 1; page < tradeCount; ++page) {
        const int last = page * 50 - 1;
        list.push_back({"api", tradePath(sampleTradeTime(last), sampleTradeID(last)),
                        sampleTradePage(page * 50, 50, page + 1 < tradeCount), PageKind::trade});
    }
    const int purchaseCount = purchasePages * scale;
    for (int page = 0; page < purchaseCount; ++page)
        list.push_back({"community", purchasePath(page * 100),
                        samplePurchasePage(page * 100, 100, purchaseCount * 100),
                        PageKind::purchase});
    return list;
}

struct Setup {
    int scale = 1;
    TempDir scenario;
    std::vector<Route> routes;
    std::vector<std::string> urls;
    std::unique_ptr<FakeSites> fake;
};

void prepare(Setup& made) {
    std::string json = "{\"routes\":[";
    made.routes = routes(made.scale);
    const std::vector<Route>& list = made.routes;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string file = "body" + std::to_string(i);
        writeTextFile(made.scenario.file(file), list[i].body);
        json += std::string(i ? "," : "") + "{\"site\":\"" + list[i].site + "\",\"path\":\"" +
                list[i].path + "\",\"body_file\":\"" + file + "\"}";
    }
    writeTextFile(made.scenario.file("scenario.json"), json + "]}");
    made.fake =
        std::make_unique<FakeSites>(FakeSitesOptions{.scenario = made.scenario.path, .tls = true});
    const Endpoints& origins = made.fake->endpoints;
    for (const Route& route : list) {
        const std::string site = route.site;
        const std::string& origin = site == "buff"        ? origins.buffOrigin
                                    : site == "community" ? origins.steamCommunityOrigin
                                                          : origins.steamApiOrigin;
        // The first trade request as the run makes it.
        made.urls.push_back(origin + (route.path.starts_with("/IEconService") &&
                                              route.path.find('?') == std::string::npos
                                          ? tradePath(1765000000, "0")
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
        for (const char* name : {"cookies_buff.txt", "cookies_steam.txt"})
            writeTextFile(dir.file(name), readTextFile(fixtures + "/" + name));
        writeTextFile(dir.file("config.txt"), readTextFile(fixtures + "/config.txt"));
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
    const std::vector<Route> list = routes(static_cast<int>(state.range(0)));
    std::vector<simdjson::padded_string> jsonPages;
    for (const Route& route : list)
        if (route.kind == PageKind::trade || route.kind == PageKind::purchase)
            jsonPages.emplace_back(route.body);
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        std::size_t json = 0;
        for (const Route& route : list) {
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

// The generated history's description, its scenario, and runs against it.
#include "support/history_site.hpp"

#include <atomic>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "support/isolated_run.hpp"
#include "support/site_run.hpp"
#include "support/workbook_reader.hpp"

namespace skinledger {

namespace {

namespace fs = std::filesystem;

constexpr const char* zone = "CST-8";

std::string historyRoutes() {
    std::string routes;
    for (const char* route :
         {R"({"site": "buff", "path": "/account/api/user/info", "body_file": "user_info.json"})",
          R"({"site": "community", "path": "/dev/apikey", "body_file": "apikey.html"})",
          R"({"site": "buff", "path": "/market/sell_order/history", "history": "history.json",
              "headers": [["Content-Type", "text/html; charset=utf-8"]]})",
          R"({"site": "api", "path": "/IEconService/GetTradeHistory/v1/",
              "history": "history.json", "headers": [["Content-Type", "application/json"]]})",
          R"({"site": "community", "path": "/market/myhistory/render/",
              "history": "history.json", "headers": [["Content-Type", "application/json"]]})"})
        routes += std::string(routes.empty() ? "" : ",\n") + route;
    return routes;
}

std::string configText(const RunSettings& settings) {
    return "exchangeRate: 6.5\ninterval: 0\nhttpProxy: 0\nbuffStart: \"" + settings.buffStart +
           "\"\nbuffEnd: \"" + settings.buffEnd + "\"\nsteamStart: \"" + settings.steamStart +
           "\"\nhistoryCache: " + (settings.historyCache ? "true" : "false") + "\n";
}

void readWorkbook(const std::string& directory, HistoryRun& run) {
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().extension() != ".xlsx")
            continue;
        const std::vector<PackagePart> parts = readPackageParts(entry.path().string());
        run.sheet = partBytes(parts, "xl/worksheets/sheet1.xml");
        run.strings = partBytes(parts, "xl/sharedStrings.xml");
    }
}

} // namespace

std::string historyDescription(const HistoryShape& shape) {
    std::ostringstream out;
    out << "{\"seed\": " << shape.seed << ", \"newest\": " << shape.newest
        << ", \"span_days\": " << shape.spanDays
        << ", \"offset_hours\": 8, \"sales\": " << shape.sales << ", \"trades\": " << shape.trades
        << ", \"events\": " << shape.events << ", \"later\": [";
    for (std::size_t n = 0; n < shape.later.size(); ++n) {
        const HistoryGrowth& growth = shape.later[n];
        out << (n ? ", " : "") << "{\"days\": " << growth.days << ", \"sales\": " << growth.sales
            << ", \"trades\": " << growth.trades << ", \"events\": " << growth.events << "}";
    }
    out << "], \"changes\": [";
    for (std::size_t n = 0; n < shape.changes.size(); ++n)
        out << (n ? ", " : "") << shape.changes[n];
    out << "]}";
    return out.str();
}

HistorySite::HistorySite(const HistoryShape& shape) {
    writeTextFile(scenario.file("user_info.json"), buffUserInfo);
    writeTextFile(scenario.file("apikey.html"), steamKeyPage);
    serve(shape);
    writeScenario("");
}

void HistorySite::serve(const HistoryShape& shape) {
    // Written whole, then renamed: the fake never reads half a description.
    writeTextFile(scenario.file("history.json.new"), historyDescription(shape));
    fs::rename(scenario.file("history.json.new"), scenario.file("history.json"));
}

void HistorySite::accounts(const std::string& buffID, const std::string& steamAccount) {
    std::string info = buffUserInfo, page = steamKeyPage;
    info.replace(info.find("U1234"), 5, buffID);
    page.replace(page.find("steamLogin"), 10, steamAccount);
    writeTextFile(scenario.file("user_info.json"), info);
    writeTextFile(scenario.file("apikey.html"), page);
}

void HistorySite::misbehave(const std::string& routes) {
    fake.reset();
    writeScenario(routes);
}

void HistorySite::writeScenario(const std::string& firstRoutes) {
    writeTextFile(scenario.file("scenario.json"),
                  "{\"routes\": [" + (firstRoutes.empty() ? "" : firstRoutes + ",\n") +
                      historyRoutes() + "]}");
    fake = std::make_unique<FakeSites>(FakeSitesOptions{.scenario = scenario.path});
}

ChildOptions HistorySite::runOptions(const std::string& directory, std::int64_t runStart,
                                     const RunSettings& settings) const {
    writeTextFile(directory + "/config.txt", configText(settings));
    writeTextFile(directory + "/cookies_buff.txt", buffCookieFile);
    writeTextFile(directory + "/cookies_steam.txt", steamCookieFile);
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().extension() == ".xlsx")
            fs::remove(entry.path());
    ChildOptions options{.env = fake->childEnv(),
                         .unsetEnv = FakeSites::childUnsetEnv(),
                         .workingDirectory = directory,
                         .input = "\n"};
    options.env.emplace_back("TZ", zone);
    options.env.emplace_back("TMPDIR", directory);
    options.env.emplace_back("SKINLEDGER_TEST_RUN_START", std::to_string(runStart));
    return options;
}

HistoryRun HistorySite::run(const std::string& directory, std::int64_t runStart,
                            const RunSettings& settings, const RunHow& how) const {
    ChildOptions options = runOptions(directory, runStart, settings);
    options.args = how.arguments;
    options.env.insert(options.env.end(), how.env.begin(), how.env.end());
    options.started = how.started;
    // A runLog of the run's own beside the program, gone after the run.
    static std::atomic<int> runs{0};
    options.argv0 = "history-run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs);
    std::string program = SKINLEDGER_TESTABLE_EXE;
    TempDir named;
    if (how.asOwnerOnly && ::geteuid() == 0) {
        // setpriv runs the program as its first argument names it: a link of the run's name.
        fs::create_symlink(program, named.file(options.argv0));
        options.args.insert(options.args.begin(), {"--bounding-set=-dac_override,-dac_read_search",
                                                   named.file(options.argv0)});
        program = "/usr/bin/setpriv";
    }
    const std::size_t before = fake->requests().size();
    HistoryRun run{.child = runChild(program, options)};
    run.requests = static_cast<int>(fake->requests().size() - before);
    fs::remove(directoryOf(SKINLEDGER_TESTABLE_EXE) + "/" + options.argv0 + ".log");
    readWorkbook(directory, run);
    return run;
}

HistoryRun HistorySite::runWith(const std::function<ChildResult(const ChildOptions&)>& launch,
                                const std::string& directory, std::int64_t runStart,
                                const RunSettings& settings) const {
    const std::size_t before = fake->requests().size();
    HistoryRun run{.child = launch(runOptions(directory, runStart, settings))};
    run.requests = static_cast<int>(fake->requests().size() - before);
    readWorkbook(directory, run);
    return run;
}

HistoryRun HistorySite::fullRead(std::int64_t runStart, const RunSettings& settings) const {
    TempDir alone;
    RunSettings without = settings;
    without.historyCache = false;
    return run(alone.path, runStart, without);
}

std::vector<std::string> storeLines(const std::string& console) {
    std::vector<std::string> lines;
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);)
        if (line.find("本地历史记录") != std::string::npos)
            lines.push_back(line);
    return lines;
}

} // namespace skinledger

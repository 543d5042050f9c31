// The run sequence: start-up, banner, settings, then every stage in its fixed order.
#include "app/run.hpp"

#include <utility>

#include "app/banner.hpp"
#include "app/command_line.hpp"
#include "app/crash_report.hpp"
#include "app/diagnostics.hpp"
#include "app/settings_reading.hpp"
#include "app/wait_exit.hpp"
#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/out_of_memory.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "history/buff_history.hpp"
#include "history/steam_history.hpp"
#include "platform/platform.hpp"
#include "report/profit_export.hpp"
#include "sessions/account_checks.hpp"
#include "sessions/cookie_files.hpp"
#include "sessions/proxy_choice.hpp"
#include "sessions/sessions.hpp"
#include "store/history_store.hpp"

namespace skinledger {

namespace {

// What the command line and the test entry point ask of the run.
struct RunOptions {
    bool refresh = false;
    std::optional<std::int64_t> runStart;
};

void showStop(const Stop& stop) {
    if (stop.event)
        logEvent(*stop.event);
    if (stop.endsLine)
        printLine(stop.message);
    else
        printText(stop.message);
}

// Every run ends here, after start-up or without it: the stop, when there is one, logged and
// shown; then the prompt and status 0, or status 1 for a stop that does not prompt. A window
// opened for the program alone would close with that stop's message unread: there it prompts too.
int endRun(const MaybeStop& stop, bool ownConsoleWindow) {
    if (stop)
        showStop(*stop);
    const int status = stop && !stop->prompts ? 1 : 0;
    if (status == 0 || ownConsoleWindow)
        waitExit();
    return status;
}

// The history store of the working directory when the settings ask for it, with its lines.
std::optional<HistoryStore> storeFor(const RunOptions& options, const Settings& settings,
                                     const std::string& workingDirectory, const BuffAccount& buff,
                                     const SteamAccount& steam) {
    if (!settings.historyCache)
        return std::nullopt;
    StoreOpening opening =
        openHistoryStore(workingDirectory, options.runStart.value_or(platform::now().seconds),
                         options.refresh, buff.userID, steam.accountName);
    for (const std::string& notice : opening.notices)
        printLine(notice);
    return std::move(opening.store);
}

// Settings, then the stages in their fixed order, each handed what the earlier ones learned; the
// first stop ends them.
MaybeStop runStages(const RunConfig& config, const RunOptions& options, Sessions& sessions,
                    Tables& tables) {
    const Endpoints& endpoints = config.endpoints;
    const std::string workingDirectory = platform::currentDirectory();
    const OrStop<Settings> read = readSettings(workingDirectory);
    if (const Stop* stop = stopOf(read))
        return *stop;
    const Settings& settings = std::get<Settings>(read);

    if (MaybeStop stop = buffCookies(sessions.buffClient, endpoints))
        return stop;
    const OrStop<BuffAccount> buff =
        checkBuffAccount(sessions.buffClient, sessions.buffHeaders, endpoints);
    if (const Stop* stop = stopOf(buff))
        return *stop;
    setProxy(sessions.steamClient, settings.httpProxy, endpoints);
    if (MaybeStop stop = steamCookies(sessions.steamClient, endpoints))
        return stop;
    const OrStop<SteamAccount> steam =
        checkSteamAccount(sessions.steamClient, sessions.steamHeaders, endpoints);
    if (const Stop* stop = stopOf(steam))
        return *stop;
    std::optional<HistoryStore> store =
        storeFor(options, settings, workingDirectory, std::get<BuffAccount>(buff),
                 std::get<SteamAccount>(steam));
    HistoryStore* const kept = store ? &*store : nullptr;
    if (MaybeStop stop = buffHistory(sessions.buffClient, settings, endpoints, tables,
                                     buffPageLimit(maxSheetRows - 1), kept))
        return stop;
    if (MaybeStop stop = steamHistory(sessions.steamClient, settings, endpoints,
                                      std::get<SteamAccount>(steam).apiKey, tables, kept))
        return stop;
    MaybeStop exported = exportReport(std::move(tables), std::get<BuffAccount>(buff).nickname,
                                      settings, workingDirectory);
    if (store)
        printLine(storePagesLine(*store));
    return exported;
}

} // namespace

RunConfig shippedConfig() {
    return RunConfig{.endpoints = fixedEndpoints(),
                     .clientSettings = ClientSettings{},
                     .fallbackLogDirectory = getCurrentAbPathByCaller(),
                     .ownConsoleWindow = platform::consoleWindowIsOwn()};
}

MaybeStop startUp(const std::string& firstArgument, const RunConfig& config) {
    installCrashReports(config.ownConsoleWindow);
    if (MaybeStop failed = startDiagnostics(firstArgument, config.fallbackLogDirectory))
        return failed;
    platform::disableQuickEdit();
    return std::nullopt;
}

int runProgram(const std::vector<std::string>& commandLine, const RunConfig& config) {
    // Answered before anything else, so that asking for help creates no file.
    if (const std::optional<CommandLineExit> exit = commandLineExit(commandLine)) {
        printText(exit->text);
        return exit->status;
    }

    Sessions sessions = makeSessions(config.endpoints, config.clientSettings);
    Tables tables;

    if (const MaybeStop failed = startUp(commandLine.empty() ? "" : commandLine[0], config))
        return endRun(failed, config.ownConsoleWindow);
    printBanner();
    // Each stage stops by itself when memory runs out; the steps between them (the proxy choice,
    // handing on what a stage learned) end the run as orderly.
    const RunOptions options{.refresh = asksForRefresh(commandLine), .runStart = config.runStart};
    return endRun(stopIfMemoryRunsOut([&] { return runStages(config, options, sessions, tables); }),
                  config.ownConsoleWindow);
}

} // namespace skinledger

// The run sequence: start-up, banner, settings, then every stage in its fixed order.
#include "app/run.hpp"

#include "app/banner.hpp"
#include "app/command_line.hpp"
#include "app/crash_report.hpp"
#include "app/diagnostics.hpp"
#include "app/settings_reading.hpp"
#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/stop.hpp"
#include "common/tables.hpp"
#include "common/wait_exit.hpp"
#include "history/buff_history.hpp"
#include "history/steam_history.hpp"
#include "platform/platform.hpp"
#include "report/profit_export.hpp"
#include "sessions/account_checks.hpp"
#include "sessions/cookie_files.hpp"
#include "sessions/proxy_choice.hpp"
#include "sessions/sessions.hpp"

namespace skinledger {

namespace {

void showStop(const Stop& stop) {
    if (stop.event)
        logEvent(*stop.event);
    if (stop.endsLine)
        printLine(stop.message);
    else
        printText(stop.message);
}

// Every stop after start-up ends the run here: its event logged, its message shown, then the
// prompt, or status 1 at once for a settings file that cannot be read.
[[noreturn]] void endRun(const Stop& stop) {
    showStop(stop);
    if (!stop.prompts)
        platform::exitProcess(1);
    waitExit();
}

void endRunOn(const MaybeStop& stop) {
    if (stop)
        endRun(*stop);
}

} // namespace

RunConfig shippedConfig() {
    return RunConfig{fixedEndpoints(), ClientSettings{}, getCurrentAbPathByCaller()};
}

bool startUp(const std::string& firstArgument, const std::string& fallbackLogDirectory) {
    installCrashReports();
    if (const MaybeStop failed = startDiagnostics(firstArgument, fallbackLogDirectory)) {
        showStop(*failed);
        return false;
    }
    platform::disableQuickEdit();
    return true;
}

int runProgram(const std::vector<std::string>& commandLine, const RunConfig& config) {
    // Answered before anything else, so that asking for help creates no file.
    if (const std::optional<CommandLineExit> exit = commandLineExit(commandLine)) {
        printText(exit->text);
        return exit->status;
    }

    const Endpoints& endpoints = config.endpoints;
    Sessions sessions = makeSessions(endpoints, config.clientSettings);
    Tables tables;

    if (!startUp(commandLine.empty() ? "" : commandLine[0], config.fallbackLogDirectory))
        return 1;

    printBanner();
    const std::string workingDirectory = platform::currentDirectory();
    const OrStop<Settings> read = readSettings(workingDirectory);
    if (const Stop* stop = stopOf(read))
        endRun(*stop);
    const Settings& settings = std::get<Settings>(read);

    endRunOn(buffCookies(sessions.buffClient, endpoints));
    const OrStop<std::string> nickname =
        checkBuffAccount(sessions.buffClient, sessions.buffHeaders, endpoints);
    if (const Stop* stop = stopOf(nickname))
        endRun(*stop);
    setProxy(sessions.steamClient, settings.httpProxy, endpoints);
    endRunOn(steamCookies(sessions.steamClient, endpoints));
    const OrStop<std::string> apiKey =
        checkSteamAccount(sessions.steamClient, sessions.steamHeaders, endpoints);
    if (const Stop* stop = stopOf(apiKey))
        endRun(*stop);
    endRunOn(buffHistory(sessions.buffClient, settings, endpoints, tables));
    endRunOn(steamHistory(sessions.steamClient, settings, endpoints, std::get<std::string>(apiKey),
                          tables));
    endRunOn(exportReport(tables, std::get<std::string>(nickname), settings, workingDirectory));
    waitExit();
}

} // namespace skinledger

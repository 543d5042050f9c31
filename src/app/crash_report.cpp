// Crash reports for a terminating process: the reason, then a backtrace. The exception's text
// may quote a request address, so the Steam Web API key is masked in it.
#include "app/crash_report.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/wait_exit.hpp"
#include "common/masked_key.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

bool promptsBeforeEnd = false;

// A window opened for the program alone would vanish the moment the crash ends the process.
void holdOwnWindow() {
    if (promptsBeforeEnd)
        waitExit();
}

std::string terminationReason() {
    std::exception_ptr current = std::current_exception();
    if (!current)
        return "std::terminate called without an active exception";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        return std::string("uncaught exception: ") + exception.what();
    } catch (...) {
        return "uncaught exception of an unknown type";
    }
}

[[noreturn]] void reportTermination() {
    const std::string line = "fatal error: " + maskSecrets(terminationReason()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    platform::writeBacktrace();
    holdOwnWindow();
    // The report is written: abort without a second one from the signal handler.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void installCrashReports(bool ownConsoleWindow) {
    promptsBeforeEnd = ownConsoleWindow;
    platform::installFatalHandlers(holdOwnWindow);
    std::set_terminate(reportTermination);
}

} // namespace skinledger

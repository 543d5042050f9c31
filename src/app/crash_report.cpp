// Crash reports for a terminating process: the reason, then a backtrace. The exception's text
// may quote a request address, so the Steam Web API key is masked in it; every part of a report,
// the program's own path in the backtrace included, is shown as any console line is.
#include "app/crash_report.hpp"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/wait_exit.hpp"
#include "common/masked_key.hpp"
#include "common/text/visible_text.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

bool promptsBeforeEnd = false;

// A window opened for the program alone would vanish the moment the crash ends the process.
void holdOwnWindow() {
    if (promptsBeforeEnd)
        waitExit();
}

// Piece by piece through a buffer on the stack: a signal handler may not allocate.
void writeShown(std::string_view text) {
    char room[512];
    while (!text.empty()) {
        const VisiblePiece piece = visibleTextInto(text, room);
        platform::writeStderr(std::string_view(room, piece.written));
        text.remove_prefix(piece.read);
    }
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
    writeShown("fatal error: " + maskSecrets(terminationReason()) + "\n");
    platform::writeBacktrace();
    holdOwnWindow();
    // The report is written: abort without a second one from the signal handler.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void installCrashReports(bool ownConsoleWindow) {
    promptsBeforeEnd = ownConsoleWindow;
    platform::installFatalHandlers(holdOwnWindow, writeShown);
    std::set_terminate(reportTermination);
}

} // namespace skinledger

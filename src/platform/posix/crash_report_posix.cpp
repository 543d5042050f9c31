// Crash reports on POSIX: a fatal signal writes its name and a backtrace to standard error
// (redirected to crash.log after start-up), then ends the process as the signal would have.
#include "platform/platform.hpp"

#include <cerrno>
#include <cstring>
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

namespace skinledger::platform {

namespace {

// Only async-signal-safe calls from here on: the handler may run on a broken heap.
void writeRaw(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

struct FatalSignal {
    int number;
    const char* report;
};
constexpr FatalSignal fatalSignals[] = {
    {SIGSEGV, "fatal error: signal SIGSEGV (invalid memory access)\n"},
    {SIGBUS, "fatal error: signal SIGBUS (bus error)\n"},
    {SIGFPE, "fatal error: signal SIGFPE (arithmetic fault)\n"},
    {SIGILL, "fatal error: signal SIGILL (illegal instruction)\n"},
    {SIGABRT, "fatal error: signal SIGABRT (aborted)\n"},
};

// A stack overflow leaves no stack for the handler; it runs on this one instead.
alignas(16) char handlerStack[64 * 1024];

void (*afterReportHook)() = nullptr;

void reportFatalSignal(int number) {
    for (const FatalSignal& fatal : fatalSignals)
        if (fatal.number == number)
            writeRaw(fatal.report);
    writeBacktrace();
    afterReportHook();
    // End the way the signal would have ended the process, core dump and status included.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    ::sigaction(number, &standard, nullptr);
    ::raise(number);
}

} // namespace

void writeBacktrace() {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    writeRaw("backtrace:\n");
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
}

void installFatalHandlers(void (*afterReport)()) {
    afterReportHook = afterReport;
    // The first backtrace loads the unwinder, which allocates: do it now, not in the handler.
    void* warmUp[1];
    (void)::backtrace(warmUp, 1);
    stack_t stack{};
    stack.ss_sp = handlerStack;
    stack.ss_size = sizeof handlerStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = reportFatalSignal;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (const FatalSignal& fatal : fatalSignals)
        ::sigaction(fatal.number, &action, nullptr);
}

} // namespace skinledger::platform

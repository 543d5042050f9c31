// Crash reports on POSIX: a fatal signal writes its name and a backtrace to standard error
// (redirected to crash.log after start-up), then ends the process as the signal would have.
#include "platform/platform.hpp"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <signal.h>

namespace skinledger::platform {

namespace {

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
ReportWriter reportWriter = writeStderr;

// Only async-signal-safe work from here on: the handler may run on a broken heap.
void report(const char* text) {
    reportWriter(std::string_view(text, std::strlen(text)));
}

void reportHex(std::uintptr_t value) {
    char digits[2 * sizeof value + 1];
    char* first = digits + sizeof digits - 1;
    *first = '\0';
    do {
        *--first = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    report(first);
}

// "program(symbol+0x1f)[0x55d0c0ffee]" or "program(+0x1234)[0x55d0c0ffee]", as glibc's own
// backtrace_symbols_fd writes a frame; the names go through the writer like the rest.
void reportFrame(void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
        info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
        report(info.dli_fname);
        if (info.dli_sname != nullptr || (map != nullptr && map->l_addr != 0)) {
            report("(");
            if (info.dli_sname != nullptr)
                report(info.dli_sname);
            const std::uintptr_t base = info.dli_sname != nullptr
                                            ? reinterpret_cast<std::uintptr_t>(info.dli_saddr)
                                            : static_cast<std::uintptr_t>(map->l_addr);
            report(at >= base ? "+0x" : "-0x");
            reportHex(at >= base ? at - base : base - at);
            report(")");
        }
    }
    report("[0x");
    reportHex(at);
    report("]\n");
}

void reportFatalSignal(int number) {
    for (const FatalSignal& fatal : fatalSignals)
        if (fatal.number == number)
            report(fatal.report);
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
    const int count = ::backtrace(frames, 64);
    report("backtrace:\n");
    for (int i = 0; i < count; ++i)
        reportFrame(frames[i]);
}

void installFatalHandlers(void (*afterReport)(), ReportWriter writeReport) {
    afterReportHook = afterReport;
    reportWriter = writeReport;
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

// Crash reports on Windows: an unhandled structured exception writes its code, address and the
// stack's return addresses, each with the name of its module, to standard error (redirected to
// crash.log after start-up).
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "platform/platform.hpp"

namespace skinledger::platform {

namespace {

void (*afterReportHook)() = nullptr;
ReportWriter reportWriter = writeStderr;

// A crashing process may have a broken heap: everything here works on the stack, and every part of
// the report goes through the writer.
void report(const char* text, int length) {
    if (length > 0)
        reportWriter(std::string_view(text, static_cast<std::size_t>(length)));
}

// "  #3 0x00007FF6A1B21234 skinledger.exe+0x1234"
void writeFrame(int index, void* address) {
    // A name of MAX_PATH UTF-16 units takes up to three bytes a unit in UTF-8.
    char module[3 * MAX_PATH + 1] = "?";
    HMODULE owner = nullptr;
    auto flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address);
    if (GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &owner)) {
        wchar_t path[MAX_PATH];
        DWORD length = GetModuleFileNameW(owner, path, MAX_PATH);
        const wchar_t* name = path;
        for (DWORD i = 0; i < length; ++i)
            if (path[i] == L'\\' || path[i] == L'/')
                name = path + i + 1;
        // A conversion that fails may leave the room filled without an end: the name is then "?".
        if (length > 0 && length < MAX_PATH &&
            WideCharToMultiByte(CP_UTF8, 0, name, -1, module, sizeof module, nullptr, nullptr) == 0)
            std::strcpy(module, "?");
        offset -= reinterpret_cast<std::uintptr_t>(owner);
    }
    char line[sizeof module + 64];
    int length = std::snprintf(line, sizeof line, "  #%d %p %s+0x%llx\n", index, address, module,
                               static_cast<unsigned long long>(offset));
    report(line, length < static_cast<int>(sizeof line) ? length : sizeof line - 1);
}

void writeFrames(ULONG skip) {
    void* frames[62];
    USHORT count = CaptureStackBackTrace(skip, 62, frames, nullptr);
    static const char heading[] = "backtrace:\n";
    report(heading, sizeof heading - 1);
    for (USHORT i = 0; i < count; ++i)
        writeFrame(i, frames[i]);
}

LONG WINAPI reportUnhandled(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    char line[128];
    int length =
        std::snprintf(line, sizeof line, "fatal error: unhandled exception 0x%08lX at %p\n",
                      static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress);
    report(line, length);
    writeFrames(0);
    afterReportHook();
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void installFatalHandlers(void (*afterReport)(), ReportWriter writeReport) {
    afterReportHook = afterReport;
    reportWriter = writeReport;
    // No error dialog: the report in crash.log is what the user can hand on.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(reportUnhandled);
}

void writeBacktrace() {
    writeFrames(1);
}

} // namespace skinledger::platform

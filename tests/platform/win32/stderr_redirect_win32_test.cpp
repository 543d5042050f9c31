// Standard error redirected by handles: the handle, the C runtime and C++ streams all follow, the
// undo sends them back, and a crash report lands in the file before the program's last word.
#include <cstdio>
#include <iostream>
#include <optional>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.hpp"
#include "support/error_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

void writeToHandle(const char* label) {
    std::string line = std::string(label) + " handle\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

// The runtime's descriptor 2 starts in text mode; once redirected it writes the bytes as given.
void writeThreeWays(const char* label) {
    writeToHandle(label);
    std::fprintf(stderr, "%s runtime\n", label);
    std::fflush(stderr);
    std::cerr << label << " stream\n" << std::flush;
}

// The redirection to the file, or nothing when it cannot be made.
std::optional<platform::Redirection> redirectTo(const std::string& path) {
    const OrError<platform::FileHandle> file = platform::openAppendShared(path);
    if (errorOf(file))
        return std::nullopt;
    const OrError<platform::Redirection> redirected =
        platform::redirectStderr(std::get<platform::FileHandle>(file));
    if (errorOf(redirected))
        return std::nullopt;
    return std::get<platform::Redirection>(redirected);
}

// args: crash.log path, then "undo" to undo at once or "keep".
int redirectMode(const std::vector<std::string>& args) {
    writeToHandle("before");
    const std::optional<platform::Redirection> redirection = redirectTo(args.at(0));
    if (!redirection)
        return 2;
    writeThreeWays("redirected");
    platform::writeFormerStderr(*redirection, "notice to the former destination\n");
    if (args.at(1) == "undo") {
        if (platform::undoRedirect(*redirection))
            return 3;
        writeThreeWays("undone");
    }
    return 0;
}
ChildMode redirectChild("redirect", redirectMode);

// What comes after the report: the program's wait before its own window closes.
void afterReport() {
    platform::writeStdout("after the report\n");
}

int crashMode(const std::vector<std::string>& args) {
    if (!redirectTo(args.at(0)))
        return 2;
    platform::installFatalHandlers(afterReport, platform::writeStderr);
    volatile int* nowhere = nullptr;
    return *nowhere;
}
ChildMode crashChild("crash", crashMode);

int backtraceMode(const std::vector<std::string>&) {
    platform::writeBacktrace();
    return 0;
}
ChildMode backtraceChild("backtrace", backtraceMode);

std::string fileText(const std::string& path) {
    const OrError<std::string> read = platform::readWholeFile(path);
    const std::string* bytes = std::get_if<std::string>(&read);
    return bytes != nullptr ? *bytes : std::string();
}

const char* const redirectedLines = "redirected handle\nredirected runtime\nredirected stream\n";

TEST(StderrRedirectWin32, EveryWriterFollowsTheRedirection) {
    WindowsTempDir dir;
    std::string crashLog = dir.file("crash.log");
    WindowsChildResult child = runChildMode("redirect", {crashLog, "keep"});
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_EQ(fileText(crashLog), redirectedLines);
    EXPECT_EQ(child.err, "before handle\n"
                         "notice to the former destination\n");
}

TEST(StderrRedirectWin32, UndoSendsLaterLinesBack) {
    WindowsTempDir dir;
    std::string crashLog = dir.file("crash.log");
    WindowsChildResult child = runChildMode("redirect", {crashLog, "undo"});
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_EQ(fileText(crashLog), redirectedLines);
    EXPECT_EQ(child.err, "before handle\n"
                         "notice to the former destination\n"
                         "undone handle\nundone runtime\nundone stream\n");
}

TEST(StderrRedirectWin32, RunsAppendToEarlierRuns) {
    WindowsTempDir dir;
    std::string crashLog = dir.file("crash.log");
    runChildMode("redirect", {crashLog, "keep"});
    runChildMode("redirect", {crashLog, "keep"});
    EXPECT_EQ(fileText(crashLog), std::string(redirectedLines) + redirectedLines);
}

TEST(StderrRedirectWin32, CrashReportLandsInTheFile) {
    WindowsTempDir dir;
    std::string crashLog = dir.file("crash.log");
    WindowsChildResult child = runChildMode("crash", {crashLog});
    EXPECT_EQ(child.exitCode, 0xC0000005u);
    std::string report = fileText(crashLog);
    EXPECT_NE(report.find("fatal error: unhandled exception 0xC0000005"), std::string::npos)
        << report;
    EXPECT_NE(report.find("backtrace:\n  #0 "), std::string::npos) << report;
    EXPECT_NE(report.find("skinledger_windows_tests.exe+0x"), std::string::npos) << report;
    EXPECT_EQ(child.err.find("fatal error"), std::string::npos);
    EXPECT_EQ(child.out, "after the report\n");
}

TEST(StderrRedirectWin32, BacktraceGoesToStandardError) {
    WindowsChildResult child = runChildMode("backtrace", {});
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_EQ(child.err.rfind("backtrace:\n  #0 ", 0), 0u) << child.err;
    EXPECT_NE(child.err.find("skinledger_windows_tests.exe+0x"), std::string::npos) << child.err;
}

TEST(StderrRedirectWin32, AHandleThatCannotBeDuplicatedIsReported) {
    HANDLE before = GetStdHandle(STD_ERROR_HANDLE);
    const std::string error = errorText(platform::redirectStderr(platform::FileHandle{0x7ff0}));
    EXPECT_EQ(error.rfind("Failed to duplicate file: ", 0), 0u) << error;
    EXPECT_GT(error.size(), std::string("Failed to duplicate file: ").size());
    EXPECT_EQ(GetStdHandle(STD_ERROR_HANDLE), before);
}

} // namespace

} // namespace skinledger

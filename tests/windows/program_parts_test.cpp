// The program's portable parts running on the Windows seams: the diagnostic files at start-up,
// console messages, the final prompt and local times read in the computer's zone.
#include <cstdlib>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/crash_report.hpp"
#include "app/diagnostics.hpp"
#include "app/wait_exit.hpp"
#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/time/parse_local_time.hpp"
#include "common/time/point_in_time.hpp"
#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

using platform::win32::widen;

const std::string prompt = "请按任意键退出(此操作会同时关闭程序)";

// Start-up as the program does it, named by the command line as main hands it over; then one event
// and one line on the standard-error handle. args: "undo" to set UNDO_PANICLOG first.
int startUpMode(const std::vector<std::string>& args) {
    // Set before startDiagnostics runs, since the variable has to be in place when standard error
    // would be redirected.
    if (!args.empty() && args[0] == "undo")
        _putenv_s("UNDO_PANICLOG", "1");
    const std::string invokedAs = platform::commandLineArguments(__argc, __argv).at(0);
    if (const MaybeStop failed = startDiagnostics(invokedAs, getCurrentAbPathByCaller())) {
        printLine(failed->message);
        return 1;
    }
    logEvent(LogLevel::info, {}, "started");
    // The handle is fetched after start-up, so the bytes go wherever standard error points by
    // then: crash.log, or the parent's pipe after "undo". The size leaves out the terminating
    // null, which lets the tests compare the exact text.
    const char report[] = "crash report\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), report, sizeof report - 1, &written, nullptr);
    return 0;
}
// The name is the one startCopy passes to runChildMode; the two must stay the same.
ChildMode startUpChild("start-up", startUpMode);

std::string contentsOf(const std::string& path) {
    const OrError<std::string> read = platform::readWholeFile(path);
    if (const Error* failed = errorOf(read))
        return "<" + failed->reason + ">";
    return std::get<std::string>(read);
}

// A copy of this executable under a Chinese name, started from a working directory of its own.
WindowsChildResult startCopy(const std::string& directory, const std::string& workingDirectory,
                             const std::vector<std::string>& args = {}) {
    WindowsChildOptions options;
    options.program = copyOfThisExecutable(directory, "利润工具.exe");
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_FALSE(options.program.empty());
    options.workingDirectory = workingDirectory;
    return runChildMode("start-up", args, options);
}

TEST(ProgramPartsWin32, RunLogNextToTheExecutableCrashLogInTheWorkingDirectory) {
    // Lies outside the temporary directory, so the log stays beside the executable. The separate
    // working directory shows that the log follows the executable and crash.log the working
    // directory.
    WindowsTempDir outsideTemporary("C:\\");
    WindowsTempDir working;
    ASSERT_FALSE(outsideTemporary.path.empty());
    WindowsChildResult child = startCopy(outsideTemporary.path, working.path);
    EXPECT_EQ(child.exitCode, 0u) << child.out;
    EXPECT_EQ(child.err, "");
    std::string runLog = contentsOf(outsideTemporary.file("利润工具.exe.log"));
    EXPECT_NE(runLog.find("\"started\""), std::string::npos) << runLog;
    EXPECT_EQ(contentsOf(working.file("crash.log")), "crash report\n");
}

TEST(ProgramPartsWin32, UndoPanicLogLeavesStandardErrorWhereItWas) {
    WindowsTempDir outsideTemporary("C:\\");
    WindowsTempDir working;
    WindowsChildResult child = startCopy(outsideTemporary.path, working.path, {"undo"});
    EXPECT_EQ(child.exitCode, 0u) << child.out;
    EXPECT_EQ(child.err, "crash report\n");
    // Comparing with "" also proves that crash.log exists: were it missing, contentsOf would
    // return the bracketed error.
    EXPECT_EQ(contentsOf(working.file("crash.log")), "");
}

// Run from inside the temporary directory (an archive the Explorer unpacked), the log goes to the
// directory fixed by the build.
TEST(ProgramPartsWin32, RunLogFromInsideTheTemporaryDirectoryGoesToTheFallback) {
    const std::string fallback = SKINLEDGER_FALLBACK_LOG_DIR;
    const std::string runLogPath = platform::joinPath(fallback, "利润工具.exe.log");
    // The result is ignored, as the directory may be there already.
    CreateDirectoryW(widen(fallback).c_str(), nullptr);
    WindowsTempDir insideTemporary;
    WindowsTempDir working;
    WindowsChildResult child = startCopy(insideTemporary.path, working.path);
    EXPECT_EQ(child.exitCode, 0u) << child.out;
    EXPECT_EQ(platform::pathKind(insideTemporary.file("利润工具.exe.log")),
              platform::PathKind::missing);
    std::string runLog = contentsOf(runLogPath);
    EXPECT_NE(runLog.find("\"started\""), std::string::npos) << runLog;
    // The log goes first, since RemoveDirectoryW only removes an empty directory.
    platform::removeFile(runLogPath);
    RemoveDirectoryW(widen(fallback).c_str());
}

// A crash on a console of code page GBK, standard error left on it as UNDO_PANICLOG leaves it.
int crashOnConsoleMode(const std::vector<std::string>&) {
    adoptConsole();
    SetStdHandle(STD_ERROR_HANDLE, GetStdHandle(STD_OUTPUT_HANDLE));
    SetConsoleOutputCP(936);
    installCrashReports(false);
    volatile int* nowhere = nullptr;
    return *nowhere;
}
ChildMode crashOnConsoleChild("crash-on-console", crashOnConsoleMode);

// On a console a crash report is a console line like any other: the module's name shows as the
// characters it is made of, whatever the console's code page, with its controls written out, also
// when the name in UTF-8 is longer than MAX_PATH bytes.
TEST(ProgramPartsWin32, ACrashReportOnAConsoleShowsTheProgramsNameAsEveryLine) {
    struct Case {
        std::string name;
        std::string shown;
    };
    std::string longName;
    for (int i = 0; i < 90; ++i)
        longName += "利";
    const Case cases[] = {
        {"利润\u009b工具.exe", "利润\\u009b工具.exe+0x"},
        {longName + ".exe", longName + ".exe+0x"},
    };
    for (const Case& c : cases) {
        WindowsTempDir dir;
        const std::string copy = copyOfThisExecutable(dir.path, c.name);
        ASSERT_FALSE(copy.empty()) << c.shown;
        WindowsChildResult child = runInConsole(copy, {"--child", "crash-on-console"});
        EXPECT_EQ(child.exitCode, 0xC0000005u) << child.out;
        EXPECT_NE(child.out.find("fatal error: unhandled exception 0xC0000005"), std::string::npos)
            << child.out;
        EXPECT_NE(child.out.find(c.shown), std::string::npos) << child.out;
        EXPECT_EQ(child.out.find("\u009b"), std::string::npos) << child.out;
    }
}

int waitExitMode(const std::vector<std::string>&) {
    printLine("没有找到cookies_buff.txt");
    waitExit();
    return 0;
}
ChildMode waitExitChild("wait-exit", waitExitMode);

TEST(ProgramPartsWin32, PromptThenOneLineThenStatusZero) {
    struct Case {
        const char* input;
    };
    // Enter, input that ends at once, text that ends without a newline, and a Windows line ending:
    // each must give the same output and status 0.
    const Case cases[] = {{"\n"}, {""}, {"  x"}, {"\r\n"}};
    for (const Case& c : cases) {
        WindowsChildOptions options;
        options.input = c.input;
        WindowsChildResult child = runChildMode("wait-exit", {}, options);
        EXPECT_EQ(child.exitCode, 0u) << c.input;
        EXPECT_EQ(child.out, "没有找到cookies_buff.txt\n请按任意键退出(此操作会同时关闭程序)\n");
    }
}

// As in a console window: the console is standard input and output.
int waitExitOnConsoleMode(const std::vector<std::string>& args) {
    adoptConsole();
    return waitExitMode(args);
}
ChildMode waitExitOnConsoleChild("wait-exit-on-console", waitExitOnConsoleMode);

// As in a console window during a run: a key is pressed before the program prompts.
int waitExitAfterAKeyMode(const std::vector<std::string>& args) {
    adoptConsole();
    DWORD events = 0;
    for (int tries = 0; tries < 500 && events == 0; ++tries) {
        Sleep(20);
        GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &events);
    }
    return waitExitMode(args);
}
ChildMode waitExitAfterAKeyChild("wait-exit-after-a-key", waitExitAfterAKeyMode);

// In a console window any key pressed once the prompt shows ends the wait, without Enter. What is
// typed reaches the program as the console's key events, as from a keyboard. A key pressed while
// the run went on is no answer: it would close the window before its last lines are read.
TEST(ProgramPartsWin32, InAConsoleWindowAnyKeyEndsThePrompt) {
    struct Case {
        const char* key;
        const char* typed;
        const char* mode = "wait-exit-on-console";
        const char* early = ""; // typed before the prompt shows
    };
    const Case cases[] = {
        {"a letter, without Enter", "x"},
        {"Enter", "\r"},
        {"the space bar", " "},
        {"an arrow key", "\x1b[A"},
        {"Ctrl+Z, without Enter", "\x1a"},
        {"Enter, after a letter typed while the run went on", "\r", "wait-exit-after-a-key", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        WindowsChildOptions options;
        options.input = c.early;
        options.awaited = prompt;
        options.reply = c.typed;
        const WindowsChildResult child =
            runInConsole(platform::executablePath(), {"--child", c.mode}, options);
        EXPECT_EQ(child.exitCode, 0u) << child.err;
        EXPECT_EQ(child.err, "");
        EXPECT_NE(child.out.find(prompt), std::string::npos) << child.out;
    }
}

TEST(ProgramPartsWin32, InAConsoleWindowAKeyPressedBeforeThePromptLeavesItWaiting) {
    WindowsChildOptions options;
    options.input = "x\r";
    options.limitMs = 3000;
    const WindowsChildResult child =
        runInConsole(platform::executablePath(), {"--child", "wait-exit-after-a-key"}, options);
    EXPECT_EQ(child.err, "still running at the limit");
    EXPECT_NE(child.out.find(prompt), std::string::npos) << child.out;
}

// With TZ unset the buffer keeps its empty string, so the answer is false.
bool inNewYork() {
    wchar_t zone[64] = L"";
    GetEnvironmentVariableW(L"TZ", zone, 64);
    return std::wstring(zone) == L"America/New_York";
}

TEST(ProgramPartsWin32, TextWithoutZoneIsReadInTheComputersZone) {
    // The offsets expected below hold only in this zone, so elsewhere the test is skipped, not
    // failed.
    if (!inNewYork())
        GTEST_SKIP() << "needs TZ=America/New_York";
    struct Case {
        const char* text;
        const char* written;
    };
    // July falls in daylight saving time (-04:00) and January does not (-05:00). A text with its
    // own offset keeps it instead of being converted. 1688212800 is 12:00 UTC, hence 08:00 at
    // -04:00.
    const Case cases[] = {
        {"2023-07-01 08:00:00", "2023-07-01T08:00:00-04:00"},
        {"2023-01-15 07:00", "2023-01-15T07:00:00-05:00"},
        {"2023-07-01T08:00:00+08:00", "2023-07-01T08:00:00+08:00"},
        {"1688212800", "2023-07-01T08:00:00-04:00"},
    };
    for (const Case& c : cases) {
        std::optional<PointInTime> time = parseLocalTime(c.text);
        // Ends the test before an empty optional would be dereferenced below.
        ASSERT_TRUE(time.has_value()) << c.text;
        EXPECT_EQ(formatIsoTime(*time), c.written) << c.text;
    }
    // The same check without parsing: 1673784000 is 12:00 UTC on 15 January, which is 07:00 in
    // winter time.
    EXPECT_EQ(formatIsoTime(localTimeAt(1673784000)), "2023-01-15T07:00:00-05:00");
}

} // namespace

} // namespace skinledger

// The program as a child process: start-up failures end with status 1 before the banner, the
// final prompt ends with status 0, and crash reports land in crash.log unless UNDO_PANICLOG says
// otherwise.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.hpp"
#include "support/isolated_run.hpp"
#include "support/window_ends.hpp"

namespace skinledger {

namespace {

const std::string prompt = "请按任意键退出(此操作会同时关闭程序)\n";

TEST(Run, StartUpFailuresEndWithStatusOneBeforeTheBanner) {
    IsolatedRun crashLogBlocked(SKINLEDGER_EXE);
    std::filesystem::create_directory(crashLogBlocked.dir.file("crash.log"));
    IsolatedRun runLogBlocked(SKINLEDGER_EXE);
    std::filesystem::create_directory(runLogBlocked.runLog);
    struct Case {
        IsolatedRun& run;
        std::string out;
        bool runLogCreated;
    };
    const Case cases[] = {
        {crashLogBlocked, "Error creating file: open crash.log: Is a directory\n", true},
        {runLogBlocked, "Error creating file: open " + runLogBlocked.runLog + ": Is a directory\n",
         false},
    };
    for (const Case& c : cases) {
        ChildResult child = c.run.run();
        EXPECT_EQ(child.exitCode, 1);
        EXPECT_EQ(child.out, c.out);
        EXPECT_EQ(std::filesystem::is_regular_file(c.run.runLog), c.runLogCreated) << c.out;
    }
    // runLog is opened before crash.log, which is never reached when runLog fails.
    EXPECT_FALSE(std::filesystem::exists(runLogBlocked.dir.file("crash.log")));
}

// Files opened at start-up must not take the place of a standard stream the program lacks.
TEST(Run, StandardStreamsClosedAtLaunchLeaveTheLogsApart) {
    for (const char* closed : {"2>&-", "1>&-", "1>&- 2>&-", "0<&- 1>&- 2>&-"}) {
        IsolatedRun isolated(SKINLEDGER_EXE);
        isolated.program = "/bin/bash";
        isolated.options.args = {"-c", std::string("exec -a \"$0\" \"$1\" ") + closed,
                                 isolated.name, SKINLEDGER_EXE};
        const ChildResult child = isolated.run();
        EXPECT_EQ(child.exitCode, 1) << closed;
        const std::string log = readTextFile(isolated.runLog);
        EXPECT_TRUE(log.starts_with("{\"level\":\"error\",\"error\":\"Config File ")) << log;
        EXPECT_TRUE(log.ends_with("\"message\":\"read config.txt error\"}\n")) << log;
        EXPECT_EQ(readTextFile(isolated.dir.file("crash.log")), "") << closed;
    }
}

TEST(Run, RunLogIsAppendedToNotTruncated) {
    IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
    writeTextFile(isolated.runLog, "{\"earlier\":true}\n");
    writeTextFile(isolated.dir.file("config.txt"), "exchangeRate: 0\n");
    isolated.options.input = "\n";
    ChildResult child = isolated.run();
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.out.rfind("skinledger ", 0), 0u) << child.out;
    EXPECT_EQ(readTextFile(isolated.runLog).rfind("{\"earlier\":true}\n", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(isolated.dir.file("crash.log")));
}

// Run from inside the temporary directory, or with one that cannot be resolved, the log goes to
// the fallback directory, here one of the test's own.
TEST(Run, RunLogFallsBackWhenTheExecutableLiesInTheTemporaryDirectory) {
    TempDir fallback;
    const std::string temporaries[] = {directoryOf(SKINLEDGER_TESTABLE_EXE), "/", "/nonexistent"};
    for (const std::string& temporary : temporaries) {
        IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE, temporary);
        isolated.options.env.emplace_back("SKINLEDGER_TEST_FALLBACK_LOG_DIR", fallback.path);
        isolated.runLog = fallback.file(isolated.name + ".log");
        writeTextFile(isolated.dir.file("config.txt"), "exchangeRate: 0\n");
        isolated.options.input = "\n";
        ChildResult child = isolated.run();
        EXPECT_EQ(child.exitCode, 0) << temporary;
        EXPECT_TRUE(std::filesystem::is_regular_file(isolated.runLog)) << temporary;
        EXPECT_FALSE(std::filesystem::exists(directoryOf(SKINLEDGER_TESTABLE_EXE) + "/" +
                                             isolated.name + ".log"))
            << temporary;
    }
}

// The shipped program holds no directory of the machine that built it: copied into the temporary
// directory, as the Explorer unpacks an archive, it writes runLog into its working directory.
TEST(Run, ShippedProgramInTheTemporaryDirectoryLogsInTheWorkingDirectory) {
    IsolatedRun isolated(SKINLEDGER_EXE);
    isolated.program = isolated.temporary.file("skinledger");
    std::filesystem::copy_file(SKINLEDGER_EXE, isolated.program);
    isolated.runLog = isolated.dir.file(isolated.name + ".log");
    const ChildResult child = isolated.run();
    EXPECT_EQ(child.exitCode, 1) << child.out;
    EXPECT_TRUE(readTextFile(isolated.runLog).ends_with("\"message\":\"read config.txt error\"}\n"))
        << child.out;
    EXPECT_FALSE(std::filesystem::exists(isolated.temporary.file(isolated.name + ".log")));
}

TEST(Run, TheFinalPromptEndsOnALineTheEndOfInputOrAVisibleCharacter) {
    const char* const inputs[] = {"\n", "", "  x", "abc\n", "\r\n", " \t \n", "   "};
    for (const char* input : inputs) {
        IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
        writeTextFile(isolated.dir.file("config.txt"), "exchangeRate: 0\n");
        isolated.options.input = input;
        ChildResult child = isolated.run();
        EXPECT_EQ(child.exitCode, 0) << '"' << input << '"';
        EXPECT_TRUE(child.out.ends_with("\n" + prompt)) << child.out;
    }
}

TEST(Run, CrashReportsLandInCrashLog) {
    struct Case {
        const char* kind;
        const char* firstLine;
    };
    const Case cases[] = {
        {"segv", "fatal error: signal SIGSEGV (invalid memory access)\n"},
        {"overflow", "fatal error: signal SIGSEGV (invalid memory access)\n"},
        {"fpe", "fatal error: signal SIGFPE (arithmetic fault)\n"},
        {"abort", "fatal error: signal SIGABRT (aborted)\n"},
        {"terminate", "fatal error: std::terminate called without an active exception\n"},
        {"throw", "fatal error: uncaught exception: GetTradeHistory failed: "
                  "key=*******************CDEF session=************************8901 "
                  "page=****************************cdef\n"},
    };
    for (const Case& c : cases) {
        IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
        writeTextFile(isolated.dir.file("crash.log"), "earlier report\n");
        isolated.options.env.emplace_back("SKINLEDGER_TEST_CRASH", c.kind);
        ChildResult child = isolated.run();
        EXPECT_EQ(child.exitCode, -1) << c.kind;
        EXPECT_EQ(child.err, "") << c.kind;
        const std::string report = readTextFile(isolated.dir.file("crash.log"));
        EXPECT_EQ(report.rfind(std::string("earlier report\n") + c.firstLine + "backtrace:\n", 0),
                  0u)
            << report;
        // One report per crash, and the key only in its masked form.
        EXPECT_EQ(report.find("fatal error", report.find("backtrace:")), std::string::npos)
            << report;
        EXPECT_EQ(report.find("TESTKEY"), std::string::npos) << report;
    }
}

TEST(Run, UndoPaniclogLeavesStandardErrorWhereItWas) {
    struct Case {
        const char* undo;
        bool redirected;
    };
    const Case cases[] = {{"1", false}, {"", true}};
    for (const Case& c : cases) {
        IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
        writeTextFile(isolated.dir.file("crash.log"), "earlier report\n");
        isolated.options.env.emplace_back("UNDO_PANICLOG", c.undo);
        isolated.options.env.emplace_back("SKINLEDGER_TEST_CRASH", "abort");
        ChildResult child = isolated.run();
        const std::string crashLog = readTextFile(isolated.dir.file("crash.log"));
        const std::string report = c.redirected ? crashLog : child.err;
        EXPECT_NE(report.find("fatal error: signal SIGABRT"), std::string::npos) << c.undo;
        if (!c.redirected)
            EXPECT_EQ(crashLog, "earlier report\n");
        else
            EXPECT_EQ(child.err, "");
    }
}

// Every frame of a backtrace names the program as it was started, and a name may hold bytes that
// a terminal acts on. Whether the report goes to the console or to crash.log, they are written out
// as on every console line, by the signal handler and by the handler of an uncaught exception.
TEST(Run, CrashReportsWriteTheProgramsNameOutAsTheConsoleShowsIt) {
    struct Case {
        const char* kind;
        const char* undo; // UNDO_PANICLOG: the report stays on standard error
    };
    const Case cases[] = {{"abort", "1"}, {"throw", "1"}, {"segv", ""}, {"terminate", ""}};
    for (const Case& c : cases) {
        IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
        isolated.name += "\x1b]0;title\x07\xc2\x9b-\xe5\x90\x8d";
        isolated.runLog = directoryOf(SKINLEDGER_TESTABLE_EXE) + "/" + isolated.name + ".log";
        isolated.options.argv0 = isolated.name;
        isolated.options.env.emplace_back("UNDO_PANICLOG", c.undo);
        isolated.options.env.emplace_back("SKINLEDGER_TEST_CRASH", c.kind);
        const ChildResult child = isolated.run();
        const std::string report =
            *c.undo != '\0' ? child.err : readTextFile(isolated.dir.file("crash.log"));
        EXPECT_NE(report.find("backtrace:\n"), std::string::npos) << c.kind << report;
        EXPECT_NE(report.find("\\x1b]0;title\\x07\\u009b-\xe5\x90\x8d("), std::string::npos)
            << c.kind << report;
        for (const char* control : {"\x1b", "\x07", "\xc2\x9b"})
            EXPECT_EQ(report.find(control), std::string::npos) << c.kind << report;
    }
}

// A console window opened for the program alone closes with it: there every end shows the prompt
// and waits, and the exit status stays the one that a shared console sees.
TEST(Run, InAWindowOfItsOwnEveryEndPromptsWithTheSameStatus) {
    const auto run = [](const windowEnds::End& end, const char* own) {
        IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
        windowEnds::prepare(end, own, isolated.dir.path, isolated.options);
        ChildResult child = isolated.run();
        child.out = windowEnds::withoutDirectory(child.out, isolated.dir.path);
        return child;
    };
    // A crash ends the process by its signal, as without a window of its own.
    windowEnds::expectOwnWindowPromptsWithTheSameStatus(run, -1);
}

} // namespace

} // namespace skinledger

// The final prompt on a terminal, as a person at a terminal window sees it: any key ends the wait,
// without Enter, is not shown, and leaves the terminal as it was for the shell.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.hpp"
#include "support/isolated_run.hpp"

namespace skinledger {

namespace {

const std::string prompt = "请按任意键退出(此操作会同时关闭程序)";

// A run that stops at the rate check, then prompts; the key typed once the prompt shows.
TerminalResult promptOnTerminal(const std::string& keys, int limitMs = 5000,
                                const std::string& early = {}) {
    IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
    writeTextFile(isolated.dir.file("config.txt"), "exchangeRate: 0\n");
    return runChildOnTerminal(
        isolated.program, isolated.options,
        {.awaited = prompt, .keys = keys, .early = early, .limitMs = limitMs});
}

TEST(WaitExit, OnATerminalAnyKeyEndsTheWaitUnseenAndTheTerminalIsGivenBack) {
    struct Case {
        const char* key;
        std::string sent;
        std::string early; // typed while the run went on
    };
    const Case cases[] = {
        {"a letter, without Enter", "x"},
        {"Enter", "\r"},
        {"the space bar", " "},
        {"an arrow key, three bytes", "\x1b[A"},
        {"Ctrl+C, a key here rather than a signal", "\x03"},
        {"Ctrl+D", "\x04"},
        {"Enter, after a letter typed while the run went on", "\r", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const TerminalResult run = promptOnTerminal(c.sent, 5000, c.early);
        EXPECT_TRUE(run.typed) << run.shown;
        EXPECT_FALSE(run.timedOut) << run.shown;
        EXPECT_EQ(run.exitCode, 0) << run.shown;
        const std::size_t shownAt = run.shown.find(prompt);
        ASSERT_NE(shownAt, std::string::npos) << run.shown;
        EXPECT_EQ(run.shown.substr(shownAt + prompt.size()), "\r\n");
        EXPECT_TRUE(run.lineEditing && run.echo && run.signalKeys);
        EXPECT_EQ(run.unread, 0);
    }
}

// Nothing typed once the prompt shows: the prompt stays. Keys pressed while the run went on are
// no answer to it, and would close a window before its last lines are read: they are dropped,
// and none is left for the shell.
TEST(WaitExit, OnATerminalWithoutAKeyThePromptWaits) {
    struct Case {
        const char* typed;
        std::string early;
    };
    const Case cases[] = {
        {"nothing", ""},
        {"a letter during the run", "x"},
        {"a letter and Enter during the run", "x\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TerminalResult run = promptOnTerminal("", 300, c.early);
        EXPECT_NE(run.shown.find(prompt), std::string::npos) << run.shown;
        EXPECT_TRUE(run.timedOut);
        EXPECT_EQ(run.unread, 0);
    }
}

} // namespace

} // namespace skinledger

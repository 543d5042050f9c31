// The ends of a run that close a console window without the prompt, and the one that prompts
// anyway, each run by the test entry point with its console window taken as shared and as its own.
// Linux and Windows (under Wine) give the same answers.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/child_process.hpp"

namespace skinledger {

namespace windowEnds {

inline const std::string promptLine = "请按任意键退出(此操作会同时关闭程序)\n";

struct End {
    const char* name;
    const char* settings; // nullptr: no settings file
    const char* crash;    // SKINLEDGER_TEST_CRASH, or nullptr
    bool crashLogBlocked; // a directory where crash.log should be
    bool promptsWhenShared;
    int status; // the exit status, unless the end is a crash
};

inline const End ends[] = {
    {"no settings file", nullptr, nullptr, false, false, 1},
    {"crash.log cannot be opened", "exchangeRate: 0\n", nullptr, true, false, 1},
    {"uncaught exception", nullptr, "throw", false, false, 0},
    {"rate check", "exchangeRate: 0\n", nullptr, false, true, 0},
};

// The working directory and options for one end; own: "1" or "0" for SKINLEDGER_TEST_OWN_CONSOLE.
inline void prepare(const End& end, const char* own, const std::string& workingDirectory,
                    ChildOptions& options) {
    if (end.settings != nullptr)
        writeTextFile(workingDirectory + "/config.txt", end.settings);
    if (end.crashLogBlocked)
        std::filesystem::create_directory(workingDirectory + "/crash.log");
    if (end.crash != nullptr)
        options.env.emplace_back("SKINLEDGER_TEST_CRASH", end.crash);
    options.env.emplace_back("SKINLEDGER_TEST_OWN_CONSOLE", own);
    options.input = "\n";
}

inline std::size_t promptsIn(const std::string& out) {
    std::size_t count = 0;
    for (std::size_t at = out.find(promptLine); at != std::string::npos;
         at = out.find(promptLine, at + 1))
        ++count;
    return count;
}

// Runs each end twice through run (given the end and the seam's position, it returns the child's
// result with its working directory's path written "<dir>"): in a window of its own the output
// is the shared window's with the prompt added where there was none, and the status is the same,
// the end's own or, for a crash, crashStatus.
inline void expectOwnWindowPromptsWithTheSameStatus(
    const std::function<ChildResult(const End&, const char* own)>& run, int crashStatus) {
    for (const End& end : ends) {
        SCOPED_TRACE(end.name);
        const ChildResult shared = run(end, "0");
        const ChildResult own = run(end, "1");
        const int status = end.crash != nullptr ? crashStatus : end.status;
        EXPECT_EQ(shared.exitCode, status);
        EXPECT_EQ(own.exitCode, status);
        EXPECT_EQ(promptsIn(shared.out), end.promptsWhenShared ? 1u : 0u) << shared.out;
        EXPECT_EQ(own.out, end.promptsWhenShared ? shared.out : shared.out + promptLine);
    }
}

// The output with the run's working directory written "<dir>", so that two runs compare.
inline std::string withoutDirectory(std::string out, const std::string& directory) {
    for (std::size_t at = out.find(directory); at != std::string::npos; at = out.find(directory))
        out.replace(at, directory.size(), "<dir>");
    return out;
}

} // namespace windowEnds

} // namespace skinledger

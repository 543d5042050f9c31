// A run of the program as a child process with a runLog of its own, a fresh working directory and
// every site pointed at a closed loopback port.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/child_process.hpp"
#include "support/fake_sites.hpp"

namespace skinledger {

inline const std::string unreachable = "http://127.0.0.1:9";

inline std::string directoryOf(const char* program) {
    return std::filesystem::canonical(program).parent_path().string();
}

// A runLog of its own for each run: the first argument names it, next to the executable. The
// temporary directory is one the executable does not lie in, so the log stays there.
struct IsolatedRun {
    // An empty temporary directory: one of the test's own.
    explicit IsolatedRun(const char* program, const std::string& temporaryDirectory = {})
        : program(program) {
        static std::atomic<int> counter{0};
        name = "isolated-run-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        runLog = directoryOf(program) + "/" + name + ".log";
        options.argv0 = name;
        options.workingDirectory = dir.path;
        options.env = {{"TMPDIR", temporaryDirectory.empty() ? temporary.path : temporaryDirectory},
                       {"SKINLEDGER_TEST_BUFF_ORIGIN", unreachable},
                       {"SKINLEDGER_TEST_STEAM_COMMUNITY_ORIGIN", unreachable},
                       {"SKINLEDGER_TEST_STEAM_API_ORIGIN", unreachable},
                       {"SKINLEDGER_TEST_PROXY_PROBE_URL", unreachable}};
        options.unsetEnv = FakeSites::childUnsetEnv();
        options.unsetEnv.push_back("UNDO_PANICLOG");
    }
    ~IsolatedRun() {
        std::error_code ignored;
        std::filesystem::remove_all(runLog, ignored);
    }
    ChildResult run() const { return runChild(program, options); }

    std::string program;
    std::string name;
    std::string runLog;
    TempDir dir;
    TempDir temporary;
    ChildOptions options;
};

} // namespace skinledger

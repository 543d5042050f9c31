// The program from start-up to the final prompt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/stop.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

struct RunConfig {
    Endpoints endpoints;
    ClientSettings clientSettings;
    // runLog's directory when the executable lies inside the temporary directory; empty: the
    // working directory.
    std::string fallbackLogDirectory;
    // The console window was made for this process alone (platform::consoleWindowIsOwn): it closes
    // when the process ends, so the ends that do not prompt wait for Enter too.
    bool ownConsoleWindow = false;
    // The time the history store takes for the run's start, from which records settle; none, as
    // shipped: the clock's. The test entry point sets it to run "a month later".
    std::optional<std::int64_t> runStart;
};

// The shipped program's configuration: the real sites, the standard time limits, the build's
// fallback log directory and the console as the system reports it.
RunConfig shippedConfig();

// Start-up: crash reports, the diagnostic files with standard error redirected, Quick Edit off.
// On failure, the stop to show; the process then ends with status 1.
MaybeStop startUp(const std::string& firstArgument, const RunConfig& config);

// Runs the whole program from its command line (the program as invoked first, UTF-8) and returns
// its exit status: the answer's to the arguments; 1 for a start-up failure or a settings file that
// cannot be read, both without the prompt unless the console window is the program's own; 0 after
// the prompt for every other end.
int runProgram(const std::vector<std::string>& commandLine, const RunConfig& config);

} // namespace skinledger

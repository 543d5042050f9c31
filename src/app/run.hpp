// The program from start-up to the final prompt.
#pragma once

#include <string>
#include <vector>

#include "sessions/endpoints.hpp"
#include "sessions/http_client.hpp"

namespace skinledger {

struct RunConfig {
    Endpoints endpoints;
    ClientSettings clientSettings;
    // runLog's directory when the executable lies inside the temporary directory; empty: the
    // working directory.
    std::string fallbackLogDirectory;
};

// The shipped program's configuration: the real sites, the standard time limits and the build's
// fallback log directory.
RunConfig shippedConfig();

// Start-up: crash reports, the diagnostic files with standard error redirected, Quick Edit off.
// False after a failure whose message is printed: the process must end with status 1.
bool startUp(const std::string& firstArgument, const std::string& fallbackLogDirectory);

// Runs the whole program from its command line (the program as invoked first, UTF-8). Returns the
// status for an answer to the arguments and for a start-up failure (1); a settings file that
// cannot be read ends the process with status 1, and every other end goes through waitExit.
int runProgram(const std::vector<std::string>& commandLine, const RunConfig& config);

} // namespace skinledger

// The program from start-up to the final prompt.
#pragma once

#include "sessions/endpoints.hpp"
#include "sessions/http_client.hpp"

struct RunConfig {
    Endpoints endpoints;
    ClientSettings clientSettings;
};

// The shipped program's configuration: the real sites and the standard time limits.
RunConfig shippedConfig();

// Start-up: crash reports, the diagnostic files with standard error redirected, Quick Edit off.
// False after a failure whose message is printed: the process must end with status 1.
bool startUp(const char* firstArgument);

// Runs the whole program; returns only for a start-up failure (status 1), every other end goes
// through waitExit.
int runProgram(int argc, char** argv, const RunConfig& config);

// The program's arguments: none starts the run, and so does --refresh, which reads the histories
// in full into the history store; help and the version are answered at once, and anything else
// is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace skinledger {

// What to print on standard output and the status to end with, instead of the run.
struct CommandLineExit {
    std::string text;
    int status = 0;
};

// commandLine: the program as invoked, then its arguments, as UTF-8. Nothing when there is no
// argument, or --refresh alone: the run goes ahead.
std::optional<CommandLineExit> commandLineExit(const std::vector<std::string>& commandLine);
// The run reads every history in full and replaces what the history store holds.
bool asksForRefresh(const std::vector<std::string>& commandLine);

} // namespace skinledger

// Crash reports: what ended the process and where, written to standard error (crash.log after
// start-up), so a user can hand the file on.
#pragma once

namespace skinledger {

// Uncaught exceptions and std::terminate through our own handler; fatal signals or structured
// exceptions through the platform's. ownConsoleWindow: the console window closes with the process,
// so each report is followed by the prompt and a wait for Enter before the process ends.
void installCrashReports(bool ownConsoleWindow);

} // namespace skinledger

// Crash reports: what ended the process and where, written to standard error (crash.log after
// start-up), so a user can hand the file on.
#pragma once

namespace skinledger {

// Uncaught exceptions and std::terminate through our own handler; fatal signals or structured
// exceptions through the platform's.
void installCrashReports();

} // namespace skinledger

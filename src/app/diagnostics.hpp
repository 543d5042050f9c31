// runLog next to the executable, crash.log in the working directory, standard error redirected.
#pragma once

#include <string>

#include "common/event_log.hpp"
#include "common/stop.hpp"
#include "platform/platform.hpp"

namespace skinledger {

// The executable's own directory with links resolved; empty when the system cannot tell it.
std::string getCurrentAbPathByExecutable();
// The fallback log directory fixed by the build (not the caller's directory); empty in the shipped
// builds, which puts runLog in the working directory.
std::string getCurrentAbPathByCaller();
// Decides between the two candidate directories (a plain, case-sensitive substring test).
std::string chooseLogDirectory(const std::string& executableDirectory,
                               const std::string& temporaryDirectory,
                               const std::string& fallbackDirectory);
// runLog's file name from the first command-line element.
std::string runLogName(const std::string& firstArgument);

// Appends each event line to runLog, at `path`; a line the file does not take is reported on the
// standard error that was in place before the redirection, and the run goes on. An event never
// continues a line that an earlier one, of this run or another, left unfinished.
EventSink runLogWriter(const std::string& path, platform::FileHandle runLog,
                       const platform::Redirection& formerStderr);

// Opens both files and redirects standard error; on failure, the stop naming the file and why
// (the process then ends with status 1).
MaybeStop startDiagnostics(const std::string& firstArgument, const std::string& fallbackDirectory);

} // namespace skinledger

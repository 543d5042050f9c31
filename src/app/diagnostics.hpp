// runLog next to the executable, crash.log in the working directory, standard error redirected.
#pragma once

#include <string>

// The log directory: the executable's resolved directory, or the build's fallback when that
// lies inside the temporary directory.
std::string getCurrentAbPathByExecutable();
std::string getCurrentAbPathByCaller();
std::string getCurrentAbPath();
// Decides between the two candidate directories (a plain, case-sensitive substring test).
std::string chooseLogDirectory(const std::string& executableDirectory,
                               const std::string& temporaryDirectory,
                               const std::string& fallbackDirectory);
// runLog's file name from the first command-line element.
std::string runLogName(const std::string& firstArgument);

// Opens both files and redirects standard error; on failure prints the message and returns false
// (the caller ends the process with status 1).
bool startDiagnostics(const char* firstArgument);

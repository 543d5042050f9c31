// Starts the Windows executables under Wine for the Linux-side tests. scripts/test-windows sets up
// the Wine prefix and names the launcher and the executables in the environment.
#pragma once

#include <string>

#include "support/child_process.hpp"

namespace skinledger {

// SKINLEDGER_WINDOWS_PROGRAM: the shipped skinledger.exe; SKINLEDGER_WINDOWS_TESTABLE: the test
// entry point built for Windows.
std::string windowsProgram();
std::string windowsTestable();

// Runs a Windows executable under Wine: the options' arguments follow the executable's path, and
// the environment, working directory and standard input are handed on as they are.
ChildResult runUnderWine(const std::string& executable, ChildOptions options);

// A Linux path as the Windows program sees it, on Wine's drive for the root directory.
std::string windowsPathOf(const std::string& linuxPath);
// The Windows temporary directory (%TEMP%) of the Wine prefix, as a Linux path.
std::string wineTemporaryDirectory();

// Copies the file into the directory under the given name; the copy's path.
std::string copyInto(const std::string& file, const std::string& directory,
                     const std::string& name);

} // namespace skinledger

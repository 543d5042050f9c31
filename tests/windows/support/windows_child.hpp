// Runs this test executable again as a child process in a named mode, for what needs a process of
// its own: standard handles of a given kind, a crash, an executable in another place.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace skinledger {

struct WindowsChildResult {
    unsigned long exitCode = 0;
    std::string out; // standard output, read through a pipe
    std::string err; // standard error, read through a pipe
};

struct WindowsChildOptions {
    std::string program;          // empty: this executable
    std::string workingDirectory; // empty: ours
    std::string input;            // written to standard input through a pipe, then closed
    // runInConsole only: `reply` is typed once the console shows `awaited`, after `input`, which
    // is typed at once; a child still running `limitMs` after its start is ended.
    std::string awaited;
    std::string reply;
    int limitMs = 60000;
};

// Runs "<program> --child <mode> <args...>" and waits for it.
WindowsChildResult runChildMode(const std::string& mode, const std::vector<std::string>& args,
                                const WindowsChildOptions& options = {});

// Copies this executable into the directory under the given name, for a child to run from there;
// the copy's path, or empty when it could not be made.
std::string copyOfThisExecutable(const std::string& directory, const std::string& name);

// Runs "<program> <args...>" alone on a pseudo console of its own, as if started in a console
// window of its own; out is what the console shows (its terminal output, UTF-8). The options' input
// and reply are typed into the console (a carriage return is the Enter key); a child still running
// at the limit is ended, with err saying so.
WindowsChildResult runInConsole(const std::string& program, const std::vector<std::string>& args,
                                const WindowsChildOptions& options = {});
// runInConsole for "<this executable> --child <mode> <args...>".
WindowsChildResult runChildModeInConsole(const std::string& mode,
                                         const std::vector<std::string>& args = {});
// For a mode run by runChildModeInConsole: standard input and output become the console's.
void adoptConsole();

// Waits for a started process to end and releases its handles; its exit code.
unsigned long finishProcess(const PROCESS_INFORMATION& process);

// The modes a test file offers; registered at start-up, run by main before any test.
using ChildModeFunction = int (*)(const std::vector<std::string>& args);
struct ChildMode {
    ChildMode(const char* name, ChildModeFunction function);
};
// The exit status of the named mode, or -1 when no mode of that name exists.
int runRegisteredChildMode(const std::string& name, const std::vector<std::string>& args);

// A fresh directory with a Chinese name under the system's temporary directory (or the given
// parent), removed with everything in it by the destructor.
struct WindowsTempDir {
    WindowsTempDir();
    explicit WindowsTempDir(const std::string& parent);
    ~WindowsTempDir();
    WindowsTempDir(const WindowsTempDir&) = delete;
    WindowsTempDir& operator=(const WindowsTempDir&) = delete;
    std::string path; // UTF-8
    std::string file(const std::string& name) const { return path + "\\" + name; }
};

} // namespace skinledger

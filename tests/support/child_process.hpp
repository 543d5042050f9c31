// Runs a program as a child process, for the paths that end the process (waitExit, exit 1).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace skinledger {

struct ChildResult {
    int exitCode = -1; // -1 when the child did not exit normally
    std::string out;   // standard output
    std::string err;   // standard error (as the child left it, before any redirection)
};

struct ChildOptions {
    std::vector<std::string> args;                        // after argv[0]
    std::string argv0;                                    // empty: the program path
    std::vector<std::pair<std::string, std::string>> env; // added to (or replacing in) ours
    std::vector<std::string> unsetEnv;                    // removed from ours
    std::string workingDirectory;                         // empty: ours
    std::string input;                                    // standard input, then end of input
    bool closeInput = true; // false: standard input stays open (the child must not wait on it)
    // Called with the child's process id once it runs, before its output is read.
    std::function<void(int pid)> started;
};

ChildResult runChild(const std::string& program, const ChildOptions& options = {});

// Keys typed on a terminal: once the awaited text has been shown and the terminal hands over what
// is typed at once (the program has asked for single keys), with a limit on the whole run.
struct TerminalKeys {
    std::string awaited;
    std::string keys;  // as a terminal sends them: "\r" for Enter, "\x1b[A" for an arrow key
    std::string early; // typed at once, while the child runs, before it shows what is awaited
    int limitMs = 5000;
};

struct TerminalResult {
    int exitCode = -1;     // -1 when the child did not exit normally
    bool timedOut = false; // still running at the limit, then killed
    bool typed = false;    // the keys were typed
    std::string shown;     // what the terminal showed: the child's output and any echo
    bool lineEditing = false, echo = false, signalKeys = false; // the settings it was left with
    int unread = 0;                                             // bytes typed that nobody read
};

// Runs the program with standard input, output and error on a pseudo-terminal of its own, as in a
// terminal window (the options' input is not used).
TerminalResult runChildOnTerminal(const std::string& program, const ChildOptions& options,
                                  const TerminalKeys& keys);

// A fresh empty directory under the system's temporary directory, removed by the destructor.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void writeTextFile(const std::string& path, const std::string& bytes);
std::string readTextFile(const std::string& path);

} // namespace skinledger

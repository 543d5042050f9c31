// Runs a program as a child process, for the paths that end the process (waitExit, exit 1).
#pragma once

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
};

ChildResult runChild(const std::string& program, const ChildOptions& options = {});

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

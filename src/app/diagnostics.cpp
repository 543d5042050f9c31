// The two diagnostic files: runLog, next to the executable, for the program's own events, and
// crash.log, in the working directory, which takes over standard error for crash reports.
#include "app/diagnostics.hpp"

#include <cstdlib>

#include "common/event_log.hpp"

namespace skinledger {

namespace {

// Held for the whole process: the files are never closed, and the former standard error stays
// reachable for notices about lines that runLog could not take.
platform::Redirection stderrRedirection;

// Without its diagnostic files the program does not run: status 1 after the message, no prompt.
Stop startUpFailure(std::string message) {
    return Stop{.message = std::move(message), .prompts = false};
}

std::string directoryOf(const std::string& path) {
    return path.substr(0, path.size() - platform::lastPathElement(path).size());
}

// Go on only with an open file; otherwise the user learns which file and why.
OrStop<platform::FileHandle> openLog(const std::string& path) {
    OrError<platform::FileHandle> opened = platform::openAppendShared(path);
    if (const Error* failed = errorOf(opened))
        return startUpFailure("Error creating file: " + describe(*failed));
    return std::get<platform::FileHandle>(opened);
}

// Whether the file ends where a line does; one that cannot be read is taken to end inside a line.
bool endsALine(const std::string& path) {
    const OrError<std::string> end = platform::readFileEnd(path, 1);
    const std::string* last = std::get_if<std::string>(&end);
    return last != nullptr && (last->empty() || last->back() == '\n');
}

// runLog's directory: the executable's, or the fallback when the executable lies inside the
// temporary directory (as when started from inside a zip archive).
std::string getCurrentAbPath(const std::string& fallbackDirectory) {
    return chooseLogDirectory(getCurrentAbPathByExecutable(),
                              platform::resolveDirectory(platform::temporaryDirectory()),
                              fallbackDirectory);
}

} // namespace

std::string getCurrentAbPathByExecutable() {
    const std::string executable = platform::executablePath();
    if (executable.empty())
        return {};
    return platform::resolveDirectory(directoryOf(executable));
}

std::string getCurrentAbPathByCaller() {
    return SKINLEDGER_FALLBACK_LOG_DIR;
}

// An executable unpacked into the temporary directory would leave its log where the system
// cleans up, so such runs log to the fallback directory instead.
std::string chooseLogDirectory(const std::string& executableDirectory,
                               const std::string& temporaryDirectory,
                               const std::string& fallbackDirectory) {
    if (executableDirectory.find(temporaryDirectory) == std::string::npos)
        return executableDirectory;
    return fallbackDirectory;
}

std::string runLogName(const std::string& firstArgument) {
    return platform::lastPathElement(firstArgument + ".log");
}

// A write cut short (a full disk) leaves half a line, and so may an earlier run that met one. The
// next event must not continue it, which would make both events one line that no reader takes:
// until an event went whole, each starts with the line feed the file's end lacks, in its one write.
EventSink runLogWriter(const std::string& path, platform::FileHandle runLog,
                       const platform::Redirection& formerStderr) {
    return [path, runLog, &formerStderr, endKnown = false](std::string_view line) mutable {
        std::string mended;
        if (!endKnown && !endsALine(path)) {
            // Built a piece at a time: GCC 12 warns falsely (-Wrestrict) on assigning a literal.
            mended.reserve(line.size() + 1);
            mended.push_back('\n');
            mended.append(line);
            line = mended;
        }
        const MaybeError failed = platform::writeAll(runLog, line);
        endKnown = !failed;
        if (failed)
            platform::writeFormerStderr(
                formerStderr, "skinledger: an event was lost, runLog: " + describe(*failed) + "\n");
    };
}

MaybeStop startDiagnostics(const std::string& firstArgument, const std::string& fallbackDirectory) {
    const std::string runLogPath =
        platform::joinPath(getCurrentAbPath(fallbackDirectory), runLogName(firstArgument));
    const OrStop<platform::FileHandle> runLog = openLog(runLogPath);
    if (const Stop* stop = stopOf(runLog))
        return *stop;
    setEventSink(
        runLogWriter(runLogPath, std::get<platform::FileHandle>(runLog), stderrRedirection));

    const OrStop<platform::FileHandle> crashLog = openLog("crash.log");
    if (const Stop* stop = stopOf(crashLog))
        return *stop;
    OrError<platform::Redirection> redirected =
        platform::redirectStderr(std::get<platform::FileHandle>(crashLog));
    if (const Error* failed = errorOf(redirected))
        return startUpFailure("Error redirecting stderr: " + describe(*failed));
    stderrRedirection = std::get<platform::Redirection>(redirected);
    const char* undo = std::getenv("UNDO_PANICLOG");
    if (undo != nullptr && *undo != '\0')
        (void)platform::undoRedirect(stderrRedirection);
    return std::nullopt;
}

} // namespace skinledger

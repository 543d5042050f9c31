// The operating-system seams: everything the program asks of Windows or POSIX goes through here.
// Paths are UTF-8 everywhere; the Windows side turns them into UTF-16 at the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace skinledger::platform {

// A native file handle: a file descriptor on POSIX, a HANDLE on Windows.
struct FileHandle {
    std::intptr_t native = -1;
};
bool isOpen(FileHandle file);

// Created when absent (read and write for everyone), write-only, every write at the end, never
// truncated; other processes may read and write the file at the same time. Errors say
// "open <path>".
OrError<FileHandle> openAppendShared(const std::string& path);
// A new file that must not exist yet, for writing (used for the workbook's temporary file).
OrError<FileHandle> createNewFile(const std::string& path);
// Hands the bytes over in as few writes as the system allows. The handle knows no name, so the
// error is the system's reason alone: the caller says which file.
MaybeError writeAll(FileHandle file, std::string_view bytes);
// Hands what the system still holds of the file's writes to the disk (fsync, FlushFileBuffers), so
// that a power loss cannot take them away after the file is renamed; the system's reason on
// failure.
MaybeError flushFile(FileHandle file);
MaybeError closeFile(FileHandle file);
// Renames over an existing target in one step; errors say "rename <from>".
MaybeError replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
// Takes every right to the file away from all but its owner, whose own rights stay as they are (a
// new file's 0644 becomes 0600, a read-only 0444 becomes 0400), where the system has such modes;
// nothing on Windows, whose files take the folder's permissions. A missing file is no failure.
MaybeError restrictToOwner(const std::string& path);

enum class PathKind { missing, file, directory, unknown };
PathKind pathKind(const std::string& path);
// The names of the files (not directories) in a directory, in no fixed order; none when it cannot
// be listed.
std::vector<std::string> fileNamesIn(const std::string& directory);
// When the file was last written, in seconds since the Unix epoch; nothing when it cannot be told.
std::optional<std::int64_t> lastWrittenAt(const std::string& path);

// The file's bytes; errors say "open <path>" or "read <path>".
OrError<std::string> readWholeFile(const std::string& path);
// The last `count` bytes of a file (all of it when shorter), read through a handle of its own.
OrError<std::string> readFileEnd(const std::string& path, std::size_t count);

// The command line as UTF-8, the program as invoked first. On Windows it is read from the UTF-16
// command line: the runtime's argv is in the ANSI code page, which mangles a Chinese path.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Absolute working directory of the process, or empty when it cannot be had.
std::string currentDirectory();
// Full path of the running executable as the system reports it, or empty.
std::string executablePath();
// The directory with links and junctions resolved, in the file system's own form; empty on failure.
std::string resolveDirectory(const std::string& path);
// The system's temporary directory, unresolved.
std::string temporaryDirectory();
// Joins a directory and a name with the system's separator; an empty directory leaves the name.
std::string joinPath(const std::string& directory, const std::string& name);
// The last element of a path (either separator on Windows, '/' on POSIX).
std::string lastPathElement(const std::string& path);

// Standard-error redirection: the former handle is held for the undo operation.
struct Redirection {
    std::intptr_t former = -1;
    std::intptr_t duplicate = -1;
};
// Makes a duplicate of the target the standard-error handle; errors say which step failed
// ("Failed to duplicate file").
OrError<Redirection> redirectStderr(FileHandle target);
// Sets the former handle back and closes the duplicate.
MaybeError undoRedirect(const Redirection& redirection);
// Writes to the standard-error destination that was in place before the redirection.
void writeFormerStderr(const Redirection& redirection, std::string_view text);

// Console: UTF-8 text to standard output (Unicode to a console, the bytes to a file or pipe).
void writeStdout(std::string_view utf8);
// Clears Quick Edit (0x0040) and sets extended flags (0x0080) on the standard-input console;
// nothing where there is no console mode.
void disableQuickEdit();
// One byte of standard input, or -1 at its end.
int readStdinByte();
// When standard input is a console window (Windows) or a terminal (POSIX): drops the keys pressed
// and not read yet, such as those pressed while a run went on. Nothing for a pipe or a file, whose
// input is there to be read.
void discardTypedKeys();
// When standard input is a console window (Windows) or a terminal (POSIX), which a person types on:
// waits for one key, which is neither shown nor left for the next program, and says true. Keys
// that only change others (Shift, Ctrl, Alt, the Windows keys, the locks) do not count. False at
// once for a pipe, a file or no input at all, which the caller reads instead.
bool waitForKeyOnConsole();
// Whether the console window was made for this process alone, as when the program is started from
// the Explorer, a shortcut or a zip viewer: the window then closes the moment the process ends.
// False when another process shares the console (a command prompt, a script), without a console,
// and on POSIX, where a terminal outlives the programs run in it.
bool consoleWindowIsOwn();

// Libraries loaded from here on come from the system's own directory only (System32), never from
// the program's folder, where a DLL of a system library's name may have been left. The first call
// of main, before anything loads one.
void loadSystemLibrariesOnly();

// Memory: hands the free pages of the heap back to the system, so that what a stage let go of no
// longer counts against the machine while the next part of the stage grows.
void returnFreeMemory();

// Local time zone: the offset from UTC, in seconds, in force at a UTC instant.
std::int32_t localOffsetAt(std::int64_t utcSeconds);
// The UTC instant of a local wall-clock time, or nothing when the zone cannot say.
std::optional<std::int64_t> localToUtc(std::int64_t year, int month, int day, int hour, int minute,
                                       int second);
// The current time as seconds and nanoseconds since the Unix epoch.
struct UnixTime {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;
};
UnixTime now();

// Crash reports: handlers for fatal signals or structured exceptions that write what happened and
// a backtrace, where the system offers one, then call afterReport before the process ends. Every
// part of a report, the names the system gives included, goes through writeReport: the caller's
// to show as any console line, and to hand to standard error. It runs on a crashing process's
// stack and may not allocate.
using ReportWriter = void (*)(std::string_view text);
void installFatalHandlers(void (*afterReport)(), ReportWriter writeReport);
// Writes a backtrace of the calling thread through the installed writer, where the system offers
// one.
void writeBacktrace();
// UTF-8 text to standard error without allocating, as writeStdout hands it over: Unicode to a
// Windows console, the bytes elsewhere.
void writeStderr(std::string_view utf8);

// The proxy that the system's own settings name for a target address (beyond the environment
// variables, which the caller reads): Windows user and machine settings; nothing on POSIX.
struct ProxyEndpoint {
    std::string host;
    int port = 0;
};
// What one source of settings says: decided with a proxy, decided with none (the target is
// bypassed), or undecided, so that the next source is asked.
struct ProxyVerdict {
    bool decided = false;
    std::optional<ProxyEndpoint> proxy;
};
// Reads one source's proxy list and bypass list, as the system writes them, for the target's host.
// The caller's: the lists are text rules, not system calls.
using ProxyListJudge = ProxyVerdict (*)(std::string_view list, std::string_view bypass,
                                        std::string_view host);
std::optional<ProxyEndpoint> systemProxySettings(const std::string& targetUrl,
                                                 ProxyListJudge judge);

// Whether the system's TLS asks the certificate authorities whether a certificate was revoked
// (Windows' Schannel does; OpenSSL does not unless told to).
bool tlsChecksRevocation();

} // namespace skinledger::platform

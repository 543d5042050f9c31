// Windows executables under Wine, for the Linux-side tests.
#include "wine/wine.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace skinledger {

namespace {

// An empty value counts as unset, so callers get a non-empty string or an exception.
std::string fromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(variable) + " is not set: run scripts/test-windows");
    return value;
}

// Strips only the end, so spaces inside a path survive: "C:\My Temp\r\n" becomes "C:\My Temp".
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string windowsProgram() {
    return fromEnvironment("SKINLEDGER_WINDOWS_PROGRAM");
}

std::string windowsTestable() {
    return fromEnvironment("SKINLEDGER_WINDOWS_TESTABLE");
}

ChildResult runUnderWine(const std::string& executable, ChildOptions options) {
    // The launcher takes the program as its first argument, ahead of the program's own; options is
    // a by-value copy, so the caller's list stays unchanged.
    options.args.insert(options.args.begin(), executable);
    return runChild(fromEnvironment("SKINLEDGER_WINE"), options);
}

// Expects an absolute path: "/tmp/a" becomes "Z:\tmp\a".
std::string windowsPathOf(const std::string& linuxPath) {
    std::string path = "Z:" + linuxPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::string wineTemporaryDirectory() {
    // Asked of Wine itself: the user's directory is named after the Linux user and the layout
    // differs between Wine versions.
    const ChildResult shown =
        runChild(fromEnvironment("SKINLEDGER_WINE"), {.args = {"cmd.exe", "/c", "echo %TEMP%"}});
    const std::string windowsPath = trimmed(shown.out);
    // The size test must precede the index. An unexpanded "%TEMP%" is rejected too, having 'T'
    // where the colon belongs.
    if (shown.exitCode != 0 || windowsPath.size() < 3 || windowsPath[1] != ':')
        throw std::runtime_error("no Windows temporary directory: " + shown.out + shown.err);
    std::string linuxPath = fromEnvironment("WINEPREFIX") + "/dosdevices/" +
                            static_cast<char>(std::tolower(windowsPath[0])) + ":" +
                            windowsPath.substr(2);
    for (char& c : linuxPath)
        if (c == '\\')
            c = '/';
    // Resolves the drive's symbolic link, and throws if the directory does not exist.
    return std::filesystem::canonical(linuxPath).string();
}

std::string copyInto(const std::string& file, const std::string& directory,
                     const std::string& name) {
    const std::filesystem::path copy = std::filesystem::path(directory) / name;
    // Replaces a copy left by an earlier run; the directory itself must already exist.
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    return copy.string();
}

} // namespace skinledger

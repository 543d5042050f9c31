// Child processes and temporary directories for the tests (Linux only).
#include "support/child_process.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace skinledger {

namespace {

std::vector<std::string> childEnvironment(const ChildOptions& options) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        std::string name = text.substr(0, text.find('='));
        bool dropped = false;
        for (const auto& unset : options.unsetEnv)
            dropped = dropped || unset == name;
        for (const auto& [added, value] : options.env)
            dropped = dropped || added == name;
        if (!dropped)
            result.push_back(text);
    }
    for (const auto& [name, value] : options.env)
        result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// argv: the name the program is invoked by, then the arguments.
std::vector<std::string> argumentTexts(const std::string& program, const ChildOptions& options) {
    std::vector<std::string> texts{options.argv0.empty() ? program : options.argv0};
    texts.insert(texts.end(), options.args.begin(), options.args.end());
    return texts;
}

// Feeds the input and drains both outputs together so that no pipe fills up.
void pump(int in, std::string input, int out, int err, ChildResult& result) {
    std::size_t sent = 0;
    if (input.empty() && in >= 0) {
        ::close(in);
        in = -1;
    }
    while (out >= 0 || err >= 0) {
        pollfd fds[3];
        int count = 0;
        int outIndex = -1, errIndex = -1, inIndex = -1;
        if (out >= 0)
            fds[outIndex = count++] = {out, POLLIN, 0};
        if (err >= 0)
            fds[errIndex = count++] = {err, POLLIN, 0};
        if (in >= 0)
            fds[inIndex = count++] = {in, POLLOUT, 0};
        if (::poll(fds, static_cast<nfds_t>(count), -1) < 0)
            break;
        char buffer[65536];
        auto drain = [&](int index, int& fd, std::string& into) {
            if (index < 0 || fds[index].revents == 0)
                return;
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                ::close(fd);
                fd = -1;
            } else {
                into.append(buffer, static_cast<std::size_t>(got));
            }
        };
        drain(outIndex, out, result.out);
        drain(errIndex, err, result.err);
        if (inIndex >= 0 && fds[inIndex].revents != 0) {
            ssize_t wrote = ::write(in, input.data() + sent, input.size() - sent);
            if (wrote > 0)
                sent += static_cast<std::size_t>(wrote);
            if (wrote <= 0 || sent == input.size()) {
                ::close(in);
                in = -1;
            }
        }
    }
    if (in >= 0)
        ::close(in);
}

} // namespace

ChildResult runChild(const std::string& program, const ChildOptions& options) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (::pipe2(inPipe, O_CLOEXEC) != 0 || ::pipe2(outPipe, O_CLOEXEC) != 0 ||
        ::pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> argTexts = argumentTexts(program, options);
    std::vector<std::string> envTexts = childEnvironment(options);
    std::vector<char*> argv = pointers(argTexts);
    std::vector<char*> envp = pointers(envTexts);

    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(inPipe[0], 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
            ::_exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (options.started)
        options.started(pid);
    ChildResult result;
    int keepOpen = -1;
    if (!options.closeInput && options.input.empty()) {
        keepOpen = inPipe[1];
        inPipe[1] = -1;
    }
    pump(inPipe[1], options.input, outPipe[0], errPipe[0], result);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (keepOpen >= 0)
        ::close(keepOpen);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace {

struct Terminal {
    int master = -1;
    int slave = -1; // ours, to read the settings the child leaves
    std::string name;
};

Terminal openTerminal() {
    Terminal terminal;
    terminal.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.master < 0 || ::grantpt(terminal.master) != 0 || ::unlockpt(terminal.master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    terminal.name = ::ptsname(terminal.master);
    terminal.slave = ::open(terminal.name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal.slave < 0)
        throw std::runtime_error("cannot open " + terminal.name);
    return terminal;
}

// In the child: a session of its own whose controlling terminal is the pseudo-terminal, which
// becomes its standard input, output and error.
[[noreturn]] void execOnTerminal(const Terminal& terminal, const std::string& program,
                                 const ChildOptions& options, char** argv, char** envp) {
    ::setsid();
    const int tty = ::open(terminal.name.c_str(), O_RDWR);
    if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0)
        ::_exit(126);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(tty, fd);
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
        ::_exit(127);
    ::execve(program.c_str(), argv, envp);
    ::_exit(127);
}

bool readsSingleKeys(int slave) {
    termios settings{};
    return ::tcgetattr(slave, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
}

// Shows what the child writes, types the keys when the child waits for them, and waits for its end
// or the limit; the child's wait status.
int watchTerminal(const Terminal& terminal, pid_t pid, const TerminalKeys& keys,
                  TerminalResult& result) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(keys.limitMs);
    int status = 0;
    bool exited = false;
    for (;;) {
        pollfd output{terminal.master, POLLIN, 0};
        const int ready = ::poll(&output, 1, 20);
        char buffer[4096];
        const ssize_t got = ready > 0 ? ::read(terminal.master, buffer, sizeof buffer) : 0;
        if (got > 0)
            result.shown.append(buffer, static_cast<std::size_t>(got));
        if (!result.typed && result.shown.find(keys.awaited) != std::string::npos &&
            readsSingleKeys(terminal.slave))
            result.typed = ::write(terminal.master, keys.keys.data(), keys.keys.size()) ==
                           static_cast<ssize_t>(keys.keys.size());
        exited = exited || ::waitpid(pid, &status, WNOHANG) == pid;
        if (exited && got <= 0)
            return status;
        if (!exited && std::chrono::steady_clock::now() > limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            result.timedOut = exited = true;
        }
    }
}

void readSettingsLeft(const Terminal& terminal, TerminalResult& result) {
    termios settings{};
    ::tcgetattr(terminal.slave, &settings);
    result.lineEditing = (settings.c_lflag & ICANON) != 0;
    result.echo = (settings.c_lflag & ECHO) != 0;
    result.signalKeys = (settings.c_lflag & ISIG) != 0;
    ::ioctl(terminal.slave, FIONREAD, &result.unread);
}

} // namespace

TerminalResult runChildOnTerminal(const std::string& program, const ChildOptions& options,
                                  const TerminalKeys& keys) {
    const Terminal terminal = openTerminal();
    std::vector<std::string> argTexts = argumentTexts(program, options);
    std::vector<std::string> envTexts = childEnvironment(options);
    std::vector<char*> argv = pointers(argTexts);
    std::vector<char*> envp = pointers(envTexts);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0)
        execOnTerminal(terminal, program, options, argv.data(), envp.data());
    if (!keys.early.empty() && ::write(terminal.master, keys.early.data(), keys.early.size()) !=
                                   static_cast<ssize_t>(keys.early.size()))
        throw std::runtime_error("cannot type on " + terminal.name);
    TerminalResult result;
    const int status = watchTerminal(terminal, pid, keys, result);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    readSettingsLeft(terminal, result);
    ::close(terminal.master);
    ::close(terminal.slave);
    return result;
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "skinledger-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void writeTextFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string readTextFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

} // namespace skinledger

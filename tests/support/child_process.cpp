// Child processes and temporary directories for the tests (Linux only).
#include "support/child_process.hpp"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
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
    std::vector<std::string> argTexts{options.argv0.empty() ? program : options.argv0};
    argTexts.insert(argTexts.end(), options.args.begin(), options.args.end());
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

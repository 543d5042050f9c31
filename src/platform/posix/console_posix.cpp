// The POSIX console: UTF-8 bytes on standard output and standard error, the final read of
// standard input, and a key on a terminal.
#include "platform/platform.hpp"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace skinledger::platform {

void writeStdout(std::string_view utf8) {
    (void)writeAll(FileHandle{STDOUT_FILENO}, utf8);
}

// Without writeAll's error text, which would allocate.
void writeStderr(std::string_view utf8) {
    while (!utf8.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, utf8.data(), utf8.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        utf8.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A POSIX terminal has no Quick Edit mode to switch off.
void disableQuickEdit() {}

int readStdinByte() {
    unsigned char byte = 0;
    for (;;) {
        ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1)
            return byte;
        if (got < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

void discardTypedKeys() {
    if (::isatty(STDIN_FILENO) == 1)
        ::tcflush(STDIN_FILENO, TCIFLUSH);
}

bool waitForKeyOnConsole() {
    termios before{};
    if (::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &before) != 0)
        return false;
    // One key as it is typed, not shown. Ctrl+C and Ctrl+Z are keys like any other here, so that
    // the terminal always gets its settings back.
    termios raw = before;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0)
        return false;
    (void)readStdinByte();
    // The rest of what the key sent (an arrow key sends three bytes) would reach the shell as
    // typed text.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &before);
    return true;
}

// A terminal window stays open when its program ends.
bool consoleWindowIsOwn() {
    return false;
}

} // namespace skinledger::platform

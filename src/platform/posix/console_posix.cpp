// The POSIX console: UTF-8 bytes on standard output and the final read of standard input.
#include "platform/platform.hpp"

#include <cerrno>
#include <unistd.h>

namespace skinledger::platform {

void writeStdout(std::string_view utf8) {
    (void)writeAll(FileHandle{STDOUT_FILENO}, utf8);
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

// A terminal window stays open when its program ends.
bool consoleWindowIsOwn() {
    return false;
}

} // namespace skinledger::platform

// The prompt that ends every run after start-up, so a console window never closes unannounced.
#include "app/wait_exit.hpp"

#include "common/console.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

bool isBlank(int byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\v' || byte == '\f';
}

} // namespace

void waitExit() {
    // A key pressed while the run went on, before the prompt showed, would close the window with
    // the run's last lines unread.
    platform::discardTypedKeys();
    printLine("请按任意键退出(此操作会同时关闭程序)");
    // On a console window or a terminal any key ends the wait; from a pipe or a file the first
    // visible character, a line feed or the end of input.
    if (platform::waitForKeyOnConsole())
        return;
    for (;;) {
        int byte = platform::readStdinByte();
        if (byte < 0 || byte == '\n' || !isBlank(byte))
            return;
    }
}

} // namespace skinledger

// Every console message passes through here on its way to standard output.
#include "common/console.hpp"

#include <string>

#include "platform/platform.hpp"

namespace skinledger {

void printLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    platform::writeStdout(line);
}

void printText(std::string_view text) {
    platform::writeStdout(text);
}

} // namespace skinledger

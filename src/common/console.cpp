// Every console message passes through here on its way to standard output. Messages carry texts
// of the sites (a nickname, an error page, a sale time), so control characters are written out
// here, once for all of them.
#include "common/console.hpp"

#include <string>

#include "common/text/visible_text.hpp"
#include "platform/platform.hpp"

namespace skinledger {

void printLine(std::string_view text) {
    std::string line = visibleText(text);
    line += '\n';
    platform::writeStdout(line);
}

void printText(std::string_view text) {
    platform::writeStdout(visibleText(text));
}

} // namespace skinledger

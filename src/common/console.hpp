// Console messages: UTF-8 text on standard output, one line feed per message, control characters
// written out as escapes (visibleText).
#pragma once

#include <string_view>

namespace skinledger {

void printLine(std::string_view text);
// Text without the final line feed (the next output continues the line).
void printText(std::string_view text);

} // namespace skinledger

// Console messages: UTF-8 text on standard output, one line feed per message.
#pragma once

#include <string_view>

namespace skinledger {

void printLine(std::string_view text);
// Text without the final line feed (the next output continues the line).
void printText(std::string_view text);

} // namespace skinledger

// Letter case and blanks of ASCII text, for names and values that protocols compare that way.
#pragma once

#include <string>
#include <string_view>

namespace skinledger {

std::string toLowerAscii(std::string_view text);
// Without spaces, tabs, carriage returns and line feeds at both ends.
std::string_view trimBlanks(std::string_view text);

} // namespace skinledger

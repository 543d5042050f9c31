// Letter case and blanks of ASCII text, for names and values that protocols compare that way.
#pragma once

#include <string>
#include <string_view>

namespace skinledger {

std::string toLowerAscii(std::string_view text);
// The six bytes C's isspace accepts.
inline constexpr std::string_view asciiWhiteSpace = " \t\n\v\f\r";

// Without the blanks (spaces, tabs, carriage returns and line feeds unless told) at both ends.
std::string_view trimBlanks(std::string_view text, std::string_view blanks = " \t\r\n");

} // namespace skinledger

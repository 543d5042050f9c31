// Letter case, digits, hexadecimal digits and blanks of ASCII text, for names and values that
// protocols compare that way.
#pragma once

#include <string>
#include <string_view>

namespace skinledger {

inline constexpr char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string toLowerAscii(std::string_view text);
inline constexpr bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
inline constexpr bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The value of a hexadecimal digit, which must be one.
inline constexpr int hexValue(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}
// The six bytes C's isspace accepts.
inline constexpr std::string_view asciiWhiteSpace = " \t\n\v\f\r";

// Without the blanks (spaces, tabs, carriage returns and line feeds unless told) at both ends.
std::string_view trimBlanks(std::string_view text, std::string_view blanks = " \t\r\n");

} // namespace skinledger

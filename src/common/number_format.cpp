// Shortest round-trip numerals in plain positional notation.
#include "common/number_format.hpp"

#include <charconv>

std::string shortestPlain(double value) {
    // 1e308 in fixed notation is 309 digits; leave room for sign and point.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

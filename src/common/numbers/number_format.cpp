// Shortest round-trip numerals in plain positional notation.
#include "common/numbers/number_format.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>

namespace skinledger {

char* writeShortestPlain(char* out, double value) {
    assert(std::isfinite(value));
    // The digits come from the shortest scientific form and are placed by its exponent: the fixed
    // form would spell a large value's exact binary value (1291304347826087002112 for
    // 1.291304347826087e21) instead of its shortest digits padded with zeros.
    char buffer[32];
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = scientific.starts_with('-');
    const std::size_t mark = scientific.find('e');
    std::string_view exponentText = scientific.substr(mark + 1);
    if (exponentText.starts_with('+'))
        exponentText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    char digitBuffer[32];
    std::size_t count = 0;
    for (char c : scientific.substr(negative, mark - negative))
        if (c != '.')
            digitBuffer[count++] = c;
    const std::string_view digits(digitBuffer, count);

    // The value is 0.digits times ten to the power of `point`.
    const int point = exponent + 1;
    if (negative)
        *out++ = '-';
    if (point <= 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -point, '0');
        return std::copy(digits.begin(), digits.end(), out);
    }
    const auto whole = static_cast<std::size_t>(point);
    if (whole >= count)
        return std::fill_n(std::copy(digits.begin(), digits.end(), out), whole - count, '0');
    out = std::copy(digits.begin(), digits.begin() + point, out);
    *out++ = '.';
    return std::copy(digits.begin() + point, digits.end(), out);
}

std::string shortestPlain(double value) {
    char text[maxPlainNumeralLength];
    return std::string(text, writeShortestPlain(text, value));
}

} // namespace skinledger

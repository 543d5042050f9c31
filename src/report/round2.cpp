// Rounding to two decimals as a person rounds the number shown, not the double's exact value.
#include "report/round2.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <string>

#include "common/numbers/number_format.hpp"

namespace skinledger {

namespace {

// Raises the magnitude of a plain numeral by one unit in its last place.
void incrementLastDigit(std::string& digits) {
    for (std::size_t at = digits.size(); at-- > 0;) {
        if (digits[at] == '.')
            continue;
        if (digits[at] != '9') {
            ++digits[at];
            return;
        }
        digits[at] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

double round2(double value) {
    assert(std::isfinite(value));
    std::string digits = shortestPlain(std::fabs(value));
    std::size_t point = digits.find('.');
    if (point == std::string::npos || digits.size() - point <= 3)
        return value == 0 ? 0.0 : value;
    bool up = digits[point + 3] >= '5';
    digits.resize(point + 3);
    if (up)
        incrementLastDigit(digits);
    double rounded = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), rounded);
    // Rounding to zero gives positive zero whatever the sign, so no cell shows -0.
    return std::signbit(value) && rounded != 0 ? -rounded : rounded;
}

} // namespace skinledger

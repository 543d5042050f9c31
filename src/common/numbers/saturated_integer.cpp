// The saturating conversion that the settings and JSON readers share, and the saturating sum of
// the purchase history's cents.
#include "common/numbers/saturated_integer.hpp"

#include <cmath>
#include <limits>

namespace skinledger {

std::int64_t saturatedInteger(double real) {
    if (std::isnan(real))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (real >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (real < -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(real);
}

std::int64_t addCents(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > most - b)
        return most;
    if (b < 0 && a < least - b)
        return least;
    return a + b;
}

} // namespace skinledger

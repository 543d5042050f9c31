// The saturating conversion that the settings and JSON readers share.
#include "common/saturated_integer.hpp"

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

} // namespace skinledger

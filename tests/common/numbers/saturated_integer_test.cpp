// The real-to-integer conversion and the sum of cents at the edges where plain arithmetic is
// undefined.
#include "common/numbers/saturated_integer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace skinledger {

namespace {

TEST(SaturatedInteger, CutsTowardZeroAndSaturatesAtBothEnds) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr double twoTo63 = 9223372036854775808.0;
    struct Case {
        double real;
        std::int64_t integer;
    };
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {std::nextafter(twoTo63, 0.0), 9223372036854774784},
        {twoTo63, max},
        {-twoTo63, min},
        {std::nextafter(-twoTo63, -1e300), min},
        {1e300, max},
        {-1e300, min},
        {std::numeric_limits<double>::infinity(), max},
        {-std::numeric_limits<double>::infinity(), min},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saturatedInteger(c.real), c.integer) << c.real;
}

TEST(AddCents, AddsExactlyAndHoldsAtTheLimits) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::int64_t a;
        std::int64_t b;
        std::int64_t sum;
    };
    const Case cases[] = {
        {0, 0, 0},      {1999, 200, 2199}, {-5, 3, -2},        {max - 1, 1, max},  {max, 1, max},
        {1, max, max},  {max, max, max},   {max, min, -1},     {min + 1, -1, min}, {min, -1, min},
        {-1, min, min}, {min, min, min},   {max, -1, max - 1}, {min, 1, min + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addCents(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

} // namespace

} // namespace skinledger

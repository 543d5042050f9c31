// The shortest plain numeral: the digits of the shortest round-trip form, placed positionally and
// padded with zeros, never with an exponent.
#include "common/numbers/number_format.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace skinledger {

namespace {

std::string zeros(std::size_t count) {
    return std::string(count, '0');
}

TEST(NumberFormat, ShortestPlainNumerals) {
    struct Case {
        double value;
        std::string text;
    };
    const double largest = std::numeric_limits<double>::max();
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {100.0, "100"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-7.1, "-7.1"},
        {-14.09, "-14.09"},
        {9007199254740993.0, "9007199254740992"},
        // Around and beyond 1e15, where the shortest digits no longer spell the exact value.
        {1e15, "1" + zeros(15)},
        {1234567890123456.7, "1234567890123456.8"},
        {123456789012345678.0, "123456789012345680"},
        {18446744073709551616.0, "18446744073709552000"}, // 2^64
        {1e21, "1" + zeros(21)},
        {1.291304347826087e21, "1291304347826087" + zeros(6)},
        {-1.291304347826087e21, "-1291304347826087" + zeros(6)},
        {1e23, "1" + zeros(23)},
        {5.820347862359877e37, "5820347862359877" + zeros(22)},
        {1e100, "1" + zeros(100)},
        {1e308, "1" + zeros(308)},
        {largest, "17976931348623157" + zeros(292)},
        {-largest, "-17976931348623157" + zeros(292)},
        // Tiny values, down to the smallest subnormal.
        {1e-7, "0.0000001"},
        {-1.5e-10, "-0.00000000015"},
        {std::numeric_limits<double>::min(), "0." + zeros(307) + "22250738585072014"},
        {std::numeric_limits<double>::denorm_min(), "0." + zeros(323) + "5"},
        {-std::numeric_limits<double>::denorm_min(), "-0." + zeros(323) + "5"},
    };
    for (const Case& c : cases) {
        const std::string text = shortestPlain(c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
    }
}

} // namespace

} // namespace skinledger

// The shortest plain numeral: reads back to the same double and never uses an exponent.
#include "common/number_format.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace {

TEST(NumberFormat, ShortestPlainNumerals) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {100.0, "100"},
        {12.5, "12.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-7.1, "-7.1"},
        {1e21, "1000000000000000000000"},
        {1e-7, "0.0000001"},
        {123456789012345678.0, "123456789012345680"},
        {9007199254740993.0, "9007199254740992"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortestPlain(c.value), c.text) << c.text;
}

TEST(NumberFormat, SmallestValueKeepsAllItsZeros) {
    EXPECT_EQ(shortestPlain(std::numeric_limits<double>::denorm_min()),
              "0." + std::string(323, '0') + "5");
}

TEST(NumberFormat, LargestFiniteValueIsWrittenInFullAndReadsBack) {
    const double largest = std::numeric_limits<double>::max();
    const std::string text = shortestPlain(largest);
    EXPECT_EQ(text.size(), 309u);
    EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), largest);
}

} // namespace

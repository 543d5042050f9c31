// Plain scalars typed by YAML's core schema, and the three timestamp shapes.
#include <cmath>
#include <gtest/gtest.h>

#include "app/yaml_scalar.hpp"

namespace skinledger {

namespace {

// Checks how plainScalar picks a type for unquoted text and which texts yamlTimestamp takes as
// times. This helper visits the value and writes its type and content as one string, so a single
// table can cover every alternative of YamlValue. Reals are printed with 17 significant digits,
// enough to tell any two doubles apart, which is why 2.9 appears as 2.8999999999999999.
// formatIsoTime leaves out fractions of a second, so the timestamp test compares nanos separately.
std::string described(const YamlValue& value) {
    struct Describe {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(std::int64_t v) const { return "int " + std::to_string(v); }
        std::string operator()(double v) const {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "real %.17g", v);
            return buffer;
        }
        std::string operator()(bool v) const { return v ? "bool true" : "bool false"; }
        std::string operator()(const std::string& v) const { return "text " + v; }
        std::string operator()(const PointInTime& v) const { return "time " + formatIsoTime(v); }
        std::string operator()(YamlCollection) const { return "collection"; }
    };
    return std::visit(Describe{}, value);
}

// Only the listed spellings of null and the booleans count: "NULL" is null but "nULL" is text, and
// "yes" and "on" stay text. These rules differ from integerSetting's rules for text: a leading 0
// is plain decimal here, so "0777" is 777, and "-0x10" and "0b101" are no numbers.
TEST(PlainScalar, FollowsTheCoreSchema) {
    struct Case {
        const char* plain;
        const char* type;
    };
    // An integer too large for 64 bits becomes a real instead of failing: 9223372036854775808 is 2
    // to the 63rd, one more than the largest int64. A real that is too large becomes infinity, as
    // "1e400" shows.
    const Case cases[] = {
        {"", "null"},
        {"~", "null"},
        {"null", "null"},
        {"NULL", "null"},
        {"nULL", "text nULL"},
        {"true", "bool true"},
        {"True", "bool true"},
        {"FALSE", "bool false"},
        {"yes", "text yes"},
        {"on", "text on"},
        {"5", "int 5"},
        {"-5", "int -5"},
        {"+5", "int 5"},
        {"0777", "int 777"},
        {"0o17", "int 15"},
        {"0x1F", "int 31"},
        {"0xff", "int 255"},
        {"-0x10", "text -0x10"},
        {"0b101", "text 0b101"},
        {"1_000", "text 1_000"},
        {"20230101", "int 20230101"},
        {"9223372036854775807", "int 9223372036854775807"},
        {"-9223372036854775808", "int -9223372036854775808"},
        {"9223372036854775808", "real 9.2233720368547758e+18"},
        {"2.9", "real 2.8999999999999999"},
        {"-2.9", "real -2.8999999999999999"},
        {"3.", "real 3"},
        {".5", "real 0.5"},
        {"+.5", "real 0.5"},
        {"1e2", "real 100"},
        {"1E-2", "real 0.01"},
        {"1e400", "real inf"},
        {".inf", "real inf"},
        {"-.Inf", "real -inf"},
        {".", "text ."},
        {"1e", "text 1e"},
        {"7,1", "text 7,1"},
        {"1.2.3", "text 1.2.3"},
        {"inf", "text inf"},
        {"nan", "text nan"},
        {"2023-01-01", "time 2023-01-01T00:00:00Z"},
        {"2023/01/01", "text 2023/01/01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(described(plainScalar(c.plain)), c.type) << c.plain;
}

// Tested apart from the table because the way printf writes NaN differs between platforms.
TEST(PlainScalar, NotANumberIsAReal) {
    for (const char* plain : {".nan", ".NaN", ".NAN"}) {
        // Kept in a variable because get_if returns a pointer into it.
        const YamlValue value = plainScalar(plain);
        const auto* real = std::get_if<double>(&value);
        // Stops here when the scalar is no real, since the next line dereferences the pointer.
        ASSERT_NE(real, nullptr) << plain;
        EXPECT_TRUE(std::isnan(*real));
    }
    // Infinity may carry a sign, but NaN may not.
    EXPECT_EQ(described(plainScalar("-.nan")), "text -.nan");
}

// The shapes are a date alone, a date and time separated by blanks, and a date and time joined by
// T or t with an offset. The first two carry no offset and count as UTC. Joined by T, the offset
// is required and must be Z or hours and minutes with a colon, so "+0800" and "+8:00" are refused.
TEST(YamlTimestamp, ReadsTheThreeShapesInTheirOwnOffset) {
    struct Case {
        const char* plain;
        const char* iso; // nullptr: no timestamp
        std::int32_t nanos;
    };
    // Fraction digits are scaled to nanoseconds: .25 gives 250000000. Dates must exist in the
    // calendar, so February 29 is accepted in 2024 and refused in 2023.
    const Case cases[] = {
        {"2023-01-01", "2023-01-01T00:00:00Z", 0},
        {"2023-1-2", "2023-01-02T00:00:00Z", 0},
        {"2023-01-01 00:00:00", "2023-01-01T00:00:00Z", 0},
        {"2023-01-01  \t 8:05:06.25", "2023-01-01T08:05:06Z", 250000000},
        {"2023-01-01T12:34:56Z", "2023-01-01T12:34:56Z", 0},
        {"2023-01-01t12:34:56.5+08:00", "2023-01-01T12:34:56+08:00", 500000000},
        {"2023-01-01T12:34:56-05:30", "2023-01-01T12:34:56-05:30", 0},
        {"2024-02-29", "2024-02-29T00:00:00Z", 0},
        // no timestamps: these stay text and are read as local times
        {"2023-01-01 00:00", nullptr, 0},
        {"2023-01-01T00:00:00", nullptr, 0},
        {"2023-01-01 00:00:00Z", nullptr, 0},
        {"2023-01-01T00:00:00+0800", nullptr, 0},
        {"2023-01-01T00:00:00+8:00", nullptr, 0},
        {"2023-01-01T00:00:00z", nullptr, 0},
        {"2023/01/01 00:00:00", nullptr, 0},
        {"23-01-01", nullptr, 0},
        {"2023-13-01", nullptr, 0},
        {"2023-02-29", nullptr, 0},
        {"2023-01-01 24:00:00", nullptr, 0},
        {"2023-01-01 00:00:00.", nullptr, 0},
        {"2023-01-01x", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto time = yamlTimestamp(c.plain);
        // Rows without a time end here, because the lines below dereference both the result and
        // the expected text.
        if (c.iso == nullptr) {
            EXPECT_FALSE(time) << c.plain;
            continue;
        }
        ASSERT_TRUE(time) << c.plain;
        EXPECT_EQ(formatIsoTime(*time), c.iso) << c.plain;
        EXPECT_EQ(time->nanos, c.nanos) << c.plain;
    }
}

} // namespace

} // namespace skinledger

// Typing of plain YAML scalars by the core schema, and YAML timestamps.
#include "app/yaml_scalar.hpp"

#include <charconv>
#include <limits>

#include "common/text/ascii.hpp"
#include "common/time/time_fields.hpp"

namespace skinledger {

namespace {

// '8' gives 8 < 8 in base 8 and is refused; letters count only in base 16.
bool isDigitIn(char c, int base) {
    if (c >= '0' && c <= '9')
        return c - '0' < base;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Empty text is refused, so a bare sign, "0x" or an exponent without digits is no number.
bool allDigitsIn(std::string_view text, int base) {
    if (text.empty())
        return false;
    for (char c : text)
        if (!isDigitIn(c, base))
            return false;
    return true;
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words)
        if (text == word)
            return true;
    return false;
}

// [-+]? [0-9]+ | 0o [0-7]+ | 0x [0-9a-fA-F]+
std::optional<YamlValue> coreInteger(std::string_view text) {
    // A prefix and a sign exclude each other: in "-0x10" the sign is taken, "0x10" then fails the
    // digit check, and the value is no integer.
    int base = 10;
    bool negative = false;
    if (text.starts_with("0o") || text.starts_with("0x")) {
        base = text[1] == 'o' ? 8 : 16;
        text.remove_prefix(2);
    } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (!allDigitsIn(text, base))
        return std::nullopt;
    // The digits are checked already, so the only error left here is a magnitude beyond 64 bits.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    constexpr std::uint64_t largest = std::uint64_t{1} << 63; // the magnitude of the minimum
    // The unsigned subtraction wraps, so "-5" becomes 2^64 - 5, which the cast turns into -5
    // without negating a signed value.
    if (error == std::errc() && magnitude < largest)
        return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
    // -9223372036854775808 fits although its magnitude is one more than the largest positive
    // integer; without the sign the same digits go on to become a double.
    if (error == std::errc() && negative && magnitude == largest)
        return static_cast<std::int64_t>(0 - magnitude);
    double value = 0;
    // An integer too large for 64 bits is kept as a double instead of being refused. Prefixed
    // digits are summed one by one: "0x10000000000000000" gives 18446744073709551616.
    if (base == 10)
        std::from_chars(text.data(), text.data() + text.size(), value);
    else
        for (char c : text)
            value = value * base + hexValue(c);
    return negative ? -value : value;
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool isCoreFloatNumeral(std::string_view text) {
    // The sign goes first, then the exponent is split off and checked, then the mantissa. "1e"
    // fails for want of exponent digits.
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        text.remove_prefix(1);
    const std::size_t exponent = text.find_first_of("eE");
    std::string_view mantissa = text.substr(0, exponent);
    if (exponent != std::string_view::npos) {
        std::string_view power = text.substr(exponent + 1);
        if (!power.empty() && (power[0] == '-' || power[0] == '+'))
            power.remove_prefix(1);
        if (!allDigitsIn(power, 10))
            return false;
    }
    const std::size_t point = mantissa.find('.');
    if (point == std::string_view::npos)
        return allDigitsIn(mantissa, 10);
    const std::string_view whole = mantissa.substr(0, point);
    const std::string_view fraction = mantissa.substr(point + 1);
    // Either side of the point may be empty but not both: "5." and ".5" are numerals, "." is not.
    return (whole.empty() || allDigitsIn(whole, 10)) &&
           (fraction.empty() || allDigitsIn(fraction, 10)) && !(whole.empty() && fraction.empty());
}

constexpr double infinity = std::numeric_limits<double>::infinity();

std::optional<double> coreFloat(std::string_view text) {
    const bool negative = text.starts_with('-');
    // The condition is used as a number: substr(1) drops a sign, substr(0) keeps the text whole.
    std::string_view unsignedText = text.substr(text.starts_with('-') || text.starts_with('+'));
    if (isOneOf(unsignedText, {".inf", ".Inf", ".INF"}))
        return negative ? -infinity : infinity;
    // Compared with the sign still on, unlike the infinities: "-.nan" is not a number and ends up
    // as text in plainScalar.
    if (isOneOf(text, {".nan", ".NaN", ".NAN"}))
        return std::numeric_limits<double>::quiet_NaN();
    if (!isCoreFloatNumeral(text))
        return std::nullopt;
    double value = 0;
    // from_chars takes no plus sign; a numeral beyond the range of a double is infinite.
    auto [end, error] =
        std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(), value);
    if (error == std::errc::result_out_of_range)
        return negative ? -infinity : infinity;
    return negative ? -value : value;
}

// Returns whether it passed at least one blank, which yamlTimestamp needs between a date and a
// clock time.
bool takeBlanks(TimeScanner& s) {
    const std::size_t start = s.at;
    while (s.peek() == ' ' || s.peek() == '\t')
        ++s.at;
    return s.at > start;
}

// "Z", or a sign, two-digit hours, ":" and two-digit minutes.
std::optional<std::int32_t> timestampOffset(TimeScanner& s) {
    if (s.take('Z'))
        return 0;
    // Read by peeking, because the take that follows consumes the sign.
    const bool negative = s.peek() == '-';
    if (!s.take('-') && !s.take('+'))
        return std::nullopt;
    int hours = 0, minutes = 0;
    if (!s.field(hours, 2, 2) || !s.take(':') || !s.field(minutes, 2, 2) || hours > 23 ||
        minutes > 59)
        return std::nullopt;
    // The offset in seconds: "+05:30" gives 5 * 3600 + 30 * 60 = 19800, and "-05:30" gives -19800.
    const std::int32_t seconds = hours * 3600 + minutes * 60;
    return negative ? -seconds : seconds;
}

} // namespace

// Takes a date alone, a date and clock time parted by blanks, or the two joined by "T" or "t". The
// joined form must carry a zone; the others have none and are read at offset 0. Any other text
// gives nothing, so plainScalar keeps it as a string.
std::optional<PointInTime> yamlTimestamp(std::string_view text) {
    TimeScanner s{text};
    TimeFields fields;
    std::int32_t offset = 0;
    if (!s.yearMonthDay(fields, '-'))
        return std::nullopt;
    if (s.take('T') || s.take('t')) {
        auto zone = s.clock(fields, true) ? timestampOffset(s) : std::nullopt;
        if (!zone)
            return std::nullopt;
        offset = *zone;
    } else if (!s.atEnd() && !(takeBlanks(s) && s.clock(fields, true))) {
        return std::nullopt;
    }
    // Text left over refuses the whole value: "2024-01-02 03:04:05Z" has a zone after the blank
    // form and so stays text.
    if (!s.atEnd() || !fieldsInRange(fields))
        return std::nullopt;
    return instantInOffset(fields, offset);
}

// The order decides the type. Integers go before floats because "12" also fits the float pattern
// and would otherwise become a double; "1e3" is no integer and becomes 1000.0. "2024" is an
// integer, while "2024-01-02" fails both number patterns and reaches the timestamp. The caller
// must pass unquoted scalars only, since quoting is no longer visible here.
YamlValue plainScalar(std::string_view text) {
    if (isOneOf(text, {"", "~", "null", "Null", "NULL"}))
        return std::monostate{};
    if (isOneOf(text, {"true", "True", "TRUE"}))
        return true;
    if (isOneOf(text, {"false", "False", "FALSE"}))
        return false;
    if (auto integer = coreInteger(text))
        return *integer;
    if (auto real = coreFloat(text))
        return *real;
    if (auto time = yamlTimestamp(text))
        return *time;
    // What matches no pattern is text, copied so that the value does not depend on the caller's
    // buffer.
    return std::string(text);
}

} // namespace skinledger

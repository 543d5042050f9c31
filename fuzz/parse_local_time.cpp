// parseLocalTime: any text as a date and time, in a local zone with daylight saving. A time read
// keeps a valid fraction, and its ISO form reads back as the same instant and offset. The input's
// first eight bytes as a number read the same as its digits written out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/time/parse_local_time.hpp"
#include "common/time/point_in_time.hpp"

using namespace skinledger;

namespace {

// The ISO form has four-digit years and whole minutes of offset; beyond that it cannot read back.
bool hasIsoForm(const PointInTime& time) {
    const CivilTime civil = civilTime(time);
    return civil.year >= 1 && civil.year <= 9999 && time.offsetSeconds % 60 == 0;
}

void checkNumber(const std::uint8_t* data, std::size_t size) {
    std::int64_t number = 0;
    if (size < sizeof number)
        return;
    std::memcpy(&number, data, sizeof number);
    const auto read = parseLocalTimeDigits(number);
    const auto asText = parseLocalTime(std::to_string(number));
    if (read.has_value() != asText.has_value())
        std::abort();
    if (read && (read->seconds != asText->seconds || read->nanos != asText->nanos ||
                 read->offsetSeconds != asText->offsetSeconds))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "America/New_York", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkNumber(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto time = parseLocalTime(text);
    if (!time)
        return 0;
    if (time->nanos < 0 || time->nanos > 999'999'999)
        std::abort();
    (void)formatDateTime(*time, '-');
    if (!hasIsoForm(*time))
        return 0;
    const auto again = parseLocalTime(formatIsoTime(*time));
    if (!again || again->seconds != time->seconds || again->offsetSeconds != time->offsetSeconds)
        std::abort();
    return 0;
}

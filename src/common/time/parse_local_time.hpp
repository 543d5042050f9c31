// Lenient reading of date-time text: settings, BUFF sale times and Steam time stamps.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/time/point_in_time.hpp"

namespace skinledger {

// Text without a zone is local time; text with an offset or zone abbreviation keeps it.
// Digits only are read by length (4 year, 8 date, 14 date and time, 10/13/16/19 epoch counts).
std::optional<PointInTime> parseLocalTime(std::string_view text);
// What parseLocalTime reads from a number's decimal digits, without writing them out: Steam gives
// its time stamps as JSON numbers.
std::optional<PointInTime> parseLocalTimeDigits(std::int64_t number);

} // namespace skinledger

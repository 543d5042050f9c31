// What a value of the settings file is: YAML's core schema for plain scalars, plus the three
// timestamp shapes, since the settings read integers, reals and dates differently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "common/time/point_in_time.hpp"

namespace skinledger {

// A list or a mapping: the settings never look inside one.
struct YamlCollection {};

// Missing or null (monostate), integer, real, truth value, text, timestamp, list or mapping.
using YamlValue = std::variant<std::monostate, std::int64_t, double, bool, std::string, PointInTime,
                               YamlCollection>;

// The type of an unquoted scalar. An integer beyond 64 bits is kept as a real.
YamlValue plainScalar(std::string_view text);

// year-month-day, optionally followed by blanks and a time (both UTC), or by "T" and a time with
// "Z" or a ±hh:mm offset. A date that is no calendar day makes the scalar text instead.
std::optional<PointInTime> yamlTimestamp(std::string_view text);

} // namespace skinledger

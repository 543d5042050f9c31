// Placeholder until this stage is built.
#include "common/parse_local_time.hpp"

std::optional<PointInTime> parseLocalTime(std::string_view) {
    return std::nullopt;
}

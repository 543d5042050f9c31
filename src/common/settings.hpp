// The six settings of a run, read once from the settings file and never changed afterwards.
#pragma once

#include <cstdint>

#include "common/point_in_time.hpp"

namespace skinledger {

struct Settings {
    double exchangeRate = 0;
    std::int64_t interval = 0;
    std::int64_t httpProxy = 0;
    PointInTime buffStart;
    PointInTime buffEnd;
    PointInTime steamStart;
};

} // namespace skinledger

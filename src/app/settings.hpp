// The six settings of a run, read once from the settings file and never changed afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "common/point_in_time.hpp"

struct Settings {
    double exchangeRate = 0;
    std::int64_t interval = 0;
    std::int64_t httpProxy = 0;
    PointInTime buffStart;
    PointInTime buffEnd;
    PointInTime steamStart;
};

// Finds, reads and checks the settings file in the working directory. A file that cannot be
// found, read or parsed ends the process with status 1; a failed check ends it through waitExit.
Settings readSettings(const std::string& workingDirectory);

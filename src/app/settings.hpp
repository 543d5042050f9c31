// The six settings of a run, read once from the settings file and never changed afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/settings_file.hpp"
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

// How each kind of value reads as the real setting, as an integer setting, and as a date
// setting (its text, or the instant of a YAML timestamp).
double realSetting(const YamlValue& value);
std::int64_t integerSetting(const YamlValue& value);
std::variant<std::string, PointInTime> dateSetting(const YamlValue& value);

// Reads the six settings from the file's values and checks them in order; the message of the
// first check that fails, or nothing.
std::optional<std::string> checkSettings(const SettingValues& values, Settings& settings);

// Finds, reads and checks the settings file in the working directory. A file that cannot be
// found, read or parsed ends the process with status 1; a failed check ends it through waitExit.
Settings readSettings(const std::string& workingDirectory);

} // namespace skinledger

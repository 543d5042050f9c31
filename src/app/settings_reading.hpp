// Reading the six settings from the settings file's values and checking them.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "app/settings_file.hpp"
#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/time/point_in_time.hpp"

namespace skinledger {

// How each kind of value reads as the real setting, as an integer setting, and as a date
// setting (its text, or the instant of a YAML timestamp).
double realSetting(const YamlValue& value);
std::int64_t integerSetting(const YamlValue& value);
std::variant<std::string, PointInTime> dateSetting(const YamlValue& value);
// A truth setting: a YAML truth value, a number other than 0, or a text that in lower case is
// "1", "t" or "true", as the program reads a truth value everywhere; anything else is off.
bool truthSetting(const YamlValue& value);

// The httpProxy setting's integer as what it means: a port above 0, -1 for the system's proxy,
// any other value for no proxy.
ProxySetting proxySetting(std::int64_t httpProxy);

// Reads the settings from the file's values and checks them in order; the settings, or the
// stop with the message of the first check that fails, which ends the run through the prompt (not
// logged).
OrStop<Settings> checkSettings(const SettingValues& values);

// Finds, reads and checks the settings file in the working directory. A file that cannot be
// found, read or parsed is a stop that ends the process at once with status 1 (logged); a failed
// check is the stop of checkSettings.
OrStop<Settings> readSettings(const std::string& workingDirectory);

} // namespace skinledger

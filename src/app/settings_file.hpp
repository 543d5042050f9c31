// Finding the settings file in the working directory and reading it into typed values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/yaml_scalar.hpp"

namespace skinledger {

// The top-level values by key in lower case (keys are matched without regard to letter case).
using SettingValues = std::map<std::string, YamlValue>;

struct SettingsFile {
    SettingValues values;
    std::string error; // non-empty: the file could not be found, read or parsed
    // No file found, but one whose name is nearly a candidate's: the line that says to rename it.
    std::optional<std::string> renameAdvice;
};

// The names tried, in order: "config.txt" with each extension users and editors tend to add,
// then the bare name.
std::vector<std::string> settingsFileCandidates();

// The failure text when no candidate exists in the directory.
std::string settingsNotFoundText(const std::string& directory);

// The YAML document: a mapping, or nothing at all (every setting missing).
SettingsFile parseSettingsText(std::string_view bytes);

// Finds the first candidate that is a file, reads and parses it; when there is none, looks for a
// file named nearly as one.
SettingsFile loadSettingsFile(const std::string& directory);

} // namespace skinledger

// Finding the settings file in the working directory and reading it into typed values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/yaml_scalar.hpp"
#include "platform/result.hpp"

namespace skinledger {

// The top-level values by key in lower case (keys are matched without regard to letter case).
using SettingValues = std::map<std::string, YamlValue>;

// The names tried, in order: "config.txt" with each extension users and editors tend to add,
// then the bare name.
std::vector<std::string> settingsFileCandidates();

// The failure text when no candidate exists in the directory.
std::string settingsNotFoundText(const std::string& directory);

// The YAML document: a mapping, or nothing at all (every setting missing). Errors say
// "While parsing config".
OrError<SettingValues> parseSettingsText(std::string_view bytes);

// Finds the first candidate that is a file, reads and parses it; the error names the directory
// when there is none.
OrError<SettingValues> loadSettingsFile(const std::string& directory);

// No candidate found, but a file whose name is nearly one: the line that says to rename it.
std::optional<std::string> settingsRenameAdvice(const std::string& directory);

} // namespace skinledger

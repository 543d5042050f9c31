// The settings file's bytes as UTF-8 text: UTF-8 with or without a byte-order mark, or UTF-16
// with one. yaml-cpp checks none of this itself, and guesses encodings from NUL bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace skinledger {

// The text as UTF-8 without a byte-order mark, or why the bytes are no text a YAML file may hold.
// Every byte counts, comments included: a legacy code page in a comment is an error too. YAML
// allows no control characters but tab, line feed and carriage return, and no NUL.
OrError<std::string> decodeSettingsText(std::string_view bytes);

} // namespace skinledger

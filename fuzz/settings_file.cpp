// The settings reader: any bytes as the settings file (UTF-8, UTF-16 with either byte order, or
// neither), then the checks that turn the file's values into the six settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <simdjson.h>
#include <string_view>

#include "app/settings_encoding.hpp"
#include "app/settings_file.hpp"
#include "app/settings_reading.hpp"

using namespace skinledger;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "America/New_York", 1); // local times with daylight saving's gaps and overlaps
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Whatever the encoding, the YAML reader is given UTF-8 or nothing at all.
    const OrError<std::string> decoded = decodeSettingsText(bytes);
    const std::string* text = std::get_if<std::string>(&decoded);
    if (text != nullptr && !simdjson::validate_utf8(*text))
        std::abort();

    const OrError<SettingValues> file = parseSettingsText(bytes);
    if (const SettingValues* values = std::get_if<SettingValues>(&file))
        (void)checkSettings(*values);
    return 0;
}

// Mending a JSON text that simdjson refuses whole for a fault in one place, so that what lies
// before the fault, or around a bad character, can still be read.
#pragma once

#include <string>
#include <string_view>

namespace skinledger {

struct MendedJson {
    std::string text;
    // Nothing was replaced or cut but escaped halves of surrogate pairs: the text was valid JSON.
    bool wasValid = true;
};

// The text with every byte that is not part of valid UTF-8 read as U+FFFD, every escaped half of
// a surrogate pair as an escaped U+FFFD, and cut before the opening quote of the first string that
// never closes or holds a raw control character. A text without such faults comes back as it is.
MendedJson mendedJson(std::string_view text);

} // namespace skinledger

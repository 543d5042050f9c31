// The pause between history pages, the only throttle toward the sites.
#pragma once

#include <cstdint>

namespace skinledger {

// Pauses for the given number of seconds; nothing for zero or less.
void pauseBetweenPages(std::int64_t intervalSeconds);

} // namespace skinledger

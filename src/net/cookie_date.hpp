// The date of a Set-Cookie header's Expires attribute, read as RFC 6265 section 5.1.1 reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace skinledger {

// Unix seconds; nothing for a date the algorithm refuses.
std::optional<std::int64_t> parseCookieDate(std::string_view text);

} // namespace skinledger

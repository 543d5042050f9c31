// A Cookie header that cannot break the request it goes out with.
#include "support/cookie_header.hpp"

#include <algorithm>

namespace skinledger {

bool isSafeCookieHeader(std::string_view header) {
    return std::none_of(header.begin(), header.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace skinledger

// What the cookie targets check of every Cookie header the jar makes.
#pragma once

#include <string_view>

namespace skinledger {

// True when the header holds no control byte: such a byte would end the header or the request.
bool isSafeCookieHeader(std::string_view header);

} // namespace skinledger

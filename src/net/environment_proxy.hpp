// The proxy that the standard environment variables name for an address, read on every request.
#pragma once

#include <string>

#include "net/url_parts.hpp"

namespace skinledger {

// The proxy the environment names for the address, as written there (HTTPS_PROXY/https_proxy
// for https, HTTP_PROXY/http_proxy otherwise), or "" when none applies or NO_PROXY/no_proxy
// exempts the host.
std::string environmentProxy(const std::string& targetUrl);

// HTTP_PROXY, or http_proxy when that holds only white space; trimmed.
std::string httpProxyVariable();

// Whether NO_PROXY or no_proxy exempts the target's host and port.
bool exemptedFromProxy(const UrlParts& target);

} // namespace skinledger

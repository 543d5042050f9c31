// The pieces of an absolute http(s) address that cookies and proxy rules look at.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace skinledger {

struct UrlParts {
    std::string scheme; // lower case
    std::string host;   // lower case, IPv6 without brackets
    int port = 0;       // the scheme's default when none is written
    std::string path;   // without query and fragment; "/" when empty
};

// Nothing for text that is not "scheme://authority..." with a host.
std::optional<UrlParts> parseUrl(std::string_view url);
// True for a dotted IPv4 address or an IPv6 address (cookie domains never match these by suffix).
bool isIpAddress(std::string_view host);

} // namespace skinledger

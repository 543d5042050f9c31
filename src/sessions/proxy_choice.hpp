// The proxy of the Steam client, chosen from the httpProxy setting, and the proxy that the
// standard environment variables name for an address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "sessions/endpoints.hpp"
#include "sessions/sessions.hpp"

namespace skinledger {

// The proxy the environment names for the address, as written there (HTTPS_PROXY/https_proxy
// for https, HTTP_PROXY/http_proxy otherwise), or "" when none applies or NO_PROXY/no_proxy
// exempts the host.
std::string environmentProxy(const std::string& targetUrl);

// HTTP_PROXY/http_proxy with NO_PROXY/no_proxy, then the system's own settings; credentials
// dropped.
std::optional<platform::ProxyEndpoint> systemProxyLookup(const std::string& targetUrl);

void setProxy(Sessions& sessions, std::int64_t httpProxy, const Endpoints& endpoints);

} // namespace skinledger

// The proxy of the Steam client, chosen from the httpProxy setting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "sessions/endpoints.hpp"
#include "sessions/sessions.hpp"

namespace skinledger {

// HTTP_PROXY/http_proxy with NO_PROXY/no_proxy, then the system's own settings; credentials
// dropped.
std::optional<platform::ProxyEndpoint> systemProxyLookup(const std::string& targetUrl);

void setProxy(Sessions& sessions, std::int64_t httpProxy, const Endpoints& endpoints);

} // namespace skinledger

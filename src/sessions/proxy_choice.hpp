// The proxy of the Steam client, chosen from the httpProxy setting.
#pragma once

#include <optional>
#include <string>

#include "common/settings.hpp"
#include "platform/platform.hpp"
#include "sessions/endpoints.hpp"
#include "sessions/http_client.hpp"

namespace skinledger {

// HTTP_PROXY/http_proxy with NO_PROXY/no_proxy, then the system's own settings; credentials
// dropped.
std::optional<platform::ProxyEndpoint> systemProxyLookup(const std::string& targetUrl);

// Gives the Steam client the proxy that the setting names; the system's proxy, when found, is
// printed.
void setProxy(HttpClient& steamClient, const ProxySetting& httpProxy, const Endpoints& endpoints);

} // namespace skinledger

// The proxy of the Steam client, chosen from the httpProxy setting.
#pragma once

#include "common/settings.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

// Gives the Steam client the proxy that the setting names; the system's proxy, when found, is
// printed.
void setProxy(HttpClient& steamClient, const ProxySetting& httpProxy, const Endpoints& endpoints);

} // namespace skinledger

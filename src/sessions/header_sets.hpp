// The browser-like header sets that the two account checks send.
#pragma once

#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

HeaderSet makeBuffHeaders(const Endpoints& endpoints);
HeaderSet makeSteamHeaders(const Endpoints& endpoints);

} // namespace skinledger

// The browser-like header sets that the two account checks send.
#pragma once

#include "sessions/endpoints.hpp"
#include "sessions/http_client.hpp"

namespace skinledger {

HeaderSet makeBuffHeaders(const Endpoints& endpoints);
HeaderSet makeSteamHeaders(const Endpoints& endpoints);

} // namespace skinledger

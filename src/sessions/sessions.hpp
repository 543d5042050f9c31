// The process-wide site sessions: the two clients and the header sets of their account checks.
#pragma once

#include "sessions/endpoints.hpp"
#include "sessions/http_client.hpp"

namespace skinledger {

struct Sessions {
    HttpClient buffClient;
    HttpClient steamClient;
    HeaderSet buffHeaders;
    HeaderSet steamHeaders;
};

Sessions makeSessions(const Endpoints& endpoints, const ClientSettings& settings);

} // namespace skinledger

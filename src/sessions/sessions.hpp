// The process-wide site sessions: the two clients and the header sets of their account checks.
#pragma once

#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

struct Sessions {
    HttpClient buffClient;
    HttpClient steamClient;
    HeaderSet buffHeaders;
    HeaderSet steamHeaders;
};

Sessions makeSessions(const Endpoints& endpoints, const ClientSettings& settings);

} // namespace skinledger

// The process-wide site sessions: the two clients and their header sets.
#pragma once

#include "sessions/endpoints.hpp"
#include "sessions/http_client.hpp"

namespace skinledger {

struct Sessions {
    HttpClient buffClient;
    HttpClient steamClient;
    HeaderSet buffHeaders;  // empty until the BUFF cookie file is loaded
    HeaderSet steamHeaders; // complete from the start
};

Sessions makeSessions(const Endpoints& endpoints, const ClientSettings& settings);

} // namespace skinledger

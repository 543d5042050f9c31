// The two clients and the Steam header set, made before the run begins.
#include "sessions/sessions.hpp"

#include "sessions/header_sets.hpp"

namespace skinledger {

Sessions makeSessions(const Endpoints& endpoints, const ClientSettings& settings) {
    return Sessions{makeClient(settings), makeClient(settings), {}, makeSteamHeaders(endpoints)};
}

} // namespace skinledger

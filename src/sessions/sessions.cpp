// The two clients and both header sets, made before the run begins: the sets follow from the
// sites' addresses alone.
#include "sessions/sessions.hpp"

#include "sessions/header_sets.hpp"

namespace skinledger {

Sessions makeSessions(const Endpoints& endpoints, const ClientSettings& settings) {
    return Sessions{
        .buffClient = makeClient(settings),
        .steamClient = makeClient(settings),
        .buffHeaders = makeBuffHeaders(endpoints),
        .steamHeaders = makeSteamHeaders(endpoints),
    };
}

} // namespace skinledger

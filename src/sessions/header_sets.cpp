// Placeholder until this stage is built.
#include "sessions/header_sets.hpp"

HeaderSet makeBuffHeaders(const Endpoints&) {
    return {};
}
HeaderSet makeSteamHeaders(const Endpoints&) {
    return {};
}

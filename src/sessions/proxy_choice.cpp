// Placeholder until this stage is built.
#include "sessions/proxy_choice.hpp"

std::optional<platform::ProxyEndpoint> systemProxyLookup(const std::string&) {
    return {};
}
void setProxy(Sessions&, std::int64_t, const Endpoints&) {}

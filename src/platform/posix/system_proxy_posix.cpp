// The system proxy on POSIX: there is no system-wide setting beyond the environment, which the
// clients read themselves.
#include "platform/platform.hpp"

namespace skinledger::platform {

std::optional<ProxyEndpoint> systemProxySettings(const std::string&, ProxyListJudge) {
    return std::nullopt;
}

} // namespace skinledger::platform

// The real sites' addresses.
#include "net/endpoints.hpp"

namespace skinledger {

Endpoints fixedEndpoints() {
    return Endpoints{
        .buffOrigin = "https://buff.163.com",
        .steamCommunityOrigin = "https://steamcommunity.com",
        .steamApiOrigin = "https://api.steampowered.com",
        .steamStoreDomain = "steampowered.com",
        .buffCookieDomain = ".163.com",
        .proxyProbeUrl = "https://www.baidu.com",
    };
}

} // namespace skinledger

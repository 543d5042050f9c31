// The addresses every request is formed from; fixed in the shipped program.
#pragma once

#include <string>

namespace skinledger {

struct Endpoints {
    std::string buffOrigin;
    std::string steamCommunityOrigin;
    std::string steamApiOrigin;
    std::string steamStoreDomain;
    std::string buffCookieDomain;
    std::string proxyProbeUrl;
};

// The real sites; no setting, flag or environment variable changes them.
Endpoints fixedEndpoints();

} // namespace skinledger

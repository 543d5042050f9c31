// TLS on Windows: Schannel, which checks certificate revocation by default.
#include "platform/platform.hpp"

namespace skinledger::platform {

bool tlsChecksRevocation() {
    return true;
}

} // namespace skinledger::platform

// TLS on Windows: Schannel, which checks certificate revocation by default.
#include "platform/platform.hpp"

namespace platform {

bool tlsChecksRevocation() {
    return true;
}

} // namespace platform

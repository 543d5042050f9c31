// TLS on POSIX: OpenSSL, which checks no certificate revocation unless told to.
#include "platform/platform.hpp"

namespace skinledger::platform {

bool tlsChecksRevocation() {
    return false;
}

} // namespace skinledger::platform

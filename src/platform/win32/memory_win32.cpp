// Returning freed heap memory on Windows.
#include "platform/platform.hpp"

#include <malloc.h>

namespace skinledger::platform {

// Large blocks go back to the system as they are freed; this also releases the C runtime heap's
// free small ones.
void returnFreeMemory() {
    _heapmin();
}

} // namespace skinledger::platform

// Returning freed heap memory on POSIX systems.
#include "platform/platform.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace skinledger::platform {

// glibc keeps freed blocks in the middle of its heaps resident; trimming gives their pages back.
// Other C libraries return large blocks as they are freed.
void returnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace skinledger::platform

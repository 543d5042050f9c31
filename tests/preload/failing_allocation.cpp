// Preloaded into a test run of the program (LD_PRELOAD): refuses the Nth allocation of 4 KiB or
// more, as a machine out of memory would, so that a test can fail each such allocation of a run in
// turn. SKINLEDGER_FAIL_ALLOCATION=N names it (0 or unset: none); SKINLEDGER_ALLOCATION_COUNT=path
// receives, at exit, how many such allocations the run made. glibc only: the real allocator is
// reached through its __libc_ names.
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

constexpr std::size_t large = 4096;

std::atomic<long> seen{0};
// Read before main: the allocations of the dynamic loader and the runtime's start-up come first
// and are counted like any other.
long failAt = 0;
const char* countFile = nullptr;

// Whether this allocation is the one to refuse.
bool refused(std::size_t size) {
    if (size < large)
        return false;
    const long number = seen.fetch_add(1, std::memory_order_relaxed) + 1;
    if (number != failAt)
        return false;
    errno = ENOMEM;
    return true;
}

__attribute__((constructor)) void readSettings() {
    if (const char* n = std::getenv("SKINLEDGER_FAIL_ALLOCATION"))
        failAt = std::atol(n);
    countFile = std::getenv("SKINLEDGER_ALLOCATION_COUNT");
}

__attribute__((destructor)) void writeCount() {
    if (countFile == nullptr)
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", seen.load());
    const int file = ::open(countFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return;
    (void)!::write(file, text, static_cast<std::size_t>(length));
    ::close(file);
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    return refused(size) ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    const std::size_t total = count * size;
    const bool overflows = size != 0 && total / size != count;
    return !overflows && refused(total) ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) {
    return refused(size) ? nullptr : __libc_realloc(memory, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return refused(size) ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
    if (refused(size))
        return ENOMEM;
    void* allocated = __libc_memalign(alignment, size);
    if (allocated == nullptr)
        return ENOMEM;
    *memory = allocated;
    return 0;
}

} // extern "C"

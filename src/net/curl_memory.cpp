// The allocator libcurl is started with: the system's, with each refusal noted.
#include "net/curl_memory.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>

namespace skinledger {

namespace {

std::atomic<bool> ranOut{false};

void* noted(void* memory) {
    if (memory == nullptr)
        ranOut = true;
    return memory;
}

void* allocate(std::size_t size) {
    return noted(std::malloc(size));
}

void* reallocate(void* memory, std::size_t size) {
    return noted(std::realloc(memory, size));
}

void* allocateZeroed(std::size_t count, std::size_t size) {
    return noted(std::calloc(count, size));
}

char* duplicate(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    void* copy = allocate(size);
    return copy == nullptr ? nullptr : static_cast<char*>(std::memcpy(copy, text, size));
}

} // namespace

void prepareCurl() {
    static const CURLcode once = curl_global_init_mem(CURL_GLOBAL_DEFAULT, allocate, std::free,
                                                      reallocate, duplicate, allocateZeroed);
    (void)once;
}

bool curlRanOutOfMemory() {
    return ranOut.exchange(false);
}

} // namespace skinledger

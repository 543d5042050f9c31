// An allocation libxml2 asks for that fails is noted and tried again after a reserve is given
// back, so that libxml2 goes on to a clean end; the caller then treats the result as lost.
#include "common/html/libxml_memory.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <new>

namespace skinledger {

namespace {

// Enough for libxml2 to finish the page or query at hand after the machine refused it memory.
constexpr std::size_t reserveSize = 16u << 20;

std::atomic<bool> ranOut{false};
std::atomic<void*> reserve{nullptr};

// Notes the failure and hands the reserve back to the system's allocator, once.
void giveBackReserve() {
    ranOut = true;
    std::free(reserve.exchange(nullptr));
}

void* allocate(std::size_t size) {
    if (void* memory = std::malloc(size))
        return memory;
    giveBackReserve();
    return std::malloc(size);
}

void* reallocate(void* memory, std::size_t size) {
    if (void* moved = std::realloc(memory, size))
        return moved;
    giveBackReserve();
    return std::realloc(memory, size);
}

char* duplicate(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    void* copy = allocate(size);
    return copy == nullptr ? nullptr : static_cast<char*>(std::memcpy(copy, text, size));
}

void ignoreMessage(void*, const char*, ...) {}

} // namespace

void prepareLibxml() {
    static const bool prepared = [] {
        reserve = std::malloc(reserveSize);
        xmlMemSetup(std::free, allocate, reallocate, duplicate);
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, ignoreMessage);
        // The error's pointer type differs between libxml2 versions.
        xmlSetStructuredErrorFunc(nullptr, [](void*, auto) {});
        return true;
    }();
    (void)prepared;
}

void throwIfLibxmlRanOutOfMemory() {
    if (ranOut.exchange(false))
        throw std::bad_alloc();
}

} // namespace skinledger

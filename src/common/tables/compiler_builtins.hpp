// The two machine operations of the hash table that standard C++ has no word for: the whole
// 128-bit product of two 64-bit words, and a hint to start loading memory. GCC and Clang give
// both; any other compiler gets the portable product and no hint.
#pragma once

#include <cstdint>

namespace skinledger {

// The high and low halves of a * b folded together by exclusive or, from four 32-bit products.
constexpr std::uint64_t portableFoldedProduct(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t low32 = 0xFFFFFFFF;
    const std::uint64_t lowLow = (a & low32) * (b & low32);
    const std::uint64_t lowHigh = (a & low32) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & low32);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & low32) + (highLow & low32);
    const std::uint64_t low = middle << 32 | (lowLow & low32);
    const std::uint64_t high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return low ^ high;
}

// The same as portableFoldedProduct, in one multiplication where the compiler has 128-bit words.
inline std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ using Product = unsigned __int128;
    const Product product = Product{a} * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
    return portableFoldedProduct(a, b);
#endif
}

// Starts loading the cache line at `at` for reading; no more than a hint.
inline void prefetchForReading(const void* at) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    static_cast<void>(at);
#endif
}

} // namespace skinledger

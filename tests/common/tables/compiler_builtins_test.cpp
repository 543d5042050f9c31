// The folded product without 128-bit words gives what the one multiplication gives, carries
// across the halves included, so that a build on another compiler hashes the same way.
#include "common/tables/compiler_builtins.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

TEST(CompilerBuiltins, PortableFoldedProductCarriesAcrossTheHalves) {
    struct Case {
        std::uint64_t a;
        std::uint64_t b;
        std::uint64_t folded; // high half ^ low half of the full product
    };
    constexpr std::uint64_t all = ~std::uint64_t{0};
    const Case cases[] = {
        {0, all, 0},
        {1, all, all},
        {all, all, all},                              // 2^128 - 2^65 + 1: high all but 1, low 1
        {std::uint64_t{1} << 63, 2, 1},               // 2^64: only the high half's lowest bit
        {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFE00000001}, // no carry out of the low half
        {0x100000000, 0x100000000, 1},                // the middle products alone
        {0xFFFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFE0000FFFFFFFE}, // both middle products whole
    };
    for (const Case& c : cases) {
        EXPECT_EQ(portableFoldedProduct(c.a, c.b), c.folded) << c.a << " * " << c.b;
        EXPECT_EQ(foldedProduct(c.a, c.b), c.folded) << c.a << " * " << c.b;
    }
}

TEST(CompilerBuiltins, PortableFoldedProductMatchesTheCompilersAcrossWords) {
    std::uint64_t a = 0x9E3779B97F4A7C15, b = 0xD1B54A32D192ED03;
    for (int n = 0; n < 10000; ++n) {
        ASSERT_EQ(portableFoldedProduct(a, b), foldedProduct(a, b)) << a << " * " << b;
        a = a * 6364136223846793005 + 1442695040888963407;
        b ^= b << 13, b ^= b >> 7, b ^= b << 17;
    }
}

} // namespace

} // namespace skinledger

// Numbers as text: the shortest numeral that reads back to the same double, never with an exponent.
#pragma once

#include <cstddef>
#include <string>

namespace skinledger {

// The longest numeral shortestPlain gives: a sign, "0.", 307 zeros and 17 digits.
inline constexpr std::size_t maxPlainNumeralLength = 327;

// 0.1 -> "0.1", 100 -> "100", 1e21 -> "1000000000000000000000", 1e-7 -> "0.0000001".
// The value must be finite.
std::string shortestPlain(double value);
// The same numeral written at `out`, which has room for maxPlainNumeralLength characters; returns
// its end. For writers that append many numbers without a text of their own for each.
char* writeShortestPlain(char* out, double value);

} // namespace skinledger

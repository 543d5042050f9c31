// Numbers as text: the shortest numeral that reads back to the same double, never with an exponent.
#pragma once

#include <string>

namespace skinledger {

// 0.1 -> "0.1", 100 -> "100", 1e21 -> "1000000000000000000000", 1e-7 -> "0.0000001".
// The value must be finite.
std::string shortestPlain(double value);

} // namespace skinledger

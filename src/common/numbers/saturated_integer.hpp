// 64-bit integer arithmetic held at the type's limits instead of the undefined behaviour of a plain
// conversion or sum.
#pragma once

#include <cstdint>

namespace skinledger {

// Cut toward zero; beyond the 64-bit range the nearest end of it, and 0 for a value that is not
// a number.
std::int64_t saturatedInteger(double real);

// a + b, held at the int64 limits instead of overflowing (cents from a hostile page).
std::int64_t addCents(std::int64_t a, std::int64_t b);

} // namespace skinledger

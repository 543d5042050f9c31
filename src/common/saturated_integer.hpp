// A real number as a 64-bit integer without the undefined behaviour of a plain conversion.
#pragma once

#include <cstdint>

namespace skinledger {

// Cut toward zero; beyond the 64-bit range the nearest end of it, and 0 for a value that is not
// a number.
std::int64_t saturatedInteger(double real);

} // namespace skinledger

// The rounding of the workbook's figures to two decimals.
#pragma once

namespace skinledger {

// Two places after the decimal point, halves away from zero, of the value's shortest numeral.
// The value must be finite; zero comes back as positive zero.
double round2(double value);

} // namespace skinledger

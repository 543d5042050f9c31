// The size of the one worksheet a workbook has, which also bounds how many sales a run collects.
#pragma once

#include <cstdint>

namespace skinledger {

// The header row included: a workbook holds one sale fewer.
inline constexpr std::uint32_t maxSheetRows = 1048576;
inline constexpr std::uint32_t maxSheetColumns = 16384;

} // namespace skinledger

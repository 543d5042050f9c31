// The styles part of a workbook with a summary sheet, and the cell styles it offers. Style 0 is
// the plain one that the sales sheet's cells keep.
#pragma once

#include <cstdint>
#include <string_view>

namespace skinledger {

enum class SummaryStyle : std::uint32_t {
    plain = 0,
    title,      // a table's title above it
    header,     // the column headers
    count,      // whole numbers with thousands separators
    money,      // yuan with two decimals
    percent,    // a rate written in percent, as the rows write one, with two decimals
    totalLabel, // the totals' line, in bold
    totalCount,
    totalMoney,
    totalPercent,
};

inline std::uint32_t styleIndex(SummaryStyle style) {
    return static_cast<std::uint32_t>(style);
}

// The styles part's XML, declaration excluded; the cell formats stand in the order of the enum.
std::string_view summaryStylesXml();

} // namespace skinledger

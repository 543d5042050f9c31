// A column chart as a DrawingML chart part: one series drawn from a sheet's cells, with the cells'
// values cached in the part for programs that draw before they calculate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/xlsx/xlsx_writer.hpp"

namespace skinledger {

struct ColumnChart {
    std::string title;
    std::string sheetName; // of the cells below
    std::string seriesName;
    std::uint32_t categoryColumn = 0; // the labels under the columns
    std::uint32_t valueColumn = 0;    // the heights
    std::uint32_t firstRow = 0;       // from 0, both ends included
    std::uint32_t lastRow = 0;
    std::vector<std::string> categories; // the cells' texts and values, row by row
    std::vector<double> values;          // finite
    std::string valueFormat = "General"; // of the value axis' labels
};

// Colours as RRGGBB: a workbook without a theme has none of its own to fall back on, and some
// programs then draw no columns at all.
inline constexpr std::string_view columnFill = "4472C4";
inline constexpr std::string_view negativeColumnFill = "ED7D31";

// The chart part's XML, declaration included. Columns below zero get the negative fill.
std::string columnChartXml(const ColumnChart& chart);

// "'Sheet name'!$A$2:$A$9": a column's cells from `firstRow` to `lastRow`.
std::string columnRangeFormula(std::string_view sheetName, std::uint32_t column,
                               std::uint32_t firstRow, std::uint32_t lastRow);

} // namespace skinledger

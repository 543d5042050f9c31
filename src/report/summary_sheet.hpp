// The summary sheet "汇总": its cells, styles, column widths, frozen rows and the chart of the
// monthly profit, laid out from a workbook's summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/profit_summary.hpp"
#include "report/summary_styles.hpp"
#include "report/xlsx/column_chart.hpp"
#include "report/xlsx/sheet_layout.hpp"
#include "report/xlsx/xlsx_writer.hpp"

namespace skinledger {

inline constexpr std::string_view summarySheetName = "汇总";
inline constexpr std::string_view summaryChartTitle = "每月纯利润";

struct SummaryCell {
    CellRef cell;
    bool isText = true;
    std::string text;
    double number = 0; // finite
    SummaryStyle style = SummaryStyle::plain;
};

struct SummaryChart {
    SheetRange anchor; // the cells the chart covers
    ColumnChart chart;
};

struct SummarySheet {
    std::vector<SummaryCell> cells; // row by row, left to right
    SheetRange range;
    SheetLayout layout;
    std::optional<SummaryChart> chart; // none without a month to draw
};

SummarySheet summarySheet(const ProfitSummary& summary);

} // namespace skinledger

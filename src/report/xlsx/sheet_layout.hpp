// How a worksheet is shown beyond its cells: column widths, rows frozen at the top and how it is
// printed, as the worksheet part's elements around its cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skinledger {

struct SheetLayout {
    std::vector<double> columnWidths; // from column A on, in digit widths; none: the default
    std::uint32_t frozenRows = 0;     // rows that stay in view while the rest scrolls
    // Printed across, shrunk to one page's width: a sheet of tables beside a chart.
    bool printOnePageWide = false;
};

// <sheetViews>…</sheetViews>; the first sheet of a workbook is the one selected when it opens.
std::string sheetViewsXml(const SheetLayout& layout, bool selected);
// <cols>…</cols>, or nothing without widths.
std::string columnsXml(const SheetLayout& layout);
// The sheetPr before the dimension and the pageSetup after the margins; nothing for a sheet
// printed as programs print by default.
std::string sheetPropertiesXml(const SheetLayout& layout);
std::string pageSetupXml(const SheetLayout& layout);

} // namespace skinledger

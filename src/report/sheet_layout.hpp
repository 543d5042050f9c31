// How a worksheet is shown beyond its cells: column widths and rows frozen at the top, as the
// worksheet part's sheetViews and cols elements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skinledger {

struct SheetLayout {
    std::vector<double> columnWidths; // from column A on, in digit widths; none: the default
    std::uint32_t frozenRows = 0;     // rows that stay in view while the rest scrolls
};

// <sheetViews>…</sheetViews>; the first sheet of a workbook is the one selected when it opens.
std::string sheetViewsXml(const SheetLayout& layout, bool selected);
// <cols>…</cols>, or nothing without widths.
std::string columnsXml(const SheetLayout& layout);

} // namespace skinledger

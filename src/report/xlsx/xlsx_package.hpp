// The small fixed parts of a workbook package, made from the sheets it declares: content types,
// relationships, the workbook part, the styles part, and the drawing that places a sheet's chart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skinledger {

// A sheet of the package, declared before the first cell is written: the parts written first
// name them all.
struct SheetShape {
    std::string name;
    bool chart = false; // one chart drawn over its cells
};

struct WorkbookShape {
    std::vector<SheetShape> sheets{{.name = "Sheet1"}};
    std::string_view styles; // the styles part without its declaration; empty: a new workbook's
};

// Parts by name, each with its XML declaration, in the order they are written before the sheets.
struct NamedPart {
    std::string name;
    std::string xml;
};
std::vector<NamedPart> packageStartParts(const WorkbookShape& shape);

// The worksheet part of sheet n (counted from 0) and the number of its chart among the sheets
// that have one, from 1.
std::string sheetPartName(std::size_t sheet);
std::size_t chartNumber(const WorkbookShape& shape, std::size_t sheet);

// The parts a sheet's chart needs once the sheet is written: the sheet's relationships, the
// drawing anchoring the chart over cells (counted from 0, both corners included), its
// relationships, and the chart part itself.
struct ChartAnchor {
    std::uint32_t firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
};
std::vector<NamedPart> chartParts(std::size_t sheet, std::size_t number, const ChartAnchor& anchor,
                                  std::string chartXml);

} // namespace skinledger

// Reads a workbook back with an independent reader (openpyxl under the system's Python 3, and the
// chart parts with Python's own XML reader), so tests check what a spreadsheet user would see
// rather than what our writer meant to write.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace skinledger {

struct WorkbookCell {
    enum class Kind { text, number, empty, other };
    int row = 0;     // from 1, as in the sheet
    int column = 0;  // from 1: A is 1
    std::string ref; // "A1"
    Kind kind = Kind::empty;
    std::string text; // the text, or the reader's numeral for a number
    double number = 0;
    std::string numberFormat; // "General" unless the cell's style has another
    bool bold = false;
    bool operator==(const WorkbookCell&) const = default;
};

// A chart of a sheet, found through the sheet's drawing: its title, the formulas of its one
// series' categories and values, the series' own fills, and the points drawn with a fill of their
// own with that fill.
struct WorkbookChart {
    std::string title;
    std::string categories; // "'汇总'!$A$8:$A$10"
    std::string values;
    std::vector<std::string> fills;      // RRGGBB, of the series as a whole
    std::vector<int> ownFillPoints;      // indices, from 0
    std::vector<std::string> pointFills; // RRGGBB of each of them, "" for a point without one
};

struct WorkbookSheet {
    std::string name;
    std::string frozenAt; // the first cell below and right of the frozen panes, "" without
    std::map<std::string, double> columnWidths; // set widths, by column letters
    std::vector<WorkbookCell> cells;            // every cell present, row by row
    std::vector<WorkbookChart> charts;
};

struct WorkbookContents {
    std::string error; // the reader's complaint, empty when it read the file
    std::vector<std::string> sheetNames;
    std::vector<WorkbookCell> cells; // every cell present in the first sheet, row by row
    std::vector<WorkbookSheet> sheets;
};

WorkbookContents readWorkbook(const std::string& path);
// The cell at a reference of a sheet, or nothing when absent.
const WorkbookCell* cellAt(const WorkbookSheet& sheet, const std::string& ref);

struct PackagePart {
    std::string name;
    std::string bytes;
};
// Every part of the package in archive order (the reader checks each CRC); empty when the
// archive cannot be read.
std::vector<PackagePart> readPackageParts(const std::string& path);
// The bytes of one part among them, or "" when absent.
std::string partBytes(const std::vector<PackagePart>& parts, const std::string& name);

} // namespace skinledger

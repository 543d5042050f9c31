// An Office Open XML workbook, "Sheet1" and any further sheets it declares written one after
// another, row after row, straight into its ZIP archive: text cells as shared strings, number
// cells as shortest plain numerals, each cell with the style the caller names (none by default).
// A sheet is compressed on worker threads while it is written, so neither its text nor its
// compressed form is ever whole in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables/sheet_limits.hpp"
#include "common/tables/text_keys.hpp"
#include "report/xlsx/byte_buffer.hpp"
#include "report/xlsx/chunked_deflate.hpp"
#include "report/xlsx/sheet_layout.hpp"
#include "report/xlsx/xlsx_package.hpp"
#include "report/xlsx/zip_archive.hpp"

namespace skinledger {

// The most UTF-16 code units a cell holds; longer texts are cut at a character boundary.
inline constexpr std::size_t maxCellTextUnits = 32767;

// Both counted from 0: {0, 0} is A1.
struct CellRef {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

// Top-left and bottom-right corners, both inside the sheet.
struct SheetRange {
    CellRef first;
    CellRef last;
};

struct WorkbookOptions {
    int level = 6;                            // zlib's level for every part
    MatchLimits limits = workbookMatchLimits; // for the sheet and the shared strings
    unsigned threads = 2;                     // workers compressing the sheet
    std::size_t chunk = 1u << 20;             // bytes of a part handed to its compressor at a time
    std::uint64_t zip64From = 0xFFFFFFFF;
};

// The cells' distinct texts, numbered in first-write order, and the part that lists them.
struct SharedStrings {
    TextKeys entries;   // every entry's escaped content
    ByteBuffer scratch; // the escaped form of the text being looked up
    ByteBuffer items;   // <si> items not yet handed to the compressor
    // The items compressed, held until the part's start, which carries the totals, is known.
    std::unique_ptr<std::vector<ByteBuffer>> compressed;
    std::unique_ptr<ChunkedDeflate> deflate;
    std::uint64_t references = 0; // text cells written
};

// A chart of the sheet being written, placed once the sheet is.
struct PendingChart {
    SheetRange anchor;
    std::string xml;
};

struct Workbook {
    ZipWriter zip;
    WorkbookOptions options;
    WorkbookShape shape;
    std::size_t sheetIndex = 0; // the sheet being written, among shape.sheets
    std::optional<PendingChart> chart;
    SheetRange range;
    SheetLayout layout;
    ByteBuffer sheet; // the worksheet part's text not yet handed to the compressor
    std::unique_ptr<ChunkedDeflate> sheetDeflate;
    SharedStrings strings;
    bool rowOpen = false; // some cell is written, so its row element is open
    CellRef next;         // cells before this one (in row-major order) are written
    MaybeError failure;   // the first failure of the sink, reported at the end
};

// Starts the package at `sink`, with the sheets the shape declares, and the first of them. Only
// cells inside `range` are taken, so the sheet's dimension holds from its first byte on.
Workbook newWorkbook(ByteSink sink, SheetRange range, const WorkbookOptions& options = {},
                     const WorkbookShape& shape = {}, const SheetLayout& layout = {});
// Ends the sheet being written and starts the next one the shape declares; false when there is
// none.
bool startNextSheet(Workbook& book, SheetRange range, const SheetLayout& layout = {});
// The chart of the sheet being written, which the shape declares with one: the chart part's XML,
// drawn over the cells of `anchor`.
void setChart(Workbook& book, SheetRange anchor, std::string chartXml);
// Cells go in row by row, left to right; a cell before one already written, or outside the
// range, is refused (false) and nothing is written. Numbers must be finite. A style is a number
// of the styles part's cell formats; 0, the plain one, is written as no style at all.
bool writeText(Workbook& book, CellRef cell, std::string_view text, std::uint32_t style = 0);
bool writeNumber(Workbook& book, CellRef cell, double value, std::uint32_t style = 0);
// Ends the parts and the archive; the first failure of the sink or the compressor, if any.
MaybeError finishWorkbook(Workbook& book);

// "A", "Z", "AA", ... "XFD" for the column counted from 0.
std::string columnName(std::uint32_t column);

// The escaped content of one cell text as it stands in the shared strings part: XML's special
// characters as references, characters XML cannot carry as _xHHHH_, a "_" that would be read back
// as the start of such an escape guarded as _x005F_, bytes that are not UTF-8 as U+FFFD, cut at
// maxCellTextUnits.
void escapeCellText(ByteBuffer& out, std::string_view text);

} // namespace skinledger

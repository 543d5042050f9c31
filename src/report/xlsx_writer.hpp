// An Office Open XML workbook with one worksheet "Sheet1", built in memory row after row:
// text cells as shared strings, number cells as shortest plain numerals, no styles.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "report/byte_buffer.hpp"
#include "report/zip_archive.hpp"

namespace skinledger {

inline constexpr std::uint32_t maxSheetRows = 1048576;
inline constexpr std::uint32_t maxSheetColumns = 16384;
// The most UTF-16 code units a cell holds; longer texts are cut at a character boundary.
inline constexpr std::size_t maxCellTextUnits = 32767;

// Both counted from 0: {0, 0} is A1.
struct CellRef {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

// Distinct texts in first-write order, found again through an open-addressing hash table.
struct SharedStrings {
    struct Entry {
        std::uint64_t offset = 0; // of the escaped content in `xml`
        std::uint32_t size = 0;
        std::uint32_t hash = 0;
    };
    ByteBuffer xml;                   // the part as written so far: prologue, then <si> items
    std::vector<Entry> entries;       // by index
    std::vector<std::uint32_t> slots; // entry index + 1, or 0 when free; a power of two long
    ByteBuffer scratch;               // the escaped form of the text being looked up
    std::uint64_t references = 0;     // text cells written
};

struct Workbook {
    ByteBuffer sheet; // the worksheet part as written so far
    SharedStrings strings;
    bool rowOpen = false; // some cell is written, so its row element is open
    CellRef next;         // cells before this one (in row-major order) are written
    CellRef first;        // top-left and bottom-right corners of what was written
    CellRef last;
};

Workbook newWorkbook();
// Cells go in row by row, left to right; a cell before one already written, or beyond the sheet's
// limits, is refused (false) and nothing is written. Numbers must be finite.
bool writeText(Workbook& book, CellRef cell, std::string_view text);
bool writeNumber(Workbook& book, CellRef cell, double value);

// Finishes the parts and hands them over for zipping; the workbook is empty afterwards.
std::vector<ZipEntry> packageParts(Workbook& book);

// The escaped content of one cell text as it stands in the shared strings part: XML's special
// characters as references, characters XML cannot carry as _xHHHH_, a "_" that would be read back
// as the start of such an escape guarded as _x005F_, bytes that are not UTF-8 as U+FFFD, cut at
// maxCellTextUnits.
void escapeCellText(ByteBuffer& out, std::string_view text);

} // namespace skinledger

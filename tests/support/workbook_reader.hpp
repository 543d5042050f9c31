// Reads a workbook back with an independent reader (openpyxl under the system's Python 3), so
// tests check what a spreadsheet user would see rather than what our writer meant to write.
#pragma once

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
};

struct WorkbookContents {
    std::string error; // the reader's complaint, empty when it read the file
    std::vector<std::string> sheetNames;
    std::vector<WorkbookCell> cells; // every cell present in the first sheet, row by row
};

WorkbookContents readWorkbook(const std::string& path);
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

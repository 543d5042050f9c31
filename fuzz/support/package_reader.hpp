// A workbook read back the way a spreadsheet program reads it, for the workbook writer's fuzz
// target: the ZIP archive's entries, XML well-formedness, shared strings and cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skinledger {

struct PackageEntry {
    std::string name;
    std::string bytes; // uncompressed
};

// Every entry in central-directory order, inflated and its CRC checked; nothing when the archive
// is damaged or uses a form a workbook of ours never has (ZIP64, encryption, other methods).
std::optional<std::vector<PackageEntry>> unzipPackage(std::string_view archive);

// libxml2's complaint about a document, empty when it is well-formed XML.
std::string xmlFault(std::string_view xml);

// A stored cell text as read back: every _xHHHH_ becomes the character it names, left to right.
std::string unescapeCellText(std::string_view stored);

struct SharedStringItem {
    std::string text;       // unescaped
    bool preserved = false; // xml:space="preserve" on its <t>
};
struct SharedStringTable {
    std::vector<SharedStringItem> items;
    std::string count; // the attributes as written
    std::string uniqueCount;
};
SharedStringTable readSharedStrings(std::string_view xml);

struct SheetCell {
    std::string row;   // the row's r attribute
    std::string ref;   // the cell's r attribute
    std::string type;  // the t attribute, empty when absent
    std::string value; // the <v> text
    std::string style; // the s attribute, empty when absent
};
std::vector<SheetCell> readSheetCells(std::string_view xml);

// The targets of a relationships part, as written.
std::vector<std::string> relationshipTargets(std::string_view xml);

} // namespace skinledger

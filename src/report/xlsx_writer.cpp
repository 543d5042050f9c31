// The SpreadsheetML parts of a one-sheet workbook and the cell writing that fills them.
#include "report/xlsx_writer.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "common/ascii.hpp"
#include "common/number_format.hpp"
#include "common/utf8.hpp"

namespace skinledger {

namespace {

constexpr std::string_view xmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view mainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

constexpr std::string_view contentTypesXml =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "<Override PartName=\"/xl/sharedStrings.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
    "</Types>";

constexpr std::string_view packageRelsXml =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

constexpr std::string_view workbookXml =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<bookViews><workbookView/></bookViews>"
    "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
    "</workbook>";

constexpr std::string_view workbookRelsXml =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/>"
    "</Relationships>";

// What a new workbook carries: one font, the two fills every workbook has, one border, the
// "Normal" style; cells refer to none of it.
constexpr std::string_view stylesXml =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/>"
    "<family val=\"2\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/>"
    "</styleSheet>";

constexpr std::string_view sheetStart =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<dimension ref=\"";
constexpr std::string_view sheetAfterDimension =
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
constexpr std::string_view sheetEnd =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
    "header=\"0.3\" footer=\"0.3\"/></worksheet>";

// The totals are only known at the end, so their places are kept free at the start of each part
// and filled in afterwards; the blanks left over stand inside the start tag, where XML allows them.
// The widest range starts far from A1 too.
constexpr std::size_t dimensionWidth = sizeof "XFC1048575:XFD1048576\"" - 1;
constexpr std::size_t countsWidth =
    sizeof " count=\"18446744073709551615\" uniqueCount=\"4294967295\"" - 1;

std::size_t sheetDimensionOffset() {
    return xmlDeclaration.size() + sheetStart.size();
}

std::size_t stringCountsOffset() {
    return xmlDeclaration.size() + sizeof "<sst xmlns=\"\"" - 1 + mainNamespace.size();
}

void fillReserved(ByteBuffer& part, std::size_t offset, std::size_t width, std::string_view text) {
    std::memcpy(part.data() + offset, text.data(), text.size());
    std::memset(part.data() + offset + text.size(), ' ', width - text.size());
}

void appendBlanks(ByteBuffer& part, std::size_t count) {
    std::memset(part.tail(count), ' ', count);
    part.commit(count);
}

template <typename Integer> void appendInteger(ByteBuffer& out, Integer value) {
    char* at = out.tail(24);
    out.commit(static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at));
}

// "A", "Z", "AA", ... "XFD".
std::string columnName(std::uint32_t column) {
    std::string name;
    for (std::uint32_t n = column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

void appendCellName(ByteBuffer& out, CellRef cell) {
    out.append(columnName(cell.column));
    appendInteger(out, cell.row + 1);
}

// --- escaping -------------------------------------------------------------------------------

void appendCodeEscape(ByteBuffer& out, std::uint32_t code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    char escape[] = "_x0000_";
    for (int i = 0; i < 4; ++i)
        escape[5 - i] = digits[(code >> (4 * i)) & 0xF];
    out.append(std::string_view(escape, 7));
}

// Characters XML cannot carry, and a carriage return, which would come back as a line feed.
bool needsCodeEscape(std::uint32_t code) {
    return (code < 0x20 && code != '\t' && code != '\n') || code == 0xFFFE || code == 0xFFFF;
}

// Whether the character at `at` is written as an _xHHHH_ escape of its own.
bool writtenAsEscape(std::string_view text, std::size_t at) {
    const Utf8Character decoded = decodeUtf8(text, at);
    return decoded.length != 0 && needsCodeEscape(decoded.code);
}

// A "_" followed by "xHHHH" would be read back as the character HHHH names when what is written
// next starts with "_": a "_" of the text, or the escape of the character that follows.
bool looksEscaped(std::string_view text, std::size_t at) {
    if (text.size() - at < 7 || text[at + 1] != 'x')
        return false;
    for (std::size_t i = at + 2; i < at + 6; ++i)
        if (!isHexDigit(text[i]))
            return false;
    return text[at + 6] == '_' || writtenAsEscape(text, at + 6);
}

void appendAsciiEscaped(ByteBuffer& out, std::string_view text, std::size_t at) {
    char c = text[at];
    switch (c) {
    case '&':
        out.append("&amp;");
        return;
    case '<':
        out.append("&lt;");
        return;
    case '>':
        out.append("&gt;");
        return;
    case '_':
        out.append(looksEscaped(text, at) ? std::string_view("_x005F_") : "_");
        return;
    case '\t':
    case '\n':
        out.append(c);
        return;
    default:
        if (needsCodeEscape(static_cast<unsigned char>(c)))
            appendCodeEscape(out, static_cast<unsigned char>(c));
        else
            out.append(c);
    }
}

// --- shared strings -------------------------------------------------------------------------

std::string_view entryContent(const SharedStrings& strings, const SharedStrings::Entry& entry) {
    return {strings.xml.data() + entry.offset, entry.size};
}

bool needsPreserve(std::string_view content) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    constexpr std::string_view carriageReturn = "_x000D_";
    return !content.empty() &&
           (blank(content.front()) || blank(content.back()) ||
            content.starts_with(carriageReturn) || content.ends_with(carriageReturn));
}

void placeInSlots(SharedStrings& strings, std::uint32_t index) {
    std::size_t mask = strings.slots.size() - 1;
    std::size_t slot = strings.entries[index].hash & mask;
    while (strings.slots[slot] != 0)
        slot = (slot + 1) & mask;
    strings.slots[slot] = index + 1;
}

// Keeps the table at most half full so that probe runs stay short.
void growSlots(SharedStrings& strings) {
    std::size_t size = strings.slots.empty() ? 1024 : strings.slots.size() * 2;
    strings.slots.assign(size, 0);
    for (std::uint32_t index = 0; index < strings.entries.size(); ++index)
        placeInSlots(strings, index);
}

std::uint32_t sharedStringIndex(SharedStrings& strings, std::string_view text) {
    strings.scratch.truncate(0);
    escapeCellText(strings.scratch, text);
    std::string_view content = strings.scratch.view();
    auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(content));
    std::size_t mask = strings.slots.size() - 1;
    for (std::size_t slot = hash & mask; strings.slots[slot] != 0; slot = (slot + 1) & mask) {
        const SharedStrings::Entry& entry = strings.entries[strings.slots[slot] - 1];
        if (entry.hash == hash && entryContent(strings, entry) == content)
            return strings.slots[slot] - 1;
    }
    strings.xml.append(needsPreserve(content) ? "<si><t xml:space=\"preserve\">" : "<si><t>");
    SharedStrings::Entry entry{strings.xml.size(), static_cast<std::uint32_t>(content.size()),
                               hash};
    strings.xml.append(content);
    strings.xml.append("</t></si>");
    auto index = static_cast<std::uint32_t>(strings.entries.size());
    strings.entries.push_back(entry);
    if (strings.entries.size() * 2 > strings.slots.size())
        growSlots(strings);
    else
        placeInSlots(strings, index);
    return index;
}

// --- cells ----------------------------------------------------------------------------------

bool before(CellRef a, CellRef b) {
    return a.row < b.row || (a.row == b.row && a.column < b.column);
}

// Writes `<c r="..."` after opening the cell's row, or refuses the cell.
bool startCell(Workbook& book, CellRef cell) {
    if (cell.row >= maxSheetRows || cell.column >= maxSheetColumns || before(cell, book.next))
        return false;
    if (!book.rowOpen) {
        book.first = cell;
        book.last = cell;
    }
    if (!book.rowOpen || cell.row != book.next.row) {
        if (book.rowOpen)
            book.sheet.append("</row>");
        book.sheet.append("<row r=\"");
        appendInteger(book.sheet, cell.row + 1);
        book.sheet.append("\">");
        book.rowOpen = true;
    }
    book.sheet.append("<c r=\"");
    appendCellName(book.sheet, cell);
    book.sheet.append('"');
    return true;
}

void noteWritten(Workbook& book, CellRef cell) {
    if (cell.column < book.first.column)
        book.first.column = cell.column;
    if (cell.column > book.last.column)
        book.last.column = cell.column;
    book.last.row = cell.row;
    book.next = {cell.row, cell.column + 1};
}

std::string dimension(const Workbook& book) {
    std::string ref = columnName(book.first.column) + std::to_string(book.first.row + 1);
    if (book.first.row == book.last.row && book.first.column == book.last.column)
        return ref;
    return ref + ":" + columnName(book.last.column) + std::to_string(book.last.row + 1);
}

ZipEntry part(const char* name, std::string_view body) {
    ByteBuffer bytes(xmlDeclaration);
    bytes.append(body);
    return {name, std::move(bytes)};
}

} // namespace

void escapeCellText(ByteBuffer& out, std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            if (++units > maxCellTextUnits)
                return;
            appendAsciiEscaped(out, text, at);
            ++at;
            continue;
        }
        const Utf8Character decoded = decodeUtf8(text, at);
        units += decoded.code >= 0x10000 ? 2 : 1;
        if (units > maxCellTextUnits)
            return;
        if (decoded.length == 0)
            out.append("\xEF\xBF\xBD"); // U+FFFD for a byte that is not UTF-8
        else if (needsCodeEscape(decoded.code))
            appendCodeEscape(out, decoded.code);
        else
            out.append(text.substr(at, decoded.length));
        at += decoded.length == 0 ? 1 : decoded.length;
    }
}

Workbook newWorkbook() {
    Workbook book;
    book.sheet.append(xmlDeclaration);
    book.sheet.append(sheetStart);
    appendBlanks(book.sheet, dimensionWidth);
    book.sheet.append("/>");
    book.sheet.append(sheetAfterDimension);

    SharedStrings& strings = book.strings;
    strings.xml.append(xmlDeclaration);
    strings.xml.append("<sst xmlns=\"");
    strings.xml.append(mainNamespace);
    strings.xml.append('"');
    appendBlanks(strings.xml, countsWidth);
    strings.xml.append('>');
    growSlots(strings);
    return book;
}

bool writeText(Workbook& book, CellRef cell, std::string_view text) {
    if (!startCell(book, cell))
        return false;
    std::uint32_t index = sharedStringIndex(book.strings, text);
    ++book.strings.references;
    book.sheet.append(" t=\"s\"><v>");
    appendInteger(book.sheet, index);
    book.sheet.append("</v></c>");
    noteWritten(book, cell);
    return true;
}

bool writeNumber(Workbook& book, CellRef cell, double value) {
    assert(std::isfinite(value));
    if (!startCell(book, cell))
        return false;
    book.sheet.append("><v>");
    book.sheet.append(shortestPlain(value));
    book.sheet.append("</v></c>");
    noteWritten(book, cell);
    return true;
}

std::vector<ZipEntry> packageParts(Workbook& book) {
    if (book.rowOpen)
        book.sheet.append("</row>");
    book.sheet.append(sheetEnd);
    fillReserved(book.sheet, sheetDimensionOffset(), dimensionWidth, dimension(book) + "\"");

    SharedStrings& strings = book.strings;
    strings.xml.append("</sst>");
    fillReserved(strings.xml, stringCountsOffset(), countsWidth,
                 " count=\"" + std::to_string(strings.references) + "\" uniqueCount=\"" +
                     std::to_string(strings.entries.size()) + "\"");
    std::vector<std::uint32_t>().swap(strings.slots);
    std::vector<SharedStrings::Entry>().swap(strings.entries);
    strings.scratch.release();

    std::vector<ZipEntry> parts;
    parts.push_back(part("[Content_Types].xml", contentTypesXml));
    parts.push_back(part("_rels/.rels", packageRelsXml));
    parts.push_back(part("xl/workbook.xml", workbookXml));
    parts.push_back(part("xl/_rels/workbook.xml.rels", workbookRelsXml));
    parts.push_back(part("xl/styles.xml", stylesXml));
    parts.push_back({"xl/sharedStrings.xml", std::move(strings.xml)});
    parts.push_back({"xl/worksheets/sheet1.xml", std::move(book.sheet)});
    book = Workbook{};
    return parts;
}

} // namespace skinledger

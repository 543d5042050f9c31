// The worksheet parts of a workbook, the shared strings, and the cell writing that fills them.
#include "report/xlsx/xlsx_writer.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <string>

#include "common/numbers/number_format.hpp"
#include "common/text/ascii.hpp"
#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

constexpr std::string_view xmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view mainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

constexpr std::string_view sheetStart =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
constexpr std::string_view sheetEnd =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
    "header=\"0.3\" footer=\"0.3\"/>";

template <typename Integer> void appendInteger(ByteBuffer& out, Integer value) {
    char* at = out.tail(24);
    out.commit(static_cast<std::size_t>(std::to_chars(at, at + 24, value).ptr - at));
}

void appendColumnName(ByteBuffer& out, std::uint32_t column) {
    char letters[3];
    char* first = letters + sizeof letters;
    for (std::uint32_t n = column + 1; n > 0; n = (n - 1) / 26)
        *--first = static_cast<char>('A' + (n - 1) % 26);
    out.append(std::string_view(first, static_cast<std::size_t>(letters + sizeof letters - first)));
}

// The column's letters, then the row's number.
void appendCellName(ByteBuffer& out, CellRef cell) {
    appendColumnName(out, cell.column);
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

// A text that is its own escaped content, the common case, need not be escaped to be looked up.
bool storedAsIs(std::string_view text) {
    if (text.size() > maxCellTextUnits)
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c < 0x20 || c > 0x7E || c == '&' || c == '<' || c == '>' ||
            (c == '_' && at + 1 < text.size() && text[at + 1] == 'x'))
            return false;
    }
    return true;
}

bool needsPreserve(std::string_view content) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    constexpr std::string_view carriageReturn = "_x000D_";
    return !content.empty() &&
           (blank(content.front()) || blank(content.back()) ||
            content.starts_with(carriageReturn) || content.ends_with(carriageReturn));
}

void handOverItems(SharedStrings& strings, std::size_t chunk) {
    if (strings.items.size() >= chunk)
        strings.items = strings.deflate->add(std::move(strings.items));
}

void addItem(SharedStrings& strings, std::string_view content) {
    strings.items.append(needsPreserve(content) ? "<si><t xml:space=\"preserve\">" : "<si><t>");
    strings.items.append(content);
    strings.items.append("</t></si>");
}

// A text as the table keeps it: its escaped content, which is the text itself in the common case.
// Its look-up is started ahead: in a table of millions of texts its slot is seldom cached, and the
// cell's start is written while it comes.
std::string_view startLookup(SharedStrings& strings, std::string_view text) {
    std::string_view content = text;
    if (!storedAsIs(text)) {
        strings.scratch.truncate(0);
        escapeCellText(strings.scratch, text);
        content = strings.scratch.view();
    }
    strings.entries.prefetch(content);
    return content;
}

std::uint32_t sharedStringIndex(SharedStrings& strings, std::string_view content) {
    const TextKeys::Entry entry = strings.entries.findOrAdd(content);
    if (entry.added)
        addItem(strings, content);
    return entry.index;
}

// --- cells ----------------------------------------------------------------------------------

bool before(CellRef a, CellRef b) {
    return a.row < b.row || (a.row == b.row && a.column < b.column);
}

bool inside(const SheetRange& range, CellRef cell) {
    return cell.row >= range.first.row && cell.row <= range.last.row &&
           cell.column >= range.first.column && cell.column <= range.last.column;
}

bool accepts(const Workbook& book, CellRef cell) {
    return inside(book.range, cell) && !before(cell, book.next);
}

// Writes `<c r="..."` and the style, after opening the cell's row.
void startCell(Workbook& book, CellRef cell, std::uint32_t style) {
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
    if (style == 0)
        return;
    book.sheet.append(" s=\"");
    appendInteger(book.sheet, style);
    book.sheet.append('"');
}

void endCell(Workbook& book, CellRef cell) {
    book.sheet.append("</v></c>");
    book.next = {cell.row, cell.column + 1};
    if (book.sheet.size() >= book.options.chunk)
        book.sheet = book.sheetDeflate->add(std::move(book.sheet));
}

void appendDimension(ByteBuffer& out, const SheetRange& range) {
    appendCellName(out, range.first);
    if (range.first.row == range.last.row && range.first.column == range.last.column)
        return;
    out.append(':');
    appendCellName(out, range.last);
}

void keepFirst(MaybeError& failure, MaybeError next) {
    if (!failure)
        failure = std::move(next);
}

ByteSink toBuffers(std::vector<ByteBuffer>& buffers) {
    return [&buffers](std::string_view bytes) {
        buffers.emplace_back(bytes);
        return MaybeError();
    };
}

// The part's start, with the totals known only now, compressed on its own and ended with a sync
// flush: the items, compressed without it, follow it as they are.
MaybeError writeSharedStrings(Workbook& book) {
    SharedStrings& strings = book.strings;
    strings.items.append("</sst>");
    const DeflateTotals items = strings.deflate->finish(std::move(strings.items));
    strings.deflate.reset();
    if (items.failure)
        return items.failure;
    ByteBuffer start(xmlDeclaration);
    start.append("<sst xmlns=\"");
    start.append(mainNamespace);
    start.append("\" count=\"");
    appendInteger(start, strings.references);
    start.append("\" uniqueCount=\"");
    appendInteger(start, strings.entries.size());
    start.append("\">");
    strings.compressed->insert(strings.compressed->begin(),
                               deflateBytes(start.view(), book.options.level, false));
    const std::uint32_t crc = crc32Combine(crc32Of(start.view()), items.crc, items.size);
    return writeDeflatedEntry(book.zip, "xl/sharedStrings.xml", crc, start.size() + items.size,
                              *strings.compressed);
}

// Opens the sheet's streamed part and writes its start, up to the first row.
void beginSheet(Workbook& book, SheetRange range, const SheetLayout& layout) {
    assert(!before(range.last, range.first) && range.first.column <= range.last.column &&
           range.last.row < maxSheetRows && range.last.column < maxSheetColumns);
    book.range = range;
    book.layout = layout;
    book.next = range.first;
    book.rowOpen = false;
    keepFirst(book.failure, beginStreamedEntry(book.zip, sheetPartName(book.sheetIndex)));
    book.sheetDeflate = std::make_unique<ChunkedDeflate>(book.zip.sink, book.options.level,
                                                         book.options.threads, book.options.limits);
    book.sheet.append(xmlDeclaration);
    book.sheet.append(sheetStart);
    book.sheet.append(sheetPropertiesXml(layout));
    book.sheet.append("<dimension ref=\"");
    appendDimension(book.sheet, range);
    book.sheet.append("\"/>");
    book.sheet.append(sheetViewsXml(layout, book.sheetIndex == 0));
    book.sheet.append("<sheetFormatPr defaultRowHeight=\"15\"/>");
    book.sheet.append(columnsXml(layout));
    book.sheet.append("<sheetData>");
}

MaybeError writeChartParts(Workbook& book) {
    const SheetRange& at = book.chart->anchor;
    const ChartAnchor anchor{at.first.row, at.first.column, at.last.row, at.last.column};
    for (NamedPart& part : chartParts(book.sheetIndex, chartNumber(book.shape, book.sheetIndex),
                                      anchor, std::move(book.chart->xml)))
        if (MaybeError failure = writeZipEntry(book.zip, part.name, part.xml))
            return failure;
    return MaybeError();
}

// Ends the sheet being written: its last row, its part, and the parts of its chart.
MaybeError endSheet(Workbook& book) {
    if (book.rowOpen)
        book.sheet.append("</row>");
    book.sheet.append(sheetEnd);
    book.sheet.append(pageSetupXml(book.layout));
    if (book.chart)
        book.sheet.append("<drawing r:id=\"rId1\"/>");
    book.sheet.append("</worksheet>");
    const DeflateTotals sheet = book.sheetDeflate->finish(std::move(book.sheet));
    book.sheetDeflate.reset();
    book.sheet = ByteBuffer();
    // After a failure of the sink nothing more is written.
    MaybeError failure = sheet.failure;
    if (!failure && !book.failure)
        failure = endStreamedEntry(book.zip, sheet);
    if (!failure && !book.failure && book.chart)
        failure = writeChartParts(book);
    book.chart.reset();
    return failure;
}

} // namespace

std::string columnName(std::uint32_t column) {
    ByteBuffer name;
    appendColumnName(name, column);
    return std::string(name.view());
}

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

Workbook newWorkbook(ByteSink sink, SheetRange range, const WorkbookOptions& options,
                     const WorkbookShape& shape, const SheetLayout& layout) {
    Workbook book;
    book.zip = {.sink = sink, .options = {.level = options.level, .zip64From = options.zip64From}};
    book.options = options;
    book.shape = shape;
    for (const NamedPart& part : packageStartParts(shape))
        keepFirst(book.failure, writeZipEntry(book.zip, part.name, part.xml));
    beginSheet(book, range, layout);
    SharedStrings& strings = book.strings;
    strings.compressed = std::make_unique<std::vector<ByteBuffer>>();
    strings.deflate = std::make_unique<ChunkedDeflate>(toBuffers(*strings.compressed),
                                                       options.level, 1, options.limits);
    return book;
}

bool startNextSheet(Workbook& book, SheetRange range, const SheetLayout& layout) {
    if (book.sheetIndex + 1 >= book.shape.sheets.size())
        return false;
    keepFirst(book.failure, endSheet(book));
    ++book.sheetIndex;
    beginSheet(book, range, layout);
    return true;
}

void setChart(Workbook& book, SheetRange anchor, std::string chartXml) {
    assert(book.shape.sheets[book.sheetIndex].chart);
    book.chart = PendingChart{.anchor = anchor, .xml = std::move(chartXml)};
}

bool writeText(Workbook& book, CellRef cell, std::string_view text, std::uint32_t style) {
    if (!accepts(book, cell))
        return false;
    const std::string_view content = startLookup(book.strings, text);
    startCell(book, cell, style);
    const std::uint32_t index = sharedStringIndex(book.strings, content);
    handOverItems(book.strings, book.options.chunk);
    ++book.strings.references;
    book.sheet.append(" t=\"s\"><v>");
    appendInteger(book.sheet, index);
    endCell(book, cell);
    return true;
}

bool writeNumber(Workbook& book, CellRef cell, double value, std::uint32_t style) {
    assert(std::isfinite(value));
    if (!accepts(book, cell))
        return false;
    startCell(book, cell, style);
    book.sheet.append("><v>");
    char* at = book.sheet.tail(maxPlainNumeralLength);
    book.sheet.commit(static_cast<std::size_t>(writeShortestPlain(at, value) - at));
    endCell(book, cell);
    return true;
}

MaybeError finishWorkbook(Workbook& book) {
    keepFirst(book.failure, endSheet(book));
    MaybeError failure = std::move(book.failure);
    if (!failure)
        failure = writeSharedStrings(book);
    if (!failure)
        failure = finishZip(book.zip);
    // The shared strings' compressor goes first: when the sheet failed, its worker may still be
    // writing the items it compressed, which the assignment below frees before it stops them.
    book.strings.deflate.reset();
    book = Workbook{};
    return failure;
}

} // namespace skinledger

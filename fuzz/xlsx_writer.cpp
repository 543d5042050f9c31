// The workbook writer: cells taken from the input are written, on one sheet or, now and then, on a
// second one too, with styles, column widths, frozen rows and a column chart, and the package is
// zipped and read back as a spreadsheet program reads it. It must unzip, every XML part must be
// well-formed, every relationship must lead to a part, and every cell must hold what was written:
// a text under the _xHHHH_ rule, a number as the shortest plain numeral of the same double, the
// style it was given.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <optional>
#include <set>
#include <simdjson.h>
#include <string>
#include <vector>

#include "report/summary_styles.hpp"
#include "report/xlsx/column_chart.hpp"
#include "report/xlsx/xlsx_writer.hpp"
#include "support/package_reader.hpp"

using namespace skinledger;

namespace {

struct Written {
    CellRef cell;
    bool isText = false;
    std::string text;
    double number = 0;
    std::uint32_t style = 0;
};

// What a sheet was given, and the cells it took.
struct WrittenSheet {
    SheetRange range;
    SheetLayout layout;
    std::vector<Written> cells;
    std::optional<std::string> chartFormula; // the chart's value formula, when it has one
};

// The second sheet's name, with the characters that its formulas and attributes must escape.
const std::string secondSheet = "汇总 & 'x'";
const std::string secondSheetInFormula = "'汇总 &amp; ''x'''";

void check(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "workbook check failed: %s\n", what);
    std::abort();
}

// Mostly the cell to the right; now and then a later row, one before the last (to be refused) or
// anywhere at all, perhaps beyond the sheet.
CellRef nextCell(FuzzedDataProvider& input, CellRef next) {
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return {next.row + 1, input.ConsumeIntegralInRange<std::uint32_t>(0, 20)};
    case 1:
        return {next.row, next.column > 0 ? next.column - 1 : 0};
    case 2:
        return {input.ConsumeIntegral<std::uint32_t>(), input.ConsumeIntegral<std::uint32_t>()};
    default:
        return next;
    }
}

bool accepted(CellRef cell, CellRef next, const SheetRange& range) {
    const bool before = cell.row < next.row || (cell.row == next.row && cell.column < next.column);
    return cell.row >= range.first.row && cell.row <= range.last.row &&
           cell.column >= range.first.column && cell.column <= range.last.column && !before;
}

// Mostly the whole sheet; now and then a range of a few rows and columns, which cells miss.
SheetRange declaredRange(FuzzedDataProvider& input) {
    if (input.ConsumeIntegralInRange(0, 3) != 0)
        return {{0, 0}, {maxSheetRows - 1, maxSheetColumns - 1}};
    const CellRef first{input.ConsumeIntegralInRange<std::uint32_t>(0, 3),
                        input.ConsumeIntegralInRange<std::uint32_t>(0, 3)};
    return {first,
            {first.row + input.ConsumeIntegralInRange<std::uint32_t>(0, 20),
             first.column + input.ConsumeIntegralInRange<std::uint32_t>(0, 20)}};
}

// Now and then a short text repeated many times, to reach the cell's limit without a large input.
std::string cellText(FuzzedDataProvider& input) {
    std::string text = input.ConsumeRandomLengthString(256);
    if (text.empty() || text.size() > 8 || input.ConsumeIntegralInRange(0, 15) != 0)
        return text;
    const int times = input.ConsumeIntegralInRange(1, 5000);
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// What a valid UTF-8 text reads back as: cut before the character that passes the cell's limit.
std::string cutAtCellLimit(const std::string& text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte & 0xC0) == 0x80)
            continue;
        units += byte >= 0xF0 ? 2 : 1;
        if (units > maxCellTextUnits)
            return text.substr(0, at);
    }
    return text;
}

std::string cellName(CellRef cell) {
    std::string name;
    for (std::uint32_t n = cell.column + 1; n > 0; n = (n - 1) / 26)
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name + std::to_string(cell.row + 1);
}

// The digits from the first to the last that is not zero.
std::string significantDigits(std::string_view numeral) {
    std::string digits;
    for (char c : numeral)
        if (c >= '0' && c <= '9')
            digits += c;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return {};
    return digits.substr(first, digits.find_last_not_of('0') - first + 1);
}

std::string shortestDigits(double value) {
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    return significantDigits(text.substr(0, text.find('e')));
}

void checkNumber(const SheetCell& cell, double number) {
    check(cell.type.empty(), "a number cell has no type");
    check(cell.value.find_first_of("eE+") == std::string::npos, "a plain numeral");
    double read = 0;
    const auto parsed =
        std::from_chars(cell.value.data(), cell.value.data() + cell.value.size(), read);
    check(parsed.ec == std::errc() && parsed.ptr == cell.value.data() + cell.value.size(),
          "the numeral reads");
    check(std::bit_cast<std::uint64_t>(read) == std::bit_cast<std::uint64_t>(number),
          "the numeral reads back as the same double");
    check(significantDigits(cell.value) == shortestDigits(number),
          "the numeral has the digits of the shortest round-trip form");
}

void checkText(const SheetCell& cell, const SharedStringTable& strings, const std::string& text) {
    check(cell.type == "s", "a text cell is a shared string");
    std::size_t index = 0;
    const auto parsed =
        std::from_chars(cell.value.data(), cell.value.data() + cell.value.size(), index);
    check(parsed.ec == std::errc() && index < strings.items.size(), "a shared string index");
    const SharedStringItem& item = strings.items[index];
    check(simdjson::validate_utf8(item.text), "a text reads back as UTF-8");
    if (simdjson::validate_utf8(text))
        check(item.text == cutAtCellLimit(text), "a text reads back as written");
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (!item.text.empty() && (blank(item.text.front()) || blank(item.text.back())))
        check(item.preserved, "blanks at either end are preserved");
}

const std::string& partOf(const std::vector<PackageEntry>& entries, const std::string& name) {
    for (const PackageEntry& entry : entries)
        if (entry.name == name)
            return entry.bytes;
    check(false, "a part is missing");
    std::abort();
}

std::string dimensionOf(const SheetRange& range) {
    const std::string first = cellName(range.first);
    const bool single =
        range.first.row == range.last.row && range.first.column == range.last.column;
    return single ? first : first + ":" + cellName(range.last);
}

void checkStrings(const SharedStringTable& strings, const std::vector<WrittenSheet>& sheets) {
    std::size_t textCells = 0;
    for (const WrittenSheet& sheet : sheets)
        for (const Written& w : sheet.cells)
            textCells += w.isText;
    check(strings.count == std::to_string(textCells), "count is the number of text cells");
    check(strings.uniqueCount == std::to_string(strings.items.size()), "uniqueCount");
    std::set<std::string> distinct;
    for (const SharedStringItem& item : strings.items)
        distinct.insert(item.text);
    check(distinct.size() == strings.items.size(), "each text is held once");
}

void checkCells(const std::string& sheet, const SharedStringTable& strings,
                const WrittenSheet& written) {
    const std::vector<SheetCell> cells = readSheetCells(sheet);
    check(cells.size() == written.cells.size(), "every cell written is present");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Written& w = written.cells[i];
        check(cells[i].ref == cellName(w.cell), "cells in the order written");
        check(cells[i].row == std::to_string(w.cell.row + 1), "the cell's row");
        check(cells[i].style == (w.style == 0 ? "" : std::to_string(w.style)), "the cell's style");
        if (w.isText)
            checkText(cells[i], strings, w.text);
        else
            checkNumber(cells[i], w.number);
    }
}

bool holds(const std::string& part, const std::string& text) {
    return part.find(text) != std::string::npos;
}

void checkSheet(const std::vector<PackageEntry>& entries, const SharedStringTable& strings,
                const WrittenSheet& written, std::size_t index) {
    const std::string& sheet =
        partOf(entries, "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml");
    check(holds(sheet, "<dimension ref=\"" + dimensionOf(written.range) + "\"/>"),
          "the dimension is the declared range");
    check(holds(sheet, "tabSelected") == (index == 0), "the first sheet is the selected one");
    check(holds(sheet, "<cols>") == !written.layout.columnWidths.empty(),
          "columns have widths when given");
    check(holds(sheet, "state=\"frozen\"") == (written.layout.frozenRows > 0),
          "rows are frozen when asked");
    check(holds(sheet, "fitToWidth") == written.layout.printOnePageWide, "the print settings");
    check(holds(sheet, "<drawing ") == written.chartFormula.has_value(),
          "a sheet with a chart draws it");
    if (written.chartFormula)
        check(holds(partOf(entries, "xl/charts/chart1.xml"), *written.chartFormula),
              "the chart draws the cells it was given");
    checkCells(sheet, strings, written);
}

// "xl/drawings/../charts/chart1.xml" as "xl/charts/chart1.xml".
std::string withoutUps(std::string path) {
    for (std::size_t up; (up = path.find("/../")) != std::string::npos;) {
        const std::size_t parent = path.rfind('/', up - 1);
        path.erase(parent == std::string::npos ? 0 : parent + 1,
                   up + 4 - (parent == std::string::npos ? 0 : parent + 1));
    }
    return path;
}

// Each relationship of each part leads to a part of the package.
void checkRelationships(const std::vector<PackageEntry>& entries) {
    for (const PackageEntry& entry : entries) {
        if (!entry.name.ends_with(".rels"))
            continue;
        const std::string folder = entry.name.substr(0, entry.name.find("_rels/"));
        for (const std::string& target : relationshipTargets(entry.bytes))
            partOf(entries, withoutUps(folder + target));
    }
}

void checkPackage(const std::string& archive, const std::vector<WrittenSheet>& sheets) {
    const auto entries = unzipPackage(archive);
    check(entries.has_value(), "the package unzips");
    for (const PackageEntry& entry : *entries)
        if (entry.name.ends_with(".xml") || entry.name.ends_with(".rels"))
            check(xmlFault(entry.bytes).empty(), "every XML part is well-formed");
    checkRelationships(*entries);
    const SharedStringTable strings = readSharedStrings(partOf(*entries, "xl/sharedStrings.xml"));
    checkStrings(strings, sheets);
    for (std::size_t index = 0; index < sheets.size(); ++index)
        checkSheet(*entries, strings, sheets[index], index);
}

// A few widths and frozen rows now and then.
SheetLayout layoutOf(FuzzedDataProvider& input) {
    SheetLayout layout;
    if (input.ConsumeBool())
        for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n)
            layout.columnWidths.push_back(input.ConsumeFloatingPointInRange(0.0, 255.0));
    layout.frozenRows = input.ConsumeIntegralInRange<std::uint32_t>(0, 3);
    layout.printOnePageWide = input.ConsumeBool();
    return layout;
}

// Cells from the input until it ends, the sheet holds enough or, where there is another sheet,
// the input moves on to it; styles only where the workbook has the summary's.
void writeCells(FuzzedDataProvider& input, Workbook& book, WrittenSheet& sheet, bool styled) {
    CellRef next = sheet.range.first;
    while (input.remaining_bytes() > 0 && sheet.cells.size() < 1000) {
        if (styled && input.ConsumeIntegralInRange(0, 63) == 0)
            return;
        Written cell;
        cell.cell = nextCell(input, next);
        cell.isText = input.ConsumeBool();
        if (styled)
            cell.style = input.ConsumeIntegralInRange<std::uint32_t>(
                0, styleIndex(SummaryStyle::totalPercent));
        bool wrote = false;
        if (cell.isText) {
            cell.text = cellText(input);
            wrote = writeText(book, cell.cell, cell.text, cell.style);
        } else {
            cell.number = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
            if (!std::isfinite(cell.number))
                continue;
            wrote = writeNumber(book, cell.cell, cell.number, cell.style);
        }
        check(wrote == accepted(cell.cell, next, sheet.range),
              "a cell is refused exactly when out of order or outside the range");
        if (!wrote)
            continue;
        next = {cell.cell.row, cell.cell.column + 1};
        sheet.cells.push_back(std::move(cell));
    }
}

// A chart over some cells of the second sheet, with texts and numbers from the input.
void addChart(FuzzedDataProvider& input, Workbook& book, WrittenSheet& sheet) {
    ColumnChart chart{.title = input.ConsumeRandomLengthString(40),
                      .sheetName = secondSheet,
                      .seriesName = input.ConsumeRandomLengthString(20),
                      .categoryColumn = input.ConsumeIntegralInRange<std::uint32_t>(0, 20),
                      .valueColumn = input.ConsumeIntegralInRange<std::uint32_t>(0, 20),
                      .firstRow = input.ConsumeIntegralInRange<std::uint32_t>(0, 50),
                      .valueFormat = input.ConsumeRandomLengthString(12)};
    chart.lastRow = chart.firstRow + input.ConsumeIntegralInRange<std::uint32_t>(0, 20);
    for (std::uint32_t row = chart.firstRow; row <= chart.lastRow; ++row) {
        chart.categories.push_back(input.ConsumeRandomLengthString(12));
        const double value = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
        chart.values.push_back(std::isfinite(value) ? value : 0);
    }
    sheet.chartFormula = secondSheetInFormula + "!$" + columnName(chart.valueColumn) + "$" +
                         std::to_string(chart.firstRow + 1) + ":$" + columnName(chart.valueColumn) +
                         "$" + std::to_string(chart.lastRow + 1);
    setChart(book, {{chart.firstRow, 0}, {chart.lastRow, chart.valueColumn}},
             columnChartXml(chart));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool summary = input.ConsumeIntegralInRange(0, 3) == 0;
    const bool chart = summary && input.ConsumeBool();
    std::vector<WrittenSheet> sheets(summary ? 2 : 1);
    sheets[0].range = declaredRange(input);
    if (summary)
        sheets[0].layout = layoutOf(input);
    // Small chunks, so that the workers take even short sheets in many pieces.
    const WorkbookOptions options{.level = input.ConsumeIntegralInRange(1, 9),
                                  .threads = input.ConsumeIntegralInRange(1u, 3u),
                                  .chunk = input.ConsumeIntegralInRange<std::size_t>(1, 4096)};
    WorkbookShape shape;
    if (summary) {
        shape.sheets.push_back({.name = secondSheet, .chart = chart});
        shape.styles = summaryStylesXml();
    }
    auto archive = std::make_shared<std::string>();
    Workbook book = newWorkbook(
        [archive](std::string_view bytes) {
            archive->append(bytes);
            return MaybeError();
        },
        sheets[0].range, options, shape, sheets[0].layout);
    writeCells(input, book, sheets[0], summary);
    if (summary) {
        sheets[1].range = declaredRange(input);
        sheets[1].layout = layoutOf(input);
        check(startNextSheet(book, sheets[1].range, sheets[1].layout), "the second sheet starts");
        writeCells(input, book, sheets[1], true);
        if (chart)
            addChart(input, book, sheets[1]);
    }
    check(!startNextSheet(book, {{0, 0}, {0, 0}}), "no sheet beyond the declared ones");
    check(!finishWorkbook(book), "the workbook is finished");
    checkPackage(*archive, sheets);
    return 0;
}

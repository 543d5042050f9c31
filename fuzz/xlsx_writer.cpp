// The workbook writer: cells taken from the input are written, the package is zipped and read back
// as a spreadsheet program reads it. It must unzip, every XML part must be well-formed, and every
// cell must hold what was written: a text under the _xHHHH_ rule, a number as the shortest plain
// numeral of the same double.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <set>
#include <simdjson.h>
#include <string>
#include <vector>

#include "report/xlsx_writer.hpp"
#include "support/package_reader.hpp"

using namespace skinledger;

namespace {

struct Written {
    CellRef cell;
    bool isText = false;
    std::string text;
    double number = 0;
};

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

void checkStrings(const SharedStringTable& strings, const std::vector<Written>& written) {
    std::size_t textCells = 0;
    for (const Written& w : written)
        textCells += w.isText;
    check(strings.count == std::to_string(textCells), "count is the number of text cells");
    check(strings.uniqueCount == std::to_string(strings.items.size()), "uniqueCount");
    std::set<std::string> distinct;
    for (const SharedStringItem& item : strings.items)
        distinct.insert(item.text);
    check(distinct.size() == strings.items.size(), "each text is held once");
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

void checkPackage(const std::string& archive, const std::vector<Written>& written,
                  const SheetRange& range) {
    const auto entries = unzipPackage(archive);
    check(entries.has_value(), "the package unzips");
    for (const PackageEntry& entry : *entries)
        if (entry.name.ends_with(".xml") || entry.name.ends_with(".rels"))
            check(xmlFault(entry.bytes).empty(), "every XML part is well-formed");
    const SharedStringTable strings = readSharedStrings(partOf(*entries, "xl/sharedStrings.xml"));
    const std::string& sheet = partOf(*entries, "xl/worksheets/sheet1.xml");
    check(sheet.find("<dimension ref=\"" + dimensionOf(range) + "\"/>") != std::string::npos,
          "the dimension is the declared range");
    const std::vector<SheetCell> cells = readSheetCells(sheet);
    checkStrings(strings, written);
    check(cells.size() == written.size(), "every cell written is present");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        check(cells[i].ref == cellName(written[i].cell), "cells in the order written");
        check(cells[i].row == std::to_string(written[i].cell.row + 1), "the cell's row");
        if (written[i].isText)
            checkText(cells[i], strings, written[i].text);
        else
            checkNumber(cells[i], written[i].number);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const SheetRange range = declaredRange(input);
    // Small chunks, so that the workers take even short sheets in many pieces.
    const WorkbookOptions options{.level = input.ConsumeIntegralInRange(1, 9),
                                  .threads = input.ConsumeIntegralInRange(1u, 3u),
                                  .chunk = input.ConsumeIntegralInRange<std::size_t>(1, 4096)};
    auto archive = std::make_shared<std::string>();
    Workbook book = newWorkbook(
        [archive](std::string_view bytes) {
            archive->append(bytes);
            return MaybeError();
        },
        range, options);
    std::vector<Written> written;
    CellRef next = range.first;
    while (input.remaining_bytes() > 0 && written.size() < 1000) {
        Written cell;
        cell.cell = nextCell(input, next);
        cell.isText = input.ConsumeBool();
        bool wrote = false;
        if (cell.isText) {
            cell.text = cellText(input);
            wrote = writeText(book, cell.cell, cell.text);
        } else {
            cell.number = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
            if (!std::isfinite(cell.number))
                continue;
            wrote = writeNumber(book, cell.cell, cell.number);
        }
        check(wrote == accepted(cell.cell, next, range),
              "a cell is refused exactly when out of order or outside the range");
        if (!wrote)
            continue;
        next = {cell.cell.row, cell.cell.column + 1};
        written.push_back(std::move(cell));
    }
    check(!finishWorkbook(book), "the workbook is finished");
    checkPackage(*archive, written, range);
    return 0;
}

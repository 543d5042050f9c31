// Runs tests/support/read_workbook.py with /usr/bin/python3, where Debian's openpyxl lives.
#include "support/workbook_reader.hpp"

#include <charconv>
#include <sstream>

#include "support/child_process.hpp"

namespace skinledger {

namespace {

const char* const python = "/usr/bin/python3";
const char* const script = SKINLEDGER_TESTS_DIR "/support/read_workbook.py";

ChildResult runReader(const std::vector<std::string>& args) {
    ChildOptions options;
    options.args = {script};
    options.args.insert(options.args.end(), args.begin(), args.end());
    return runChild(python, options);
}

std::string unhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        result.push_back(field);
    if (!line.empty() && line.back() == '\t')
        result.emplace_back();
    return result;
}

WorkbookCell cellFrom(const std::vector<std::string>& f) {
    WorkbookCell cell;
    cell.row = std::stoi(f[1]);
    cell.column = std::stoi(f[2]);
    cell.ref = f[3];
    cell.text = unhex(f.size() > 5 ? f[5] : "");
    const std::string& kind = f[4];
    cell.kind = kind == "s"   ? WorkbookCell::Kind::text
                : kind == "n" ? WorkbookCell::Kind::number
                : kind == "e" ? WorkbookCell::Kind::empty
                              : WorkbookCell::Kind::other;
    if (cell.kind == WorkbookCell::Kind::number)
        std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), cell.number);
    if (f.size() >= 9) {
        cell.numberFormat = unhex(f[6]);
        cell.bold = f[7] == "1";
    }
    return cell;
}

std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

WorkbookChart chartFrom(const std::vector<std::string>& f) {
    WorkbookChart chart{.title = unhex(f[2]), .categories = unhex(f[3]), .values = unhex(f[4])};
    chart.fills = split(f.size() > 5 ? f[5] : "");
    for (const std::string& point : split(f.size() > 6 ? f[6] : ""))
        chart.ownFillPoints.push_back(std::stoi(point));
    chart.pointFills = split(f.size() > 7 ? f[7] : "");
    return chart;
}

// The line's sheet, by the index it names.
WorkbookSheet& sheetOf(WorkbookContents& contents, const std::string& index) {
    return contents.sheets.at(static_cast<std::size_t>(std::stoi(index)));
}

void addLine(WorkbookContents& contents, const std::vector<std::string>& f) {
    if (f.size() >= 2 && f[0] == "sheet") {
        contents.sheetNames.push_back(unhex(f[1]));
        contents.sheets.push_back({.name = unhex(f[1]), .frozenAt = f.size() > 2 ? f[2] : ""});
    } else if (f.size() >= 9 && f[0] == "cell") {
        sheetOf(contents, f[8]).cells.push_back(cellFrom(f));
    } else if (f.size() == 4 && f[0] == "width") {
        sheetOf(contents, f[1]).columnWidths[f[2]] = std::stod(f[3]);
    } else if (f.size() >= 5 && f[0] == "chart") {
        sheetOf(contents, f[1]).charts.push_back(chartFrom(f));
    }
}

} // namespace

WorkbookContents readWorkbook(const std::string& path) {
    ChildResult result = runReader({path});
    WorkbookContents contents;
    if (result.exitCode != 0) {
        contents.error = result.err.empty() ? "reader failed" : result.err;
        return contents;
    }
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        addLine(contents, fields(line));
    if (!contents.sheets.empty())
        contents.cells = contents.sheets.front().cells;
    return contents;
}

const WorkbookCell* cellAt(const WorkbookSheet& sheet, const std::string& ref) {
    for (const WorkbookCell& cell : sheet.cells)
        if (cell.ref == ref)
            return &cell;
    return nullptr;
}

std::vector<PackagePart> readPackageParts(const std::string& path) {
    ChildResult result = runReader({path, "--parts"});
    std::vector<PackagePart> parts;
    if (result.exitCode != 0)
        return parts;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f = fields(line);
        if (f.size() == 3 && f[0] == "part")
            parts.push_back({unhex(f[1]), unhex(f[2])});
    }
    return parts;
}

std::string partBytes(const std::vector<PackagePart>& parts, const std::string& name) {
    for (const PackagePart& part : parts)
        if (part.name == name)
            return part.bytes;
    return {};
}

} // namespace skinledger

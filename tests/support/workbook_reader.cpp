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
    return cell;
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
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f = fields(line);
        if (f.size() >= 2 && f[0] == "sheet")
            contents.sheetNames.push_back(unhex(f[1]));
        else if (f.size() >= 5 && f[0] == "cell")
            contents.cells.push_back(cellFrom(f));
    }
    return contents;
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

// scripts/demo as a user runs it: twice in a row, from a directory of its own, each run leaving the
// sample workbook in a fresh folder that it names, and nothing behind in the caller's directory;
// and its workbook as LibreOffice prints it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "support/child_process.hpp"
#include "support/workbook_reader.hpp"
#include "support/workbook_texts.hpp"

namespace skinledger {

namespace {

struct DemoRun {
    ChildResult child;
    std::string folder;
    std::string workbook;
};

// What follows the label on its own line of the output.
std::string valueAfter(const std::string& out, const std::string& label) {
    const std::size_t at = out.find("\n" + label);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + 1 + label.size();
    return out.substr(start, out.find('\n', start) - start);
}

// The test entry point is already built: the demo builds nothing and runs that one.
DemoRun runDemo(const TempDir& caller, const TempDir& temporary) {
    ChildOptions options;
    options.workingDirectory = caller.path;
    options.env = {{"SKINLEDGER_DEMO_PROGRAM", SKINLEDGER_TESTABLE_EXE},
                   {"TMPDIR", temporary.path}};
    DemoRun run;
    run.child = runChild(SKINLEDGER_TESTS_DIR "/../scripts/demo", options);
    run.folder = valueAfter(run.child.out, "demo folder: ");
    run.workbook = valueAfter(run.child.out, "workbook:    ");
    return run;
}

std::vector<std::vector<std::string>> rowsOf(const WorkbookContents& book) {
    std::vector<std::vector<std::string>> rows;
    for (const WorkbookCell& cell : book.cells) {
        if (static_cast<std::size_t>(cell.row) > rows.size())
            rows.resize(cell.row);
        rows[cell.row - 1].push_back(cell.text);
    }
    return rows;
}

TEST(Demo, TwiceInARowFromAnotherDirectoryLeavesTheSampleWorkbook) {
    // The link column holds the fake's port, so it is checked apart, as "/goods/<id>".
    const std::vector<std::vector<std::string>> expected = {
        workbookHeaderRow,
        {"AK-47 | 红线 (久经沙场)", "AK-47 | Redline (Field-Tested)", "16.04", "5.9", "94.64",
         "118.5", "19.75", "20.87", "2024-03-28 21:14:05", "/goods/33960", ""},
        {"AWP | 二西莫夫 (久经沙场)", "AWP | Asiimov (Field-Tested)", "68.54", "5.9", "404.39",
         "395", "-23.11", "-5.72", "2024-03-20 14:02:33", "/goods/33975", ""},
        {"印花 | Vitality | 2023年巴黎锦标赛", "", "0", "5.9", "0", "9.9", "0", "0",
         "2024-03-15 10:48:19", "/goods/781502", unlinkedSaleRemark},
        {"USP 消音版 | 脑洞大开 (久经沙场)", "USP-S | Cortex (Field-Tested)", "5.52", "5.9",
         "32.57", "36", "2.18", "6.7", "2024-03-09 08:30:00", "/goods/36007", ""},
        {"格洛克 18 型 | 水灵 (略有磨损)", "Glock-18 | Water Elemental (Minimal Wear)", "3.79",
         "5.9", "22.36", "27.5", "4.18", "18.71", "2024-03-05 18:40:00", "/goods/38190", ""},
        {"M4A4 | 龙王 (久经沙场)", "M4A4 | 龍王 (Dragon King) (Field-Tested)", "0", "5.9", "0",
         "165", "0", "0", "2024-03-02 12:00:00", "/goods/35340", unlinkedSaleRemark},
    };
    const std::regex link(R"(http://buff\.fake163\.localhost:\d+(/goods/\d+))");
    TempDir caller;
    TempDir temporary;
    std::set<std::string> folders;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const DemoRun demo = runDemo(caller, temporary);
        ASSERT_EQ(demo.child.exitCode, 0) << demo.child.out << demo.child.err;
        EXPECT_NE(demo.child.out.find("buff指定时间内历史总记录数是6条"), std::string::npos)
            << demo.child.out;
        EXPECT_EQ(std::filesystem::path(demo.folder).parent_path(), temporary.path);
        EXPECT_TRUE(folders.insert(demo.folder).second) << "a fresh folder each time";
        ASSERT_TRUE(std::filesystem::is_regular_file(demo.folder + "/" + demo.workbook))
            << demo.child.out;

        const WorkbookContents book = readWorkbook(demo.folder + "/" + demo.workbook);
        ASSERT_EQ(book.error, "");
        std::vector<std::vector<std::string>> rows = rowsOf(book);
        for (std::size_t row = 1; row < rows.size(); ++row) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(rows[row].at(9), match, link)) << rows[row].at(9);
            rows[row][9] = match[1];
        }
        EXPECT_EQ(rows, expected);
    }
    EXPECT_TRUE(std::filesystem::is_empty(caller.path));
    // The fake's own state is gone with it: only the two demo folders remain.
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path))
        left.insert(entry.path().string());
    EXPECT_EQ(left, folders);
    std::filesystem::remove(std::filesystem::path(SKINLEDGER_TESTABLE_EXE).parent_path() /
                            "skinledger_testable.log");
}

// The demo's workbook printed to PDF by LibreOffice, a spreadsheet program of its own, and the
// PDF's text: the summary's totals as their formats show them, and the chart's title. About two
// seconds; LibreOffice gets a home and profile of its own, so that runs side by side never share
// one.
TEST(Demo, LibreOfficePrintsTheSummaryWithItsChart) {
    TempDir caller;
    TempDir temporary;
    const DemoRun demo = runDemo(caller, temporary);
    ASSERT_EQ(demo.child.exitCode, 0) << demo.child.out << demo.child.err;
    TempDir office;
    ChildOptions convert;
    convert.args = {"-env:UserInstallation=file://" + office.path + "/profile",
                    "--headless",
                    "--convert-to",
                    "pdf",
                    "--outdir",
                    office.path,
                    demo.folder + "/" + demo.workbook};
    convert.env = {{"HOME", office.path}};
    const ChildResult converted = runChild("/usr/bin/soffice", convert);
    ASSERT_EQ(converted.exitCode, 0) << converted.out << converted.err;
    const std::string pdf = office.file(demo.workbook.substr(0, demo.workbook.size() - 5) + ".pdf");
    ChildOptions text;
    text.args = {"-layout", pdf, "-"};
    const ChildResult read = runChild("/usr/bin/pdftotext", text);
    ASSERT_EQ(read.exitCode, 0) << read.err;
    // Six sales, four linked; the four linked rows' cost and profit added up, and their rate.
    for (const char* shown : {"每月纯利润", "全部销售", "751.90", "553.96", "3.00", "0.54%",
                              "2024-03", "其中未匹配(成本未知)", "174.90", "利润最高的10笔",
                              "AK-47 | 红线 (久经沙场)", "亏损最多的10笔", "-23.11"})
        EXPECT_NE(read.out.find(shown), std::string::npos) << shown << "\n" << read.out;
    std::filesystem::remove(std::filesystem::path(SKINLEDGER_TESTABLE_EXE).parent_path() /
                            "skinledger_testable.log");
}

} // namespace

} // namespace skinledger

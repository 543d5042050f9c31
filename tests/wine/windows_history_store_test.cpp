// The Windows test executable under Wine with the history store, in a working folder with a
// Chinese name: a second run a month later asks for fewer pages and writes the workbook of a run
// without the store, and the store is the SQLite file the Linux program keeps.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/platform.hpp"
#include "support/history_site.hpp"
#include "wine/wine.hpp"

namespace skinledger {

namespace {

constexpr std::int64_t day = 86400;

TEST(WindowsHistoryStore, ASecondRunReadsFewerPagesAndWritesTheSameWorkbook) {
    const std::int64_t now = platform::now().seconds;
    HistoryShape shape{.seed = 5,
                       .newest = now - 30 * day,
                       .spanDays = 300,
                       .sales = 150,
                       .trades = 200,
                       .events = 300};
    HistorySite site(shape);
    const TempDir dir, programDir;
    const std::string working = dir.path + "/交易 记录";
    std::filesystem::create_directory(working);
    const std::string exe = copyInto(windowsTestable(), programDir.path, "skinledger_testable.exe");
    const auto underWine = [&](const ChildOptions& options) { return runUnderWine(exe, options); };

    const HistoryRun first = site.runWith(underWine, working, now - 30 * day);
    EXPECT_EQ(first.child.exitCode, 0) << first.child.out;
    EXPECT_TRUE(std::filesystem::exists(working + "/skinledger-history.sqlite"));
    shape.later = {{.days = 30, .sales = 20, .trades = 30, .events = 40}};
    site.serve(shape);
    const HistoryRun second = site.runWith(underWine, working, now);
    const HistoryRun reference = site.fullRead(now);
    EXPECT_EQ(second.child.exitCode, 0) << second.child.out;
    EXPECT_LT(second.requests, first.requests);
    ASSERT_FALSE(reference.sheet.empty());
    EXPECT_TRUE(second.sheet == reference.sheet) << second.child.out;
    EXPECT_TRUE(second.strings == reference.strings);
    EXPECT_NE(second.child.out.find("本地历史记录省去了"), std::string::npos) << second.child.out;
}

} // namespace

} // namespace skinledger

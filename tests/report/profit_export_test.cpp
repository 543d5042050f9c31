// The profit workbook: rounding, the fee arithmetic, linking, file names and the saved rows.
#include "report/profit_export.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <regex>

#include "common/event_log.hpp"
#include "support/captured_stdout.hpp"
#include "support/child_process.hpp"
#include "support/workbook_reader.hpp"

namespace skinledger {

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Round2, RoundsTheShortestNumeralHalfAwayFromZero) {
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {2.675, 2.68},
        {1.005, 1.01},
        {-2.675, -2.68},
        {0.30000000000000004, 0.3},
        {0.125, 0.13},
        {16.315000000000012, 16.32},
        {-3.164999999999999, -3.16},
        {0.994, 0.99},
        {9.995, 10},
        {-99.995, -100},
        {0.004999, 0},
        {100, 100},
        {12.3, 12.3},
        {1e20, 1e20},
        {1.291304347826087e21, 1.291304347826087e21},
        {-1e300, -1e300},
        {1e-7, 0},
        {1234567890123456.7, 1234567890123456.8},
        {123456789012.345, 123456789012.35},
    };
    for (const Case& c : cases)
        EXPECT_EQ(round2(c.value), c.rounded) << c.value;
}

TEST(Round2, NeverGivesNegativeZero) {
    for (double value : {-0.004, -0.0, 0.0, -0.001})
        EXPECT_FALSE(std::signbit(round2(value))) << value;
}

// A sale that the tables link: asset B was traded from A, which was bought for `price`.
Tables linkedTables(double price) {
    Tables tables;
    tables.tradedAssets["B"] = "A";
    tables.assetClasses["B"] = "1:2";
    tables.assetClasses["A"] = "1:2";
    tables.classNames["1:2"] = "AK-47 | Redline (Field-Tested)";
    tables.purchasePrices["A"] = price;
    return tables;
}

TEST(LinkSale, WorkedExamples) {
    struct Case {
        double buffPrice, exchangeRate, purchasePrice;
        double costYuan, profit, profitRate;
    };
    const Case cases[] = {
        {100, 6.5, 12.34, 80.21, 16.32, 20.34},
        {20, 7, 3.21, 22.47, -3.16, -14.09},
        {0, 7, 3.21, 22.47, -22.47, -100}, // sold for nothing: everything paid is lost
    };
    for (const Case& c : cases) {
        const Tables tables = linkedTables(c.purchasePrice);
        const ProfitRow row = linkSale({"B", c.buffPrice}, tables, c.exchangeRate);
        EXPECT_TRUE(row.linked);
        EXPECT_EQ(row.secondAssetID, "A");
        EXPECT_EQ(row.englishName, "AK-47 | Redline (Field-Tested)");
        EXPECT_EQ(row.purchasePrice, c.purchasePrice);
        EXPECT_EQ(row.costYuan, c.costYuan) << c.buffPrice;
        EXPECT_EQ(row.profit, c.profit) << c.buffPrice;
        EXPECT_EQ(row.profitRate, c.profitRate) << c.buffPrice;
    }
}

TEST(LinkSale, SalesThatCannotBeLinked) {
    struct Case {
        const char* what;
        Tables tables;
        BuffItem sale;
        double exchangeRate;
        const char* secondAssetID;
        const char* englishName;
        double purchasePrice;
    };
    Tables nameWithoutPrice = linkedTables(12.34);
    nameWithoutPrice.purchasePrices.clear();
    Tables priceWithoutName = linkedTables(12.34);
    priceWithoutName.classNames.clear();
    const Case cases[] = {
        {"empty tables", Tables{}, {"B", 100}, 6.5, "", "", 0},
        {"a name but price 0",
         nameWithoutPrice,
         {"B", 100},
         6.5,
         "A",
         "AK-47 | Redline (Field-Tested)",
         0},
        {"a price but no name", priceWithoutName, {"B", 100}, 6.5, "A", "", 12.34},
        {"an unknown asset", linkedTables(12.34), {"C", 100}, 6.5, "", "", 0},
        {"infinite rate",
         linkedTables(12.34),
         {"B", 100},
         inf,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
        {"cost overflows",
         linkedTables(12.34),
         {"B", 100},
         1e308,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
        {"cost becomes 0",
         linkedTables(0.01),
         {"B", 100},
         1e-320,
         "A",
         "AK-47 | Redline (Field-Tested)",
         0.01},
        {"rate overflows",
         linkedTables(0.01),
         {"B", 1e300},
         1e-300,
         "A",
         "AK-47 | Redline (Field-Tested)",
         0.01},
        {"infinite price",
         linkedTables(12.34),
         {"B", inf},
         6.5,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
        {"price not a number",
         linkedTables(12.34),
         {"B", nan},
         6.5,
         "A",
         "AK-47 | Redline (Field-Tested)",
         12.34},
    };
    for (const Case& c : cases) {
        ProfitRow row = linkSale(c.sale, c.tables, c.exchangeRate);
        EXPECT_FALSE(row.linked) << c.what;
        EXPECT_EQ(row.secondAssetID, c.secondAssetID) << c.what;
        EXPECT_EQ(row.englishName, c.englishName) << c.what;
        EXPECT_EQ(row.purchasePrice, c.purchasePrice) << c.what;
        EXPECT_EQ(row.costYuan, 0) << c.what;
        EXPECT_EQ(row.profit, 0) << c.what;
        EXPECT_EQ(row.profitRate, 0) << c.what;
    }
}

TEST(LinkSale, AnEmptyIdLinksNothing) {
    // Tables as they were once filled: entries under the empty id, from a trade asset without a
    // new id (rolled back), a purchase without an asset id, a given asset without an earlier id.
    Tables tables = linkedTables(80.21 / 6.5);
    tables.tradedAssets[""] = "A";
    tables.assetClasses[""] = "1:2";
    tables.purchasePrices[""] = 5;
    tables.tradedAssets["D"] = "";
    tables.assetClasses["D"] = "1:2";
    struct Case {
        const char* assetID;
        const char* englishName; // as looked up
        double purchasePrice;
    };
    const Case cases[] = {
        {"", "", 0},
        {"D", "AK-47 | Redline (Field-Tested)", 0},
    };
    for (const Case& c : cases) {
        ProfitRow row = linkSale({c.assetID, 12.5}, tables, 6.5);
        EXPECT_FALSE(row.linked) << c.assetID;
        EXPECT_EQ(row.secondAssetID, "") << c.assetID;
        EXPECT_EQ(row.englishName, c.englishName) << c.assetID;
        EXPECT_EQ(row.purchasePrice, c.purchasePrice) << c.assetID;
        EXPECT_EQ(row.costYuan, 0) << c.assetID;
        EXPECT_EQ(row.profit, 0) << c.assetID;
    }
}

TEST(WorkbookFileName, ReplacesWhatWindowsForbidsAndAppendsTheLocalTime) {
    struct Case {
        std::string nickname;
        std::string fileName;
    };
    const Case cases[] = {
        {"买家", "买家 2023-02-02 03-04-05.xlsx"},
        {"", " 2023-02-02 03-04-05.xlsx"},
        {"a<b>c:d\"e/f\\g|h?i*j", "a_b_c_d_e_f_g_h_i_j 2023-02-02 03-04-05.xlsx"},
        {std::string("\0nul\x01\ttab\n\x1f.\x7f", 13), "_nul__tab__.\x7f 2023-02-02 03-04-05.xlsx"},
        {"..", ".. 2023-02-02 03-04-05.xlsx"},
    };
    // 2023-02-02 03:04:05 at eight hours east of UTC.
    const PointInTime localTime{1675278245, 0, 8 * 3600};
    for (const Case& c : cases)
        EXPECT_EQ(workbookFileName(c.nickname, localTime), c.fileName) << c.nickname;
}

struct ExportOutcome {
    std::string printed;
    std::vector<std::string> events;
    std::vector<std::string> files; // what the working directory holds afterwards
};

ExportOutcome runExport(const Tables& tables, double exchangeRate, const std::string& directory,
                        const std::string& nickname = "") {
    ExportOutcome outcome;
    setEventSink([&](std::string_view line) { outcome.events.emplace_back(line); });
    Settings settings;
    settings.exchangeRate = exchangeRate;
    CapturedStdout captured;
    const MaybeStop stop = exportReport(tables, nickname, settings, directory);
    outcome.printed = captured.take();
    // The run sequence prints the stop's message last.
    if (stop)
        outcome.printed += stop->message + "\n";
    setEventSink(nullptr);
    if (std::filesystem::is_directory(directory))
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            outcome.files.push_back(entry.path().filename().string());
    std::sort(outcome.files.begin(), outcome.files.end());
    return outcome;
}

// True when `name` is the nickname, a blank, a local time text and ".xlsx".
bool isWorkbookNameFor(const std::string& name, const std::string& nickname) {
    static const std::regex timeText(
        " [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}-[0-9]{2}-[0-9]{2}\\.xlsx");
    return name.starts_with(nickname) && std::regex_match(name.substr(nickname.size()), timeText);
}

std::string countLine(std::size_t sales) {
    return "buff指定时间内历史总记录数是" + std::to_string(sales) + "条,无法匹配上的会自动跳过\n";
}

TEST(ExportReport, OneRowPerSaleLinkedOrNot) {
    Tables tables = linkedTables(12.34);
    const std::string nickname = "卖家/a\\b:c";
    tables.buffItems.push_back(
        {"B", 100, "AK-47 | 红线", "2023-02-22 12:34:56", "https://buff.example/goods/1"});
    tables.buffItems.push_back(
        {"C", 20, "贴纸", "2023-02-21 01:02:03", "https://buff.example/goods/2"});
    TempDir dir;
    ExportOutcome outcome = runExport(tables, 6.5, dir.path, nickname);

    ASSERT_EQ(outcome.files.size(), 1u);
    const std::string& name = outcome.files[0];
    EXPECT_TRUE(isWorkbookNameFor(name, "卖家_a_b_c")) << name;
    EXPECT_EQ(outcome.printed, "开始导出利润报表，文件名为" + name + "\n" + countLine(2));
    ASSERT_EQ(outcome.events.size(), 1u);
    EXPECT_NE(outcome.events[0].find("\"level\":\"error\",\"assetID\":\"C\",\"secondAssetID\":\"\","
                                     "\"buffPrice\":20,"),
              std::string::npos)
        << outcome.events[0];
    EXPECT_NE(outcome.events[0].find("\"message\":\"empty buff item\""), std::string::npos);

    WorkbookContents contents = readWorkbook(dir.file(name));
    ASSERT_EQ(contents.error, "");
    EXPECT_EQ(contents.sheetNames, std::vector<std::string>{"Sheet1"});
    // Every cell of A to K, texts as "s:..." and numbers as the reader's numeral.
    const std::vector<std::string> expected = {
        "s:名称", "s:英文名", "s:steam购入价格(美元)", "s:卡价", "s:steam购入价格(人民币)",
        "s:buff销售价格(人民币)", "s:纯利润(已扣除手续费)", "s:纯利润率(已扣除手续费)",
        "s:成交时间", "s:buff链接", "s:备注",
        // linked
        "s:AK-47 | 红线", "s:AK-47 | Redline (Field-Tested)", "n:12.34", "n:6.5", "n:80.21",
        "n:100", "n:16.32", "n:20.34", "s:2023-02-22 12:34:56", "s:https://buff.example/goods/1",
        "s:",
        // not linked
        "s:贴纸", "s:", "n:0", "n:6.5", "n:0", "n:20", "n:0", "n:0", "s:2023-02-21 01:02:03",
        "s:https://buff.example/goods/2",
        "s:获取不到交易记录，饰品购买渠道不是来自于steam市场，请自行处理"};
    std::vector<std::string> read;
    for (const WorkbookCell& cell : contents.cells)
        read.push_back((cell.kind == WorkbookCell::Kind::text     ? "s:"
                        : cell.kind == WorkbookCell::Kind::number ? "n:"
                                                                  : "?:") +
                       cell.text);
    EXPECT_EQ(read, expected);
}

TEST(ExportReport, SalesPastTheSheetsLastRowAreSaid) {
    // The sheet holds 1,048,575 sales below its header; one more does not fit.
    Tables tables = linkedTables(12.34);
    for (std::size_t n = 0; n < 1048576; ++n)
        tables.buffItems.push_back({"B", 100, "AK-47 | 红线", "2023-02-22 12:34:56", ""});
    TempDir dir;
    ExportOutcome outcome = runExport(tables, 6.5, dir.path);
    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_EQ(outcome.printed, "开始导出利润报表，文件名为" + outcome.files[0] + "\n" +
                                   countLine(1048576) +
                                   "有1条记录超出了表格的最大行数(1048575条)，没有写入表格，"
                                   "请缩小buffStart和buffEnd的时间范围，分几次运行\n");
    ASSERT_EQ(outcome.events.size(), 1u);
    EXPECT_TRUE(outcome.events[0].starts_with(
        R"({"level":"error","sales":1048576,"notWritten":1,"time":")"))
        << outcome.events[0];
    EXPECT_TRUE(outcome.events[0].ends_with(R"("message":"sales beyond the sheet"})"
                                            "\n"))
        << outcome.events[0];
}

TEST(ExportReport, NoSalesGiveTheHeaderRowOnly) {
    Tables tables;
    TempDir dir;
    ExportOutcome outcome = runExport(tables, 7, dir.path);
    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_TRUE(isWorkbookNameFor(outcome.files[0], "")) << outcome.files[0];
    EXPECT_EQ(outcome.printed,
              "开始导出利润报表，文件名为" + outcome.files[0] + "\n" + countLine(0));
    WorkbookContents contents = readWorkbook(dir.file(outcome.files[0]));
    ASSERT_EQ(contents.error, "");
    ASSERT_EQ(contents.cells.size(), 11u);
    EXPECT_EQ(contents.cells.back().ref, "K1");
}

TEST(ExportReport, NamesLongerThan207BytesAreRefusedBeforeAnythingIsWritten) {
    // 60 characters of three bytes each: 180 bytes, then the rest in single bytes.
    std::string wide;
    for (int i = 0; i < 60; ++i)
        wide += "名";
    struct Case {
        std::string nickname;
        bool written;
    };
    const Case cases[] = {{wide + "ab", true}, {wide + "abc", false}};
    for (const Case& c : cases) {
        Tables tables;
        TempDir dir;
        ExportOutcome outcome = runExport(tables, 7, dir.path, c.nickname);
        EXPECT_EQ(outcome.files.size(), c.written ? 1u : 0u) << c.nickname.size();
        const std::string refusal = "file path length exceeds maximum limit\n";
        EXPECT_EQ(outcome.printed.ends_with(countLine(0) + refusal), !c.written) << outcome.printed;
    }
}

TEST(ExportReport, ASaveThatCannotOpenItsFileSaysSo) {
    Tables tables;
    TempDir dir;
    const std::string missing = dir.file("missing");
    ExportOutcome outcome = runExport(tables, 7, missing, "nick");
    std::smatch name;
    ASSERT_TRUE(std::regex_search(outcome.printed, name, std::regex("文件名为(nick [^\n]*)\n")))
        << outcome.printed;
    EXPECT_TRUE(outcome.printed.ends_with(countLine(0) + "open " + name[1].str() +
                                          ": No such file or directory\n"))
        << outcome.printed;
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(ExportReport, AFileThatCannotBeReplacedIsReportedAsNotOpened) {
    // A directory standing where the workbook goes cannot be replaced by it; one for this second
    // and the next two, whichever the stage's clock reads.
    Tables tables;
    TempDir dir;
    PointInTime time = localNow();
    for (int later = 0; later < 3; ++later, ++time.seconds)
        std::filesystem::create_directories(dir.file(workbookFileName("nick", time)) + "/inside");
    ExportOutcome outcome = runExport(tables, 7, dir.path, "nick");
    std::smatch name;
    ASSERT_TRUE(std::regex_search(outcome.printed, name, std::regex("文件名为(nick [^\n]*)\n")))
        << outcome.printed;
    EXPECT_TRUE(outcome.printed.ends_with("open " + name[1].str() + ": Is a directory\n"))
        << outcome.printed;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(name[1].str()) + "/inside"));
    EXPECT_EQ(outcome.files.size(), 3u);
}

// A run killed while it saved left its temporary file: the next export removes it, and only that.
TEST(ExportReport, RemovesWhatARunKilledWhileSavingLeft) {
    struct Case {
        const char* name;
        std::chrono::minutes age;
        bool removed;
    };
    const Case cases[] = {
        {"nick 2023-01-01 10-00-00.xlsx.tmp", std::chrono::minutes(120), true},
        {"别的账号 2023-01-02 10-00-00.xlsx.1.tmp", std::chrono::minutes(120), true},
        {" 2023-01-03 10-00-00.xlsx.tmp", std::chrono::minutes(120), true},
        // A copy of the program saving right now.
        {"nick 2023-01-04 10-00-00.xlsx.tmp", std::chrono::minutes(1), false},
        // Not of the workbook's naming: another program's.
        {"nick 2023-01-05 10-00.xlsx.tmp", std::chrono::minutes(120), false},
        {"report.xlsx.tmp", std::chrono::minutes(120), false},
        {"nick 2023-01-06 10-00-00.xlsx", std::chrono::minutes(120), false},
    };
    Tables tables;
    TempDir dir;
    for (const Case& c : cases) {
        writeTextFile(dir.file(c.name), "left");
        std::filesystem::last_write_time(dir.file(c.name),
                                         std::filesystem::file_time_type::clock::now() - c.age);
    }
    const ExportOutcome outcome = runExport(tables, 7, dir.path, "nick");
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    // The run's own workbook beside what stays.
    EXPECT_EQ(outcome.files.size(), 5u) << outcome.printed;
}

} // namespace

} // namespace skinledger

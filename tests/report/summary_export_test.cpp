// The workbook with its summary sheet, read back: the sales sheet's cells as without it, the
// summary's totals and months worked out here from the sales, its formats, and the chart.
#include <filesystem>
#include <gtest/gtest.h>

#include "report/profit_export.hpp"
#include "support/captured_stdout.hpp"
#include "support/child_process.hpp"
#include "support/scoped_time_zone.hpp"
#include "support/workbook_reader.hpp"

namespace skinledger {

namespace {

// A sale of the fixture: what BUFF showed, what it was bought for (0: not linked), and the local
// month it belongs to, as a person in New York reads its time.
struct Sale {
    std::string assetID;
    double buffPrice;
    std::string tradeTime;
    double purchasePrice;
    std::string month;
};

constexpr double exchangeRate = 7.1;

// Newest first, as BUFF lists them. March ends at local midnight, four hours after UTC's; January
// has no sale.
const Sale sales[] = {
    {"a1", 135.5, "2024-04-01T03:30:00Z", 12.34, "2024-03"}, // 23:30 on 31 March here
    {"a2", 88, "2024-03-01 00:00:00", 16.04, "2024-03"},     // sold at a loss
    {"a3", 9.9, "2024-02-29 23:59:59", 0, "2024-02"},        // not linked
    {"a4", 27.5, "2024-02-03 08:00:00", 3.79, "2024-02"},
    {"a5", 1250, "2023-12-15 10:00:00", 140.1, "2023-12"},
};
const std::string months[] = {"2023-12", "2024-01", "2024-02", "2024-03"};

Tables fixtureTables() {
    Tables tables;
    for (const Sale& sale : sales) {
        tables.buffItems.push_back({sale.assetID, sale.buffPrice, "饰品 " + sale.assetID,
                                    sale.tradeTime, "https://buff.example/" + sale.assetID});
        if (sale.purchasePrice == 0)
            continue;
        tables.tradedAssets[sale.assetID] = "p" + sale.assetID;
        tables.assetClasses[sale.assetID] = "class:" + sale.assetID;
        tables.classNames["class:" + sale.assetID] = "Item " + sale.assetID;
        tables.purchasePrices["p" + sale.assetID] = sale.purchasePrice;
    }
    return tables;
}

// The figures of a group of sales, worked out the way a user adds up the rows.
struct Expected {
    double sales = 0, linked = 0, revenue = 0, net = 0, cost = 0, profit = 0, rate = 0;
    double unlinkedRevenue = 0;
};

Expected expectedFor(const std::string& month) {
    Expected e;
    for (const Sale& sale : sales) {
        if (!month.empty() && sale.month != month)
            continue;
        ++e.sales;
        e.revenue += sale.buffPrice;
        if (sale.purchasePrice == 0) {
            e.unlinkedRevenue += sale.buffPrice;
            continue;
        }
        ++e.linked;
        const double net = (0.975 * sale.buffPrice) * 0.99;
        const double cost = exchangeRate * sale.purchasePrice;
        e.net += round2(net);
        e.cost += round2(cost);
        e.profit += round2(net - cost);
    }
    e.revenue = round2(e.revenue);
    e.net = round2(e.net);
    e.cost = round2(e.cost);
    e.profit = round2(e.profit);
    e.unlinkedRevenue = round2(e.unlinkedRevenue);
    e.rate = e.cost == 0 ? 0 : round2((e.profit * 100) / e.cost);
    return e;
}

// The workbook of the fixture, with the summary or without.
std::string exportFixture(const TempDir& dir, bool summarySheet) {
    Settings settings;
    settings.exchangeRate = exchangeRate;
    settings.summarySheet = summarySheet;
    const std::string folder = dir.file(summarySheet ? "on" : "off");
    std::filesystem::create_directories(folder);
    CapturedStdout quiet;
    EXPECT_FALSE(exportReport(fixtureTables(), "nick", settings, folder).has_value());
    return std::filesystem::directory_iterator(folder)->path().string();
}

// The row whose column A holds the label.
int rowLabelled(const WorkbookSheet& sheet, const std::string& label) {
    for (const WorkbookCell& cell : sheet.cells)
        if (cell.column == 1 && cell.text == label)
            return cell.row;
    return 0;
}

void expectFigures(const WorkbookSheet& sheet, int row, const Expected& e) {
    SCOPED_TRACE("row " + std::to_string(row));
    const double figures[] = {e.sales, e.linked, e.revenue, e.net, e.cost, e.profit, e.rate};
    const std::string formats[] = {"#,##0",    "#,##0",    "#,##0.00", "#,##0.00",
                                   "#,##0.00", "#,##0.00", "0.00\"%\""};
    for (int column = 0; column < 7; ++column) {
        const std::string ref =
            std::string(1, static_cast<char>('B' + column)) + std::to_string(row);
        const WorkbookCell* cell = cellAt(sheet, ref);
        ASSERT_NE(cell, nullptr) << ref;
        EXPECT_EQ(cell->kind, WorkbookCell::Kind::number) << ref;
        EXPECT_EQ(cell->number, figures[column]) << ref;
        EXPECT_EQ(cell->numberFormat, formats[column]) << ref;
    }
}

// The part's text between the two markers, both included.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    const std::size_t end = text.find(to, start);
    return start == std::string::npos || end == std::string::npos
               ? std::string()
               : text.substr(start, end + to.size() - start);
}

TEST(SummaryExport, TheSalesSheetKeepsItsCellsAndGainsOnlyWidthsAndAFrozenHeader) {
    TempDir dir;
    const std::vector<PackagePart> off = readPackageParts(exportFixture(dir, false));
    const std::string on = exportFixture(dir, true);
    const std::vector<PackagePart> parts = readPackageParts(on);
    const std::string sheetOff = partBytes(off, "xl/worksheets/sheet1.xml");
    const std::string sheetOn = partBytes(parts, "xl/worksheets/sheet1.xml");
    ASSERT_NE(between(sheetOff, "<sheetData>", "</sheetData>"), "");
    EXPECT_EQ(between(sheetOn, "<sheetData>", "</sheetData>"),
              between(sheetOff, "<sheetData>", "</sheetData>"));
    // The summary's texts come after the sales sheet's, whose indices stay.
    const std::string itemsOff = between(partBytes(off, "xl/sharedStrings.xml"), "<si>", "</si>");
    const std::string stringsOn = partBytes(parts, "xl/sharedStrings.xml");
    const std::string firstItemsOn = stringsOn.substr(stringsOn.find("<si>"), itemsOff.size());
    EXPECT_EQ(firstItemsOn, itemsOff);

    const WorkbookContents book = readWorkbook(on);
    ASSERT_EQ(book.error, "");
    EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"Sheet1", "汇总"}));
    const WorkbookSheet& sales = book.sheets[0];
    EXPECT_EQ(sales.frozenAt, "A2");
    // Fitted to "https://buff.example/a1" and to the remark, two columns for each Chinese
    // character.
    EXPECT_EQ(sales.columnWidths.at("J"), 25);
    EXPECT_EQ(sales.columnWidths.at("K"), 63);
    EXPECT_EQ(sales.columnWidths.at("I"), 22); // "2024-04-01T03:30:00Z" and room
    for (const WorkbookCell& cell : sales.cells)
        EXPECT_EQ(cell.numberFormat, "General") << cell.ref;
}

TEST(SummaryExport, TotalsAndMonthsAreTheSumsOfTheRows) {
    ScopedTimeZone zone(zoneNewYork);
    TempDir dir;
    const WorkbookContents book = readWorkbook(exportFixture(dir, true));
    ASSERT_EQ(book.error, "");
    ASSERT_EQ(book.sheets.size(), 2u);
    const WorkbookSheet& summary = book.sheets[1];
    EXPECT_EQ(summary.frozenAt, "A5");

    const int total = rowLabelled(summary, "全部销售");
    ASSERT_NE(total, 0);
    const Expected all = expectedFor("");
    expectFigures(summary, total, all);
    EXPECT_TRUE(cellAt(summary, "B" + std::to_string(total))->bold);
    const int unlinked = rowLabelled(summary, "其中未匹配(成本未知)");
    ASSERT_NE(unlinked, 0);
    EXPECT_EQ(cellAt(summary, "B" + std::to_string(unlinked))->number, 1);
    EXPECT_EQ(cellAt(summary, "D" + std::to_string(unlinked))->number, all.unlinkedRevenue);

    int previous = 0;
    for (const std::string& month : months) {
        const int row = rowLabelled(summary, month);
        ASSERT_NE(row, 0) << month;
        EXPECT_EQ(row, previous == 0 ? row : previous + 1) << "months follow one another";
        expectFigures(summary, row, expectedFor(month));
        previous = row;
    }
    EXPECT_EQ(rowLabelled(summary, "2023-11"), 0);
    EXPECT_EQ(rowLabelled(summary, "2024-04"), 0);
}

TEST(SummaryExport, TheChartDrawsTheMonthsProfitFromTheirCells) {
    ScopedTimeZone zone(zoneNewYork);
    TempDir dir;
    const WorkbookContents book = readWorkbook(exportFixture(dir, true));
    ASSERT_EQ(book.error, "");
    const WorkbookSheet& summary = book.sheets.at(1);
    ASSERT_EQ(summary.charts.size(), 1u);
    const WorkbookChart& chart = summary.charts[0];
    const std::string first = std::to_string(rowLabelled(summary, months[0]));
    const std::string last = std::to_string(rowLabelled(summary, months[3]));
    EXPECT_EQ(chart.title, "每月纯利润");
    EXPECT_EQ(chart.categories, "'汇总'!$A$" + first + ":$A$" + last);
    EXPECT_EQ(chart.values, "'汇总'!$G$" + first + ":$G$" + last);
    // Its own fill, and the other fill for each month at a loss.
    ASSERT_FALSE(chart.fills.empty());
    EXPECT_EQ(chart.fills[0], "4472C4");
    std::vector<int> losses;
    for (int at = 0; at < 4; ++at)
        if (expectedFor(months[at]).profit < 0)
            losses.push_back(at);
    EXPECT_EQ(chart.ownFillPoints, losses);
    ASSERT_FALSE(losses.empty()) << "the fixture has a month at a loss";
    EXPECT_EQ(chart.pointFills, std::vector<std::string>(losses.size(), "ED7D31"));
    EXPECT_TRUE(book.sheets[0].charts.empty());
}

} // namespace

} // namespace skinledger

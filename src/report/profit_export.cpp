// The workbook stage: links each sale to its purchase, works out the profit and saves the rows.
#include "report/profit_export.hpp"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/numbers/number_format.hpp"
#include "common/out_of_memory.hpp"
#include "common/text/ascii.hpp"
#include "platform/platform.hpp"
#include "report/profit_summary.hpp"
#include "report/safe_save.hpp"
#include "report/summary_sheet.hpp"
#include "report/xlsx/column_widths.hpp"
#include "report/xlsx/xlsx_writer.hpp"

namespace skinledger {

namespace {

bool forbiddenInFileName(char c) {
    return static_cast<unsigned char>(c) < 32 ||
           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

// A number cell cannot hold infinity or NaN.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

void writeSaleRow(Workbook& book, std::uint32_t row, const BuffItemView& sale,
                  const ProfitRow& profit, double exchangeRate) {
    writeText(book, {row, 0}, sale.marketName);
    writeText(book, {row, 1}, profit.englishName);
    writeNumber(book, {row, 2}, profit.purchasePrice);
    writeNumber(book, {row, 3}, finiteOrZero(exchangeRate));
    writeNumber(book, {row, 4}, profit.costYuan);
    writeNumber(book, {row, 5}, finiteOrZero(sale.buffPrice));
    writeNumber(book, {row, 6}, profit.profit);
    writeNumber(book, {row, 7}, profit.profitRate);
    writeText(book, {row, 8}, sale.tradeTime);
    writeText(book, {row, 9}, sale.buffLink);
    writeText(book, {row, 10}, profit.linked ? std::string_view() : unlinkedRemark);
}

// The sheet ends at its last row; the sales past it are said, not dropped in silence.
void reportSalesBeyondSheet(std::size_t sales, std::size_t beyond) {
    printLine("有" + std::to_string(beyond) + "条记录超出了表格的最大行数(" +
              std::to_string(maxSheetRows - 1) +
              "条)，没有写入表格，请缩小buffStart和buffEnd的时间范围，分几次运行");
    logEvent(LogLevel::error,
             {{"sales", static_cast<std::int64_t>(sales)},
              {"notWritten", static_cast<std::int64_t>(beyond)}},
             "sales beyond the sheet");
}

// The header row and one row per sale that fits on the sheet, columns A to K.
SheetRange saleRange(std::size_t sales) {
    const std::size_t rows = sales + 1 < maxSheetRows ? sales + 1 : maxSheetRows;
    return {{0, 0}, {static_cast<std::uint32_t>(rows - 1), std::size(workbookHeaders) - 1}};
}

// What linking found for a sale that gets a row: all its row needs besides the sale itself.
struct LinkFound {
    std::string_view englishName; // in the class names, which stay
    double purchasePrice = 0;
};

// What the rows and the summary sheet need once the id tables are gone.
struct LinkedSales {
    std::vector<LinkFound> found; // for each sale that gets a row
    std::optional<SummaryBuilder> summary;
    ColumnFit fit{std::size(workbookHeaders)}; // the texts of the rows, when summed up
};

void addToSummary(LinkedSales& linked, const BuffItemView& sale, const ProfitRow& profit) {
    addSale(*linked.summary, {.marketName = sale.marketName,
                              .tradeTime = sale.tradeTime,
                              .buffPrice = finiteOrZero(sale.buffPrice),
                              .linked = profit.linked,
                              .netProceeds = profit.netProceeds,
                              .costYuan = profit.costYuan,
                              .profit = profit.profit,
                              .profitRate = profit.profitRate});
}

// The widths of the sales sheet's columns: its numbers, shown in the General format in at most
// eleven columns, stay narrower than their headers but for the exchange rate's.
void fitRowTexts(ColumnFit& fit, const BuffItemView& sale, const ProfitRow& profit) {
    fit.fitText(0, sale.marketName);
    fit.fitText(1, profit.englishName);
    fit.fitText(8, sale.tradeTime);
    fit.fitText(9, sale.buffLink);
    if (!profit.linked)
        fit.fitText(10, unlinkedRemark);
}

void fitHeaders(ColumnFit& fit, double exchangeRate) {
    for (std::uint32_t column = 0; column < std::size(workbookHeaders); ++column)
        fit.fitText(column, workbookHeaders[column]);
    constexpr std::size_t generalDigits = 11;
    fit.fitWidth(3, std::min(generalDigits, shortestPlain(finiteOrZero(exchangeRate)).size()));
}

// Every sale is linked and its event logged, also when there is no workbook to take its row. The
// id tables are let go once every sale is linked, before the rows are written: at a million sales
// they are most of the stage's memory, and the writer's shared strings grow while it writes.
LinkedSales linkSales(Tables& tables, double exchangeRate, std::size_t rows, bool summed) {
    LinkedSales linked;
    if (summed)
        linked.summary.emplace();
    const std::size_t sales = tables.buffItems.size();
    linked.found.reserve(rows);
    // The id tables are read at random: a sale's first look-ups are started a few sales ahead.
    constexpr std::size_t ahead = 8;
    for (std::size_t n = 0; n < sales; ++n) {
        if (n + ahead < sales) {
            const std::string_view nextID = tables.buffItems[n + ahead].assetID;
            prefetchEntry(tables.tradedAssets, nextID);
            prefetchEntry(tables.assetClasses, nextID);
        }
        const BuffItemView sale = tables.buffItems[n];
        const ProfitRow profit = linkSale(sale, tables, exchangeRate);
        if (!profit.linked)
            logEvent(LogLevel::error,
                     {{"assetID", std::string(sale.assetID)},
                      {"secondAssetID", std::string(profit.secondAssetID)},
                      {"buffPrice", sale.buffPrice}},
                     "empty buff item");
        if (summed)
            addToSummary(linked, sale, profit);
        if (n >= rows)
            continue;
        linked.found.push_back({profit.englishName, profit.purchasePrice});
        if (summed)
            fitRowTexts(linked.fit, sale, profit);
    }
    return linked;
}

// The id tables' memory goes back to the system before the rows are written.
void releaseIdTables(Tables& tables) {
    tables.tradedAssets = {};
    tables.assetClasses = {};
    tables.purchasePrices = {};
    // The tables of a few thousand sales take a few megabytes: handing those back to the system
    // costs more than keeping them for the rows.
    constexpr std::size_t salesWorthReturning = 100'000;
    if (tables.buffItems.size() >= salesWorthReturning)
        platform::returnFreeMemory();
}

void writeSaleRows(Workbook& book, const Tables& tables, const LinkedSales& linked,
                   double exchangeRate) {
    for (std::uint32_t column = 0; column < std::size(workbookHeaders); ++column)
        writeText(book, {0, column}, workbookHeaders[column]);
    for (std::size_t n = 0; n < linked.found.size(); ++n) {
        const BuffItemView sale = tables.buffItems[n];
        ProfitRow profit;
        profit.englishName = linked.found[n].englishName;
        profit.purchasePrice = linked.found[n].purchasePrice;
        writeSaleRow(book, static_cast<std::uint32_t>(n + 1), sale,
                     priceSale(profit, sale.buffPrice, exchangeRate), exchangeRate);
    }
}

void writeSummarySheet(Workbook& book, const SummarySheet& sheet) {
    startNextSheet(book, sheet.range, sheet.layout);
    for (const SummaryCell& cell : sheet.cells) {
        if (cell.isText)
            writeText(book, cell.cell, cell.text, styleIndex(cell.style));
        else
            writeNumber(book, cell.cell, cell.number, styleIndex(cell.style));
    }
    if (sheet.chart)
        setChart(book, sheet.chart->anchor, columnChartXml(sheet.chart->chart));
}

// The workbook with its sales sheet, and with the summary sheet when the sales are summed up.
Workbook startWorkbook(ByteSink sink, std::size_t sales, const std::optional<SummarySheet>& summary,
                       const LinkedSales& linked) {
    if (!summary)
        return newWorkbook(std::move(sink), saleRange(sales));
    const WorkbookShape shape{
        .sheets = {{.name = "Sheet1"},
                   {.name = std::string(summarySheetName), .chart = summary->chart.has_value()}},
        .styles = summaryStylesXml(),
    };
    return newWorkbook(std::move(sink), saleRange(sales), {}, shape,
                       {.columnWidths = linked.fit.widths(), .frozenRows = 1});
}

// The temporary file to write the workbook into.
OrError<ReplacingFile> openWorkbookFile(const std::string& workingDirectory,
                                        const std::string& fileName) {
    if (fileName.size() > maxFileNameBytes)
        return Error{.reason = "file path length exceeds maximum limit"};
    return openReplacing(platform::joinPath(workingDirectory, fileName));
}

MaybeStop exportRows(Tables& tables, const Settings& settings, const std::string& workingDirectory,
                     const std::string& fileName) {
    // A run killed while it saved left its temporary file; this one's is next to it.
    removeStaleTemporaries(workingDirectory, isWorkbookName);
    OrError<ReplacingFile> opened = openWorkbookFile(workingDirectory, fileName);
    ReplacingFile* file = std::get_if<ReplacingFile>(&opened);
    const std::size_t sales = tables.buffItems.size();
    printLine("buff指定时间内历史总记录数是" + std::to_string(sales) + "条,无法匹配上的会自动跳过");
    // Sales beyond the sheet's last row get no row; their events are still logged.
    const std::size_t rows = file != nullptr ? std::min(sales, std::size_t{maxSheetRows - 1}) : 0;
    LinkedSales linked = linkSales(tables, settings.exchangeRate, rows, settings.summarySheet);
    releaseIdTables(tables);
    if (sales >= maxSheetRows)
        reportSalesBeyondSheet(sales, sales - (maxSheetRows - 1));
    if (const Error* failed = errorOf(opened))
        return Stop{.message = describe(*failed)};
    std::optional<SummarySheet> summary;
    if (linked.summary) {
        fitHeaders(linked.fit, settings.exchangeRate);
        summary = summarySheet(finishSummary(*linked.summary));
    }
    // The rows go into the temporary file as they are written; the file takes its name only once
    // the workbook is whole.
    Workbook book = startWorkbook(file->sink(), sales, summary, linked);
    writeSaleRows(book, tables, linked, settings.exchangeRate);
    if (summary)
        writeSummarySheet(book, *summary);
    if (MaybeError written = finishWorkbook(book))
        return Stop{.message = "write " + fileName + ": " + describe(*written)};
    if (MaybeError saved = file->commit())
        return Stop{.message = describe(*saved)};
    return std::nullopt;
}

} // namespace

std::string workbookFileName(std::string_view nickname, const PointInTime& localTime) {
    std::string name(nickname);
    for (char& c : name)
        if (forbiddenInFileName(c))
            c = '_';
    return name + " " + formatDateTime(localTime, '-') + ".xlsx";
}

bool isWorkbookName(std::string_view name) {
    constexpr std::string_view shape = " 0000-00-00 00-00-00.xlsx";
    if (name.size() < shape.size())
        return false;
    const std::string_view tail = name.substr(name.size() - shape.size());
    for (std::size_t at = 0; at < shape.size(); ++at)
        if (shape[at] == '0' ? !isAsciiDigit(tail[at]) : tail[at] != shape[at])
            return false;
    return true;
}

ProfitRow linkSale(const BuffItemView& sale, const Tables& tables, double exchangeRate) {
    ProfitRow row;
    row.secondAssetID = valueOrDefault(tables.tradedAssets, sale.assetID);
    row.purchasePrice = valueOrDefault(tables.purchasePrices, row.secondAssetID);
    row.englishName =
        valueOrDefault(tables.classNames, valueOrDefault(tables.assetClasses, sale.assetID));
    return priceSale(row, sale.buffPrice, exchangeRate);
}

ProfitRow priceSale(ProfitRow row, double buffPrice, double exchangeRate) {
    if (row.englishName.empty() || row.purchasePrice == 0)
        return row;
    // BUFF takes its two fees one after the other; one combined factor would round differently.
    double netProceeds = (0.975 * buffPrice) * 0.99;
    double cost = exchangeRate * row.purchasePrice;
    double difference = netProceeds - cost;
    double rate = (difference * 100) / cost;
    // Extreme rates or prices give infinities or NaN that no cell can hold: such a sale is
    // reported as one that cannot be linked.
    if (!std::isfinite(cost) || cost == 0 || !std::isfinite(difference) || !std::isfinite(rate))
        return row;
    row.linked = true;
    row.netProceeds = round2(netProceeds);
    row.costYuan = round2(cost);
    row.profit = round2(difference);
    row.profitRate = round2(rate);
    return row;
}

MaybeStop exportReport(Tables tables, const std::string& nickname, const Settings& settings,
                       const std::string& workingDirectory) {
    const std::string fileName = workbookFileName(nickname, localNow());
    printLine("开始导出利润报表，文件名为" + fileName);
    return stopIfMemoryRunsOut([&]() -> MaybeStop {
        // A compressing thread the system will not start ends this stage, not the run.
        try {
            return exportRows(tables, settings, workingDirectory, fileName);
        } catch (const std::system_error& failure) {
            return Stop{.message = failure.what()};
        }
    });
}

} // namespace skinledger

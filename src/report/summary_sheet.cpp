// Laying out the summary sheet: the totals on top (frozen), the months below them with the chart
// beside, then the ranked sales.
#include "report/summary_sheet.hpp"

#include <algorithm>
#include <cmath>

#include "common/text/format_text.hpp"
#include "report/xlsx/column_widths.hpp"

namespace skinledger {

namespace {

constexpr std::uint32_t columns = 8;

// The month table's columns, which the totals share; short, so that the columns stay narrow: the
// note under the totals says what they hold.
constexpr std::string_view figureHeaders[columns] = {
    "月份", "销售笔数", "已匹配", "BUFF销售额", "到手金额", "成本", "纯利润", "纯利润率",
};
constexpr std::uint32_t profitColumn = 6;

constexpr std::string_view rankedHeaders[] = {
    "名称", "成交时间", "成本", "BUFF销售价格", "纯利润", "纯利润率",
};

// The integer part's digits with a separator every three, as "#,##0" shows them.
std::size_t groupedWidth(std::string_view digits) {
    const bool negative = digits.starts_with('-');
    const std::size_t integer = digits.size() - negative;
    return negative + integer + (integer - 1) / 3;
}

// How many columns a number takes as its style shows it.
std::size_t shownWidth(double value, SummaryStyle style) {
    switch (style) {
    case SummaryStyle::count:
    case SummaryStyle::totalCount:
        return groupedWidth(formatText("%.0f", value));
    case SummaryStyle::money:
    case SummaryStyle::totalMoney:
        return groupedWidth(formatText("%.0f", std::trunc(value))) + 3;
    case SummaryStyle::percent:
    case SummaryStyle::totalPercent:
        return formatText("%.2f", value).size() + 1;
    default:
        return formatText("%g", value).size();
    }
}

struct SheetBuilder {
    std::vector<SummaryCell> cells;
    ColumnFit fit{columns};
    std::uint32_t row = 0;

    void text(std::uint32_t column, std::string_view text, SummaryStyle style, bool fitted = true) {
        cells.push_back({.cell = {row, column}, .text = std::string(text), .style = style});
        if (fitted)
            fit.fitWidth(column, displayWidth(text));
    }
    void number(std::uint32_t column, double value, SummaryStyle style) {
        cells.push_back({.cell = {row, column}, .isText = false, .number = value, .style = style});
        fit.fitWidth(column, shownWidth(value, style));
    }
};

template <std::size_t count>
void headerRow(SheetBuilder& sheet, const std::string_view (&headers)[count]) {
    for (std::uint32_t column = 0; column < count; ++column)
        sheet.text(column, headers[column], SummaryStyle::header);
    ++sheet.row;
}

// One line of the totals or of the months: label, counts, money and rate.
void figuresRow(SheetBuilder& sheet, std::string_view label, const SummaryFigures& f, bool total) {
    sheet.text(0, label, total ? SummaryStyle::totalLabel : SummaryStyle::plain);
    const SummaryStyle count = total ? SummaryStyle::totalCount : SummaryStyle::count;
    const SummaryStyle money = total ? SummaryStyle::totalMoney : SummaryStyle::money;
    sheet.number(1, static_cast<double>(f.sales), count);
    sheet.number(2, static_cast<double>(f.linked), count);
    sheet.number(3, f.revenue, money);
    sheet.number(4, f.netProceeds, money);
    sheet.number(5, f.cost, money);
    sheet.number(profitColumn, f.profit, money);
    sheet.number(7, f.profitRate, total ? SummaryStyle::totalPercent : SummaryStyle::percent);
    ++sheet.row;
}

// The unlinked sales on a line of their own: their revenue, but no cost and so no profit.
void unlinkedRow(SheetBuilder& sheet, const SummaryFigures& totals) {
    sheet.text(0, "其中未匹配(成本未知)", SummaryStyle::plain);
    sheet.number(1, static_cast<double>(totals.sales - totals.linked), SummaryStyle::count);
    sheet.number(3, totals.unlinkedRevenue, SummaryStyle::money);
    ++sheet.row;
}

void totals(SheetBuilder& sheet, const SummaryFigures& totals) {
    std::string_view headers[columns];
    std::copy(std::begin(figureHeaders), std::end(figureHeaders), headers);
    headers[0] = "总计";
    headerRow(sheet, headers);
    figuresRow(sheet, "全部销售", totals, true);
    unlinkedRow(sheet, totals);
    // Too long to fit its column to: it reads across the empty cells beside it.
    sheet.text(0,
               "金额单位: 人民币元。到手金额为BUFF销售额扣除手续费后的金额；到手金额、成本、"
               "纯利润和纯利润率只计已匹配的销售，未匹配的销售没有成本，另列一行",
               SummaryStyle::plain, false);
    ++sheet.row;
}

std::string monthLabel(SaleMonth month) {
    return formatText("%04lld-%02d", static_cast<long long>(month.year()), month.month());
}

// The months' first row and the chart drawn from them.
std::optional<SummaryChart> months(SheetBuilder& sheet, const ProfitSummary& summary) {
    sheet.text(0, "每月", SummaryStyle::title);
    ++sheet.row;
    headerRow(sheet, figureHeaders);
    const std::uint32_t first = sheet.row;
    ColumnChart chart{.title = std::string(summaryChartTitle),
                      .sheetName = std::string(summarySheetName),
                      .seriesName = std::string(figureHeaders[profitColumn]),
                      .valueColumn = profitColumn,
                      .firstRow = first,
                      .valueFormat = "#,##0"};
    for (const SummaryMonth& month : summary.months) {
        chart.categories.push_back(monthLabel(month.month));
        chart.values.push_back(month.figures.profit);
        figuresRow(sheet, chart.categories.back(), month.figures, false);
    }
    if (summary.unreadableTimes.sales > 0)
        figuresRow(sheet, "时间无法识别", summary.unreadableTimes, false);
    if (summary.months.empty())
        return std::nullopt;
    chart.lastRow = first + static_cast<std::uint32_t>(summary.months.size()) - 1;
    // Beside the tables, below the frozen totals: columns J to R, about 18 rows high.
    return SummaryChart{.anchor = {{first - 2, columns + 1}, {first + 16, columns + 9}},
                        .chart = std::move(chart)};
}

void ranked(SheetBuilder& sheet, std::string_view title, const std::vector<SummarySale>& sales) {
    ++sheet.row;
    sheet.text(0, title, SummaryStyle::title);
    ++sheet.row;
    headerRow(sheet, rankedHeaders);
    if (sales.empty()) {
        sheet.text(0, "无", SummaryStyle::plain);
        ++sheet.row;
    }
    for (const SummarySale& sale : sales) {
        sheet.text(0, sale.marketName, SummaryStyle::plain);
        sheet.text(1, sale.tradeTime, SummaryStyle::plain);
        sheet.number(2, sale.costYuan, SummaryStyle::money);
        sheet.number(3, sale.buffPrice, SummaryStyle::money);
        sheet.number(4, sale.profit, SummaryStyle::money);
        sheet.number(5, sale.profitRate, SummaryStyle::percent);
        ++sheet.row;
    }
}

} // namespace

SummarySheet summarySheet(const ProfitSummary& summary) {
    SheetBuilder sheet;
    totals(sheet, summary.totals);
    const std::uint32_t frozenRows = sheet.row;
    ++sheet.row;
    std::optional<SummaryChart> chart = months(sheet, summary);
    ranked(sheet, "利润最高的10笔", summary.best);
    ranked(sheet, "亏损最多的10笔", summary.worst);
    return {.cells = std::move(sheet.cells),
            .range = {{0, 0}, {sheet.row - 1, columns - 1}},
            .layout = {.columnWidths = sheet.fit.widths(),
                       .frozenRows = frozenRows,
                       .printOnePageWide = true},
            .chart = std::move(chart)};
}

} // namespace skinledger

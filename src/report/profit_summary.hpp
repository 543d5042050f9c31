// The summary of a workbook's sales: totals, every month from the oldest sale's to the newest's,
// and the linked sales of largest profit and largest loss. Its figures are sums of the figures the
// rows show, so that adding up a column of the rows gives the total.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "report/sale_month.hpp"

namespace skinledger {

// A sale as its row shows it; the texts are views that must outlive the summary.
struct SummarySale {
    std::string_view marketName;
    std::string_view tradeTime;
    double buffPrice = 0; // as the row shows it, finite
    bool linked = false;
    double netProceeds = 0; // rounded, as the rows round; 0 when not linked
    double costYuan = 0;
    double profit = 0;
    double profitRate = 0;
};

// Figures of a group of sales: the whole window, one month.
struct SummaryFigures {
    std::uint64_t sales = 0;
    std::uint64_t linked = 0;
    double revenue = 0;     // BUFF price of every sale in the group
    double netProceeds = 0; // the linked sales' after BUFF's fees
    double cost = 0;        // the linked sales' cost in yuan
    double profit = 0;
    double profitRate = 0;      // percent, as a row writes one, from the group's profit and cost
    double unlinkedRevenue = 0; // BUFF price of the sales whose cost is unknown
};

struct SummaryMonth {
    SaleMonth month;
    SummaryFigures figures;
};

// Of the largest profits or losses, the largest first; equal profits in the order of the rows.
inline constexpr std::size_t rankedSales = 10;

struct ProfitSummary {
    SummaryFigures totals;
    std::vector<SummaryMonth> months; // oldest first, without gaps; empty without readable times
    SummaryFigures unreadableTimes;   // the sales in no month: their time is no time
    std::vector<SummarySale> best;    // profit above 0
    std::vector<SummarySale> worst;   // profit below 0
};

// Sums of two-decimal figures, compensated so that a million of them add up to the exact sum
// rounded to two places.
struct MoneySum {
    double sum = 0;
    double compensation = 0;
    void add(double value);
    double total() const; // rounded to two places; 0 when the sum is no finite number
};

struct FigureSums {
    std::uint64_t sales = 0;
    std::uint64_t linked = 0;
    MoneySum revenue, netProceeds, cost, profit, unlinkedRevenue;
};

// Takes the sales one by one, in the order of the rows.
struct SummaryBuilder {
    FigureSums totals;
    std::map<std::int64_t, FigureSums> months; // by SaleMonth::number
    FigureSums unreadableTimes;
    std::vector<SummarySale> best, worst; // each kept sorted, at most rankedSales long
    // The last sale's month: the rows come in time order, so most sales share it.
    std::int64_t lastMonth = 0;
    FigureSums* lastSums = nullptr;
};

void addSale(SummaryBuilder& builder, const SummarySale& sale);
ProfitSummary finishSummary(const SummaryBuilder& builder);

} // namespace skinledger

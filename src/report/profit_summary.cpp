// Adding up the sales of a workbook into totals, months and the ranked sales.
#include "report/profit_summary.hpp"

#include <algorithm>
#include <cmath>

#include "report/round2.hpp"

namespace skinledger {

namespace {

void addTo(FigureSums& sums, const SummarySale& sale) {
    ++sums.sales;
    sums.revenue.add(sale.buffPrice);
    if (!sale.linked) {
        sums.unlinkedRevenue.add(sale.buffPrice);
        return;
    }
    ++sums.linked;
    sums.netProceeds.add(sale.netProceeds);
    sums.cost.add(sale.costYuan);
    sums.profit.add(sale.profit);
}

// The rate as a row works one out, from the group's rounded profit and cost; 0 without a cost.
double rateOf(double profit, double cost) {
    const double rate = (profit * 100) / cost;
    return cost == 0 || !std::isfinite(rate) ? 0 : round2(rate);
}

SummaryFigures figuresOf(const FigureSums& sums) {
    SummaryFigures figures{
        .sales = sums.sales,
        .linked = sums.linked,
        .revenue = sums.revenue.total(),
        .netProceeds = sums.netProceeds.total(),
        .cost = sums.cost.total(),
        .profit = sums.profit.total(),
        .unlinkedRevenue = sums.unlinkedRevenue.total(),
    };
    figures.profitRate = rateOf(figures.profit, figures.cost);
    return figures;
}

FigureSums& monthSums(SummaryBuilder& builder, SaleMonth month) {
    if (builder.lastSums == nullptr || builder.lastMonth != month.number) {
        builder.lastMonth = month.number;
        builder.lastSums = &builder.months[month.number];
    }
    return *builder.lastSums;
}

// `first` orders before `second`: a larger profit for the best, a larger loss for the worst.
template <class Before>
void rank(std::vector<SummarySale>& ranked, const SummarySale& sale, Before before) {
    if (ranked.size() == rankedSales && !before(sale, ranked.back()))
        return;
    // After the equal ones already there: they came first in the rows.
    ranked.insert(std::upper_bound(ranked.begin(), ranked.end(), sale, before), sale);
    if (ranked.size() > rankedSales)
        ranked.pop_back();
}

} // namespace

void MoneySum::add(double value) {
    // Neumaier's summation: the low part that each addition drops is kept apart.
    const double next = sum + value;
    if (std::fabs(sum) >= std::fabs(value))
        compensation += (sum - next) + value;
    else
        compensation += (value - next) + sum;
    sum = next;
}

double MoneySum::total() const {
    const double exact = sum + compensation;
    return std::isfinite(exact) ? round2(exact) : 0;
}

void addSale(SummaryBuilder& builder, const SummarySale& sale) {
    addTo(builder.totals, sale);
    const std::optional<SaleMonth> month = saleMonth(sale.tradeTime);
    addTo(month ? monthSums(builder, *month) : builder.unreadableTimes, sale);
    if (!sale.linked)
        return;
    if (sale.profit > 0)
        rank(builder.best, sale,
             [](const SummarySale& a, const SummarySale& b) { return a.profit > b.profit; });
    if (sale.profit < 0)
        rank(builder.worst, sale,
             [](const SummarySale& a, const SummarySale& b) { return a.profit < b.profit; });
}

ProfitSummary finishSummary(const SummaryBuilder& builder) {
    ProfitSummary summary{
        .totals = figuresOf(builder.totals),
        .unreadableTimes = figuresOf(builder.unreadableTimes),
        .best = builder.best,
        .worst = builder.worst,
    };
    if (builder.months.empty())
        return summary;
    const std::int64_t first = builder.months.begin()->first;
    const std::int64_t last = builder.months.rbegin()->first;
    for (std::int64_t number = first; number <= last; ++number) {
        const auto found = builder.months.find(number);
        summary.months.push_back({
            .month = {number},
            .figures = found == builder.months.end() ? SummaryFigures{} : figuresOf(found->second),
        });
    }
    return summary;
}

} // namespace skinledger

// The profit workbook at 10,000, 100,000 and 1,000,000 sales: wall time, peak memory and file
// size of our writer, of the whole export stage, and of libxlsxwriter writing the same cells.
// After the runs, the goals at a million sales as ratios measured in this run, each with its bound.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <xlsxwriter.h>

#include "common/settings.hpp"
#include "common/tables/tables.hpp"
#include "report/profit_export.hpp"
#include "report/safe_save.hpp"
#include "report/xlsx/xlsx_writer.hpp"
#include "support/output_directory.hpp"
#include "support/peak_memory.hpp"
#include "support/sample_sales.hpp"

using namespace skinledger;

namespace {

void writeLibxlsxwriterRow(lxw_worksheet* sheet, std::size_t n) {
    const SaleCells c = saleCells(n);
    const lxw_row_t row = saleRow(n);
    worksheet_write_string(sheet, row, 0, c.name->chinese.c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, c.linked ? c.name->english.c_str() : "", nullptr);
    worksheet_write_number(sheet, row, 2, c.purchasePrice, nullptr);
    worksheet_write_number(sheet, row, 3, sampleExchangeRate, nullptr);
    worksheet_write_number(sheet, row, 4, c.costYuan, nullptr);
    worksheet_write_number(sheet, row, 5, c.buffPrice, nullptr);
    worksheet_write_number(sheet, row, 6, c.profit, nullptr);
    worksheet_write_number(sheet, row, 7, c.profitRate, nullptr);
    worksheet_write_string(sheet, row, 8, c.tradeTime.c_str(), nullptr);
    worksheet_write_string(sheet, row, 9, c.buffLink.c_str(), nullptr);
    worksheet_write_string(sheet, row, 10, c.linked ? "" : unlinkedRemark.data(), nullptr);
}

// Tables from which the export stage links the same sales and computes the same cells.
Tables salesTables(std::size_t sales) {
    Tables tables;
    for (std::size_t n = 0; n < sales; ++n) {
        const SaleCells c = saleCells(n);
        const std::string asset = std::to_string(30000000000 + n);
        const std::string earlier = std::to_string(20000000000 + n);
        // Shaped as Steam's "classid:instanceid", ten and nine digits.
        const std::string classKey =
            std::to_string(3000000000 + (c.name - sampleItemNames().data())) + ":188530139";
        tables.buffItems.push_back({asset, c.buffPrice, c.name->chinese, c.tradeTime, c.buffLink});
        setEntry(tables.tradedAssets, asset, earlier);
        // A trade records the class under both ids of the asset.
        setEntry(tables.assetClasses, asset, classKey);
        setEntry(tables.assetClasses, earlier, classKey);
        setEntry(tables.classNames, classKey, c.name->english);
        if (c.linked)
            setEntry(tables.purchasePrices, earlier, c.purchasePrice);
    }
    return tables;
}

// Runs one export per iteration and reports the file size and the peak of the last one. What
// an export needs made first is made before the clock and the peak start.
template <class Export, class Prepare = void (*)(std::size_t)>
void measure(
    benchmark::State& state, Export exportSales, Prepare prepare = [](std::size_t) {}) {
    const auto sales = static_cast<std::size_t>(state.range(0));
    double peak = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(sales);
        clearOutput();
        resetPeak();
        before = residentMegabytes();
        state.ResumeTiming();
        exportSales(sales);
        state.PauseTiming();
        peak = peakMegabytes();
        state.ResumeTiming();
    }
    state.counters["peakMB"] = peak;
    state.counters["peakAboveStartMB"] = peak - before;
    state.counters["fileMB"] = static_cast<double>(onlyFileSize()) / 1e6;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ourWriter(benchmark::State& state) {
    measure(state, [](std::size_t sales) {
        OrError<ReplacingFile> opened = openReplacing(outputDirectory() + "/bench.xlsx");
        ReplacingFile* file = std::get_if<ReplacingFile>(&opened);
        if (file == nullptr || writeSampleWorkbook(sales, file->sink()) || file->commit())
            std::abort();
    });
}

void libxlsxwriter(benchmark::State& state) {
    measure(state, [](std::size_t sales) {
        const std::string path = outputDirectory() + "/bench.xlsx";
        lxw_workbook* workbook = workbook_new(path.c_str());
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
        for (lxw_col_t column = 0; column < std::size(workbookHeaders); ++column)
            worksheet_write_string(sheet, 0, column, workbookHeaders[column].data(), nullptr);
        for (std::size_t n = 0; n < sales; ++n)
            writeLibxlsxwriterRow(sheet, n);
        if (workbook_close(workbook) != LXW_NO_ERROR)
            std::abort();
    });
}

// The whole stage from the tables: linking, the arithmetic and the writer. The tables are built
// before the clock and the peak start, as the history stages leave them, and handed over to the
// stage as a run does; its peak includes them.
void exportStageWith(benchmark::State& state, bool summarySheet) {
    Tables tables;
    Settings settings;
    settings.exchangeRate = sampleExchangeRate;
    settings.summarySheet = summarySheet;
    measure(
        state,
        [&](std::size_t) {
            if (exportReport(std::move(tables), "bench", settings, outputDirectory()))
                std::abort();
        },
        [&](std::size_t sales) { tables = salesTables(sales); });
}

void exportStage(benchmark::State& state) {
    exportStageWith(state, false);
}

// The same with the summary sheet and the sales sheet's fitted widths: the summary is a few hundred
// cells, but every sale is added into its totals and months and measured for the widths.
void exportStageWithSummary(benchmark::State& state) {
    exportStageWith(state, true);
}

BENCHMARK(ourWriter)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(libxlsxwriter)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(exportStage)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(exportStageWithSummary)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps the figures of the runs at a million sales for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Run> runs;
    void ReportRuns(const std::vector<Run>& report) override {
        for (const Run& run : report)
            if (run.run_type == Run::RT_Iteration)
                runs[run.benchmark_name()] = run;
        ConsoleReporter::ReportRuns(report);
    }
};

double counter(const benchmark::BenchmarkReporter::Run& run, const char* name) {
    return run.counters.at(name).value;
}

void printGoal(const char* what, double ratio, double bound) {
    std::printf("%-58s %9.3f  <= %-7g %s\n", what, ratio, bound,
                ratio <= bound ? "holds" : "FAILS");
}

void printGoals(const std::map<std::string, benchmark::BenchmarkReporter::Run>& runs) {
    const auto ours = runs.find("ourWriter/1000000/real_time");
    const auto theirs = runs.find("libxlsxwriter/1000000/real_time");
    const auto stage = runs.find("exportStage/1000000/real_time");
    std::printf("\nGoals at 1,000,000 sales, measured in this run:\n");
    if (ours != runs.end() && theirs != runs.end()) {
        printGoal("wall time, our writer / libxlsxwriter",
                  ours->second.GetAdjustedRealTime() / theirs->second.GetAdjustedRealTime(), 0.25);
        printGoal("peak above the start, our writer / libxlsxwriter",
                  counter(ours->second, "peakAboveStartMB") /
                      counter(theirs->second, "peakAboveStartMB"),
                  0.15);
        printGoal("file size, our writer / libxlsxwriter",
                  counter(ours->second, "fileMB") / counter(theirs->second, "fileMB"), 1.05);
    }
    if (stage != runs.end())
        printGoal("peak of the whole export stage, tables included (MB)",
                  counter(stage->second, "peakMB"), 600);
    const auto summary = runs.find("exportStageWithSummary/1000000/real_time");
    if (stage != runs.end() && summary != runs.end()) {
        printGoal("wall time, export stage with the summary / without",
                  summary->second.GetAdjustedRealTime() / stage->second.GetAdjustedRealTime(), 1.1);
        printGoal("peak of the export stage with the summary (MB)",
                  counter(summary->second, "peakMB"), 600);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printGoals(reporter.runs);
    benchmark::Shutdown();
    return 0;
}

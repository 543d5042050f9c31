// The profit workbook at 10,000, 100,000 and 1,000,000 sales: wall time, peak memory and file
// size of our writer, of the whole export stage, and of libxlsxwriter writing the same cells.
// Peaks compare best with one writer per process:
//   export_bench --benchmark_filter=ourWriter   and   export_bench --benchmark_filter=libxlsxwriter
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include <xlsxwriter.h>

#include "app/settings.hpp"
#include "common/point_in_time.hpp"
#include "history/tables.hpp"
#include "report/profit_export.hpp"
#include "report/safe_save.hpp"
#include "report/xlsx_writer.hpp"
#include "report/zip_archive.hpp"

namespace {

constexpr double exchangeRate = 7.1;
struct ItemName {
    std::string chinese;
    std::string english;
};

// 20 weapons, 20 finishes and 5 wears: 2,000 market names in both languages.
const std::vector<ItemName>& itemNames() {
    static const std::vector<ItemName> names = [] {
        const ItemName weapons[] = {{"AK-47", "AK-47"},
                                    {"M4A1 消音型", "M4A1-S"},
                                    {"M4A4", "M4A4"},
                                    {"AWP", "AWP"},
                                    {"沙漠之鹰", "Desert Eagle"},
                                    {"USP 消音版", "USP-S"},
                                    {"格洛克 18 型", "Glock-18"},
                                    {"P250", "P250"},
                                    {"FN57", "Five-SeveN"},
                                    {"Tec-9", "Tec-9"},
                                    {"MP9", "MP9"},
                                    {"MAC-10", "MAC-10"},
                                    {"UMP-45", "UMP-45"},
                                    {"P90", "P90"},
                                    {"法玛斯", "FAMAS"},
                                    {"加利尔 AR", "Galil AR"},
                                    {"SG 553", "SG 553"},
                                    {"AUG", "AUG"},
                                    {"SSG 08", "SSG 08"},
                                    {"新星", "Nova"}};
        const ItemName finishes[] = {{"红线", "Redline"},
                                     {"火蛇", "Fire Serpent"},
                                     {"二西莫夫", "Asiimov"},
                                     {"血腥运动", "Bloodsport"},
                                     {"霓虹骑士", "Neon Rider"},
                                     {"皇后", "The Empress"},
                                     {"火神", "Vulcan"},
                                     {"暴怒野兽", "Fuel Injector"},
                                     {"深海复仇", "Aquamarine Revenge"},
                                     {"燃料喷射器", "Case Hardened"},
                                     {"表面淬火", "Slate"},
                                     {"怪兽在B", "Head Shot"},
                                     {"夜愿", "Nightwish"},
                                     {"抽象派 1337", "Leet Museo"},
                                     {"传承", "Legion of Anubis"},
                                     {"黑色魅影", "Phantom Disruptor"},
                                     {"复古浪潮", "Retro Wave"},
                                     {"精英之作", "Elite Build"},
                                     {"森林之光", "Safari Mesh"},
                                     {"都市伪装", "Urban DDPAT"}};
        const ItemName wears[] = {{"崭新出厂", "Factory New"},
                                  {"略有磨损", "Minimal Wear"},
                                  {"久经沙场", "Field-Tested"},
                                  {"破损不堪", "Well-Worn"},
                                  {"战痕累累", "Battle-Scarred"}};
        std::vector<ItemName> all;
        for (const ItemName& weapon : weapons)
            for (const ItemName& finish : finishes)
                for (const ItemName& wear : wears)
                    all.push_back(
                        {weapon.chinese + " | " + finish.chinese + " (" + wear.chinese + ")",
                         weapon.english + " | " + finish.english + " (" + wear.english + ")"});
        return all;
    }();
    return names;
}

// The cells of sale n, as the workbook stage fills them; one sale in twenty is not linked.
struct SaleCells {
    const ItemName* name = nullptr;
    bool linked = true;
    double purchasePrice = 0;
    double buffPrice = 0;
    double costYuan = 0;
    double profit = 0;
    double profitRate = 0;
    std::string tradeTime;
    std::string buffLink;
};

SaleCells saleCells(std::size_t n) {
    SaleCells cells;
    cells.name = &itemNames()[n * 7919 % itemNames().size()];
    cells.linked = n % 20 != 7;
    cells.purchasePrice =
        cells.linked ? round2(1 + static_cast<double>(n * 104729 % 50000) / 100) : 0;
    cells.buffPrice = round2(cells.purchasePrice * 7.3 + static_cast<double>(n % 997) / 100);
    if (cells.linked) {
        cells.costYuan = round2(exchangeRate * cells.purchasePrice);
        const double net = (0.975 * cells.buffPrice) * 0.99;
        cells.profit = round2(net - exchangeRate * cells.purchasePrice);
        cells.profitRate = round2((net - exchangeRate * cells.purchasePrice) * 100 /
                                  (exchangeRate * cells.purchasePrice));
    }
    // One sale every 31 seconds back from the end of February 2023, in China's offset.
    const std::int64_t seconds = 1677628799 - static_cast<std::int64_t>(n) * 31;
    cells.tradeTime = formatDateTime(PointInTime{seconds, 0, 8 * 3600}, ':');
    char link[128];
    std::snprintf(
        link, sizeof link,
        "https://buff.163.com/goods/%zu?from=market#tab=history&sell_order_id=230228T%09zu",
        33000 + n * 7919 % itemNames().size(), n);
    cells.buffLink = link;
    return cells;
}

std::uint32_t rowOf(std::size_t n) {
    return static_cast<std::uint32_t>(n + 1);
}

void writeOurRow(Workbook& book, std::size_t n) {
    const SaleCells c = saleCells(n);
    const std::uint32_t row = rowOf(n);
    writeText(book, {row, 0}, c.name->chinese);
    writeText(book, {row, 1}, c.linked ? std::string_view(c.name->english) : std::string_view());
    writeNumber(book, {row, 2}, c.purchasePrice);
    writeNumber(book, {row, 3}, exchangeRate);
    writeNumber(book, {row, 4}, c.costYuan);
    writeNumber(book, {row, 5}, c.buffPrice);
    writeNumber(book, {row, 6}, c.profit);
    writeNumber(book, {row, 7}, c.profitRate);
    writeText(book, {row, 8}, c.tradeTime);
    writeText(book, {row, 9}, c.buffLink);
    writeText(book, {row, 10}, c.linked ? std::string_view() : unlinkedRemark);
}

void writeLibxlsxwriterRow(lxw_worksheet* sheet, std::size_t n) {
    const SaleCells c = saleCells(n);
    const lxw_row_t row = rowOf(n);
    worksheet_write_string(sheet, row, 0, c.name->chinese.c_str(), nullptr);
    worksheet_write_string(sheet, row, 1, c.linked ? c.name->english.c_str() : "", nullptr);
    worksheet_write_number(sheet, row, 2, c.purchasePrice, nullptr);
    worksheet_write_number(sheet, row, 3, exchangeRate, nullptr);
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
    tables.buffNickname = "bench";
    tables.buffItems.reserve(sales);
    for (std::size_t n = 0; n < sales; ++n) {
        const SaleCells c = saleCells(n);
        const std::string asset = std::to_string(30000000000 + n);
        const std::string earlier = std::to_string(20000000000 + n);
        const std::string classKey = std::to_string(c.name - itemNames().data()) + ":0";
        tables.buffItems.push_back({asset, c.buffPrice, c.name->chinese, c.tradeTime, c.buffLink});
        tables.tradedAssets.emplace(asset, earlier);
        tables.assetClasses.emplace(asset, classKey);
        tables.classNames.emplace(classKey, c.name->english);
        if (c.linked)
            tables.purchasePrices.emplace(earlier, c.purchasePrice);
    }
    return tables;
}

// A directory of the benchmark's own for the workbooks, removed at exit.
const std::string& outputDirectory() {
    static const std::string directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "export-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(outputDirectory()); });
        return pattern;
    }();
    return directory;
}

std::uintmax_t onlyFileSize() {
    for (const auto& entry : std::filesystem::directory_iterator(outputDirectory()))
        return entry.file_size();
    return 0;
}

void clearOutput() {
    for (const auto& entry : std::filesystem::directory_iterator(outputDirectory()))
        std::filesystem::remove(entry.path());
}

double residentMegabytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// Lowers the process's high-water mark to what is resident now, so each run shows its own peak.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
}

// Runs one export per iteration and reports the file size and the peak of the last one.
template <class Export> void measure(benchmark::State& state, Export exportSales) {
    const auto sales = static_cast<std::size_t>(state.range(0));
    double peak = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearOutput();
        before = residentMegabytes();
        resetPeak();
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
        Workbook book = newWorkbook();
        for (std::uint32_t column = 0; column < std::size(workbookHeaders); ++column)
            writeText(book, {0, column}, workbookHeaders[column]);
        for (std::size_t n = 0; n < sales; ++n)
            writeOurRow(book, n);
        ZipArchive archive = zipArchive(packageParts(book), ZipOptions{.level = 6});
        if (saveReplacing(outputDirectory() + "/bench.xlsx", archive.pieces))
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
// before the clock and the peak start, but stay resident, so its peak includes them.
void exportStage(benchmark::State& state) {
    const Tables tables = salesTables(static_cast<std::size_t>(state.range(0)));
    Settings settings;
    settings.exchangeRate = exchangeRate;
    measure(state, [&](std::size_t) { exportReport(tables, settings, outputDirectory()); });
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

} // namespace

BENCHMARK_MAIN();

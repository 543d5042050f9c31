// Sales of realistic shape for the workbook benchmarks: sale n always has the same cells, so every
// writer and compressor measured works on the same workbook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "report/xlsx/xlsx_writer.hpp"

namespace skinledger {

inline constexpr double sampleExchangeRate = 7.1;

struct ItemName {
    std::string chinese;
    std::string english;
};

// 20 weapons, 20 finishes and 5 wears: 2,000 market names in both languages.
const std::vector<ItemName>& sampleItemNames();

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

SaleCells saleCells(std::size_t n);

// The sheet row of sale n, below the header row.
inline std::uint32_t saleRow(std::size_t n) {
    return static_cast<std::uint32_t>(n + 1);
}

// The profit workbook of the first `sales` sales (at least one), written with our writer to
// `sink`, header row included; the writer's failure, if any.
MaybeError writeSampleWorkbook(std::size_t sales, ByteSink sink,
                               const WorkbookOptions& options = {});

} // namespace skinledger

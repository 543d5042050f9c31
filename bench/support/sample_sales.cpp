#include "support/sample_sales.hpp"

#include <cstdio>

#include "common/time/point_in_time.hpp"
#include "report/profit_export.hpp"

namespace skinledger {

const std::vector<ItemName>& sampleItemNames() {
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

SaleCells saleCells(std::size_t n) {
    const std::vector<ItemName>& names = sampleItemNames();
    SaleCells cells;
    cells.name = &names[n * 7919 % names.size()];
    cells.linked = n % 20 != 7;
    cells.purchasePrice =
        cells.linked ? round2(1 + static_cast<double>(n * 104729 % 50000) / 100) : 0;
    cells.buffPrice = round2(cells.purchasePrice * 7.3 + static_cast<double>(n % 997) / 100);
    if (cells.linked) {
        const double cost = sampleExchangeRate * cells.purchasePrice;
        const double net = (0.975 * cells.buffPrice) * 0.99;
        cells.costYuan = round2(cost);
        cells.profit = round2(net - cost);
        cells.profitRate = round2((net - cost) * 100 / cost);
    }
    // One sale every 31 seconds back from the end of February 2023, in China's offset.
    const std::int64_t seconds = 1677628799 - static_cast<std::int64_t>(n) * 31;
    cells.tradeTime = formatDateTime(PointInTime{seconds, 0, 8 * 3600}, ':');
    char link[128];
    std::snprintf(
        link, sizeof link,
        "https://buff.163.com/goods/%zu?from=market#tab=history&sell_order_id=230228T%09zu",
        33000 + n * 7919 % names.size(), n);
    cells.buffLink = link;
    return cells;
}

MaybeError writeSampleWorkbook(std::size_t sales, ByteSink sink, const WorkbookOptions& options) {
    Workbook book = newWorkbook(std::move(sink), {{0, 0}, {saleRow(sales - 1), 10}}, options);
    for (std::uint32_t column = 0; column < std::size(workbookHeaders); ++column)
        writeText(book, {0, column}, workbookHeaders[column]);
    for (std::size_t n = 0; n < sales; ++n) {
        const SaleCells c = saleCells(n);
        const std::uint32_t row = saleRow(n);
        writeText(book, {row, 0}, c.name->chinese);
        writeText(book, {row, 1},
                  c.linked ? std::string_view(c.name->english) : std::string_view());
        writeNumber(book, {row, 2}, c.purchasePrice);
        writeNumber(book, {row, 3}, sampleExchangeRate);
        writeNumber(book, {row, 4}, c.costYuan);
        writeNumber(book, {row, 5}, c.buffPrice);
        writeNumber(book, {row, 6}, c.profit);
        writeNumber(book, {row, 7}, c.profitRate);
        writeText(book, {row, 8}, c.tradeTime);
        writeText(book, {row, 9}, c.buffLink);
        writeText(book, {row, 10}, c.linked ? std::string_view() : unlinkedRemark);
    }
    return finishWorkbook(book);
}

} // namespace skinledger

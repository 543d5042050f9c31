// The profit workbook: every BUFF sale linked to its Steam purchase, one row each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "common/time/point_in_time.hpp"
#include "report/round2.hpp"

namespace skinledger {

// The first row, and the remark of a sale that cannot be linked to a purchase.
inline constexpr std::string_view workbookHeaders[] = {
    "名称",
    "英文名",
    "steam购入价格(美元)",
    "卡价",
    "steam购入价格(人民币)",
    "buff销售价格(人民币)",
    "纯利润(已扣除手续费)",
    "纯利润率(已扣除手续费)",
    "成交时间",
    "buff链接",
    "备注",
};
inline constexpr std::string_view unlinkedRemark =
    "获取不到交易记录，饰品购买渠道不是来自于steam市场，请自行处理";

// Longer workbook names are refused before anything is created.
inline constexpr std::size_t maxFileNameBytes = 207;

// "<nickname> YYYY-MM-DD HH-MM-SS.xlsx", with the characters Windows forbids in file names
// replaced in the nickname, so the workbook always lands in the working directory.
std::string workbookFileName(std::string_view nickname, const PointInTime& localTime);

// Whether a file name is one workbookFileName gives, whatever the nickname: the workbook's own.
bool isWorkbookName(std::string_view name);

// One sale followed through the tables: the looked-up values and, when linked, the figures.
// The texts are views of the tables, valid until they next change.
struct ProfitRow {
    std::string_view secondAssetID;
    std::string_view englishName;
    double purchasePrice = 0;
    bool linked = false;
    double netProceeds = 0; // rounded; the figures stay 0 for a sale that cannot be linked
    double costYuan = 0;
    double profit = 0;
    double profitRate = 0;
};
ProfitRow linkSale(const BuffItemView& sale, const Tables& tables, double exchangeRate);
// The row with its figures worked out from the purchase price, when it has one and a name.
ProfitRow priceSale(ProfitRow row, double buffPrice, double exchangeRate);

// The workbook stage (named "export" by its users; that word is reserved in C++). Its stop is a
// workbook that could not be made or saved; the run ends at the prompt either way.
// The workbook is named after the BUFF nickname. The stage takes the tables over: it lets go of
// the id tables once every sale is linked.
MaybeStop exportReport(Tables tables, const std::string& nickname, const Settings& settings,
                       const std::string& workingDirectory);

} // namespace skinledger

// The profit workbook's fixed texts as its users read them, written out here on their own rather
// than taken from the program, so that a changed header or remark fails the tests.
#pragma once

#include <string>
#include <vector>

namespace skinledger {

// The first row, column A to K.
inline const std::vector<std::string> workbookHeaderRow = {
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

// Column K of a sale that cannot be linked to a Steam purchase.
inline const std::string unlinkedSaleRemark =
    "获取不到交易记录，饰品购买渠道不是来自于steam市场，请自行处理";

} // namespace skinledger

// The collected tables: what the history stages record and the report follows, sale by sale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skinledger {

// One BUFF sale.
struct BuffItem {
    std::string assetID;
    double buffPrice = 0;
    std::string marketName;
    std::string tradeTime;
    std::string buffLink;
    bool operator==(const BuffItem&) const = default;
};

// The most sales a workbook holds: one row of its worksheet each, below the header row.
inline constexpr std::int64_t sheetSaleRows = 1048575;

// Transparent hashing so that a look-up by string_view neither copies nor inserts.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};
using TextTable = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;
using RealTable = std::unordered_map<std::string, double, TextHash, std::equal_to<>>;

struct Tables {
    std::vector<BuffItem> buffItems;
    TextTable tradedAssets;   // asset id after a trade -> asset id before it
    TextTable assetClasses;   // either asset id -> class key "classid:instanceid"
    TextTable classNames;     // class key -> English market hash name
    RealTable purchasePrices; // new asset id of a market purchase -> price paid, currency units
    std::int64_t purchaseTotal = 0; // cents
};

// An empty id is never a key. A trade asset or a purchase that Steam lists without an id would
// otherwise link every sale without one (BUFF shows none for some) to a purchase it never had.

// Sets the key's value; an entry under the empty key is left out.
void setEntry(TextTable& table, std::string_view key, std::string value);
void setEntry(RealTable& table, std::string_view key, double value);
// The value at a key, or "" / 0 when absent or empty; never inserts.
std::string valueOrDefault(const TextTable& table, std::string_view key);
double valueOrDefault(const RealTable& table, std::string_view key);

} // namespace skinledger

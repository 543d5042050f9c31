// The profit workbook: every BUFF sale linked to its Steam purchase, one row each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/settings.hpp"
#include "common/point_in_time.hpp"
#include "history/tables.hpp"

// Longer workbook names are refused before anything is created.
inline constexpr std::size_t maxFileNameBytes = 207;

// Two places after the decimal point, halves away from zero, of the value's shortest numeral.
// The value must be finite; zero comes back as positive zero.
double round2(double value);

// "<nickname> YYYY-MM-DD HH-MM-SS.xlsx", with the characters Windows forbids in file names
// replaced in the nickname, so the workbook always lands in the working directory.
std::string workbookFileName(std::string_view nickname, const PointInTime& localTime);

// One sale followed through the tables: the looked-up values and, when linked, the figures.
struct ProfitRow {
    std::string secondAssetID;
    std::string englishName;
    double purchasePrice = 0;
    bool linked = false;
    double costYuan = 0; // the figures stay 0 for a sale that cannot be linked
    double profit = 0;
    double profitRate = 0;
};
ProfitRow linkSale(const BuffItem& sale, const Tables& tables, double exchangeRate);

// The workbook stage (named "export" by its users; that word is reserved in C++).
void exportReport(const Tables& tables, const Settings& settings,
                  const std::string& workingDirectory);

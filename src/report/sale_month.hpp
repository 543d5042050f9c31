// The calendar month a sale falls in, in the computer's local zone, from its time as BUFF showed
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace skinledger {

// Months counted from January of year 0, so that consecutive months are consecutive numbers.
struct SaleMonth {
    std::int64_t number = 0;
    std::int64_t year() const;
    int month() const; // 1 to 12
    bool operator==(const SaleMonth&) const = default;
};

SaleMonth monthOf(std::int64_t year, int month);

// The local month of a sale time read as the sell history reads it; nothing when the text is no
// time. A time without an offset is a local time already, so its month is the one written, also
// for a time that a change of the clocks skipped: that is the month the user sees in the row.
std::optional<SaleMonth> saleMonth(std::string_view tradeTime);

} // namespace skinledger

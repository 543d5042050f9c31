// The local month of a sale time: BUFF's own layout read directly, any other through the lenient
// reader and the local zone.
#include "report/sale_month.hpp"

#include "common/time/parse_local_time.hpp"
#include "common/time/point_in_time.hpp"
#include "common/time/time_fields.hpp"

namespace skinledger {

namespace {

bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& into) {
    into = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        into = into * 10 + (text[i] - '0');
    }
    return true;
}

// "2024-03-28 21:14:05", the layout of every BUFF sale time: the month without a look at the
// zone, which would cost more than the rest of the summary at a million sales.
std::optional<SaleMonth> plainLocalMonth(std::string_view text) {
    constexpr std::string_view layout = "0000-00-00 00:00:00";
    if (text.size() != layout.size())
        return std::nullopt;
    for (std::size_t at : {4, 7, 10, 13, 16})
        if (text[at] != layout[at])
            return std::nullopt;
    TimeFields f;
    int year = 0;
    if (!digitsAt(text, 0, 4, year) || !digitsAt(text, 5, 2, f.month) ||
        !digitsAt(text, 8, 2, f.day) || !digitsAt(text, 11, 2, f.hour) ||
        !digitsAt(text, 14, 2, f.minute) || !digitsAt(text, 17, 2, f.second))
        return std::nullopt;
    f.year = year;
    if (!fieldsInRange(f))
        return std::nullopt;
    return monthOf(f.year, f.month);
}

} // namespace

// The readers give years from 1 on only.
std::int64_t SaleMonth::year() const {
    return number / 12;
}

int SaleMonth::month() const {
    return static_cast<int>(number - year() * 12) + 1;
}

SaleMonth monthOf(std::int64_t year, int month) {
    return {year * 12 + (month - 1)};
}

std::optional<SaleMonth> saleMonth(std::string_view tradeTime) {
    if (const std::optional<SaleMonth> plain = plainLocalMonth(tradeTime))
        return plain;
    const std::optional<PointInTime> time = parseLocalTime(tradeTime);
    if (!time)
        return std::nullopt;
    const CivilTime local = civilTime(localTimeAt(time->seconds, time->nanos));
    return monthOf(local.year, local.month);
}

} // namespace skinledger

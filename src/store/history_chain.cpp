// The times by which a stored record counts as settled, each the time its history's reader reads,
// and which records can be told apart.
#include "store/history_chain.hpp"

#include "common/time/parse_local_time.hpp"

namespace skinledger {

namespace {

std::optional<std::int64_t> secondsOf(const std::optional<PointInTime>& time) {
    return time ? std::optional<std::int64_t>(time->seconds) : std::nullopt;
}

} // namespace

std::optional<std::int64_t> recordTime(const SaleRecord& sale) {
    // A row without its link or price is passed over without reading its time.
    if (sale.link.empty() || sale.priceText.empty() || sale.timeText.empty())
        return std::nullopt;
    return secondsOf(parseLocalTime(sale.timeText));
}

std::optional<std::int64_t> recordTime(const TradeRecord& trade) {
    return secondsOf(parseLocalTimeDigits(trade.timeInit));
}

std::optional<std::int64_t> recordTime(const EventRecord& event) {
    return secondsOf(parseLocalTimeDigits(event.timeEvent));
}

bool identifiable(const SaleRecord& sale) {
    return !sale.assetID.empty();
}

bool identifiable(const TradeRecord&) {
    return true;
}

bool identifiable(const EventRecord&) {
    return true;
}

} // namespace skinledger

// The Steam stage: the trade history first, then the market purchase history, 100 entries a page,
// back in time until a page holds only purchases older than steamStart.
#include "history/steam_history.hpp"

#include <limits>
#include <optional>

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/parse_local_time.hpp"
#include "common/wait_exit.hpp"
#include "history/paging.hpp"
#include "history/trade_history.hpp"

namespace {

constexpr std::int64_t pageSize = 100;

// The time of a purchase; none when Steam's stamp cannot be read (0 or missing).
std::optional<PointInTime> timeSold(const JsonValue& purchase) {
    return parseLocalTime(std::to_string(asInteger(jsonAt(purchase, "time_sold"))));
}

// Records one purchase; true when it is older than steamStart.
bool recordPurchase(const JsonValue& purchase, const Settings& settings, Tables& tables) {
    std::string newID = stringContent(jsonAt(purchase, "asset.new_id"));
    const std::int64_t paidAmount = asInteger(jsonAt(purchase, "paid_amount"));
    const std::int64_t paidFee = asInteger(jsonAt(purchase, "paid_fee"));
    const std::int64_t paid = addCents(paidAmount, paidFee);
    tables.purchaseTotal = addCents(tables.purchaseTotal, paid);
    tables.purchasePrices[newID] = static_cast<double>(paid) / 100.0;
    const std::optional<PointInTime> time = timeSold(purchase);
    logEvent(LogLevel::info,
             {{"amount", stringContent(jsonAt(purchase, "asset.amount"))},
              {"newID", std::move(newID)},
              {"paidAmount", paidAmount},
              {"paidFee", paidFee},
              {"timeSold", time.value_or(PointInTime{})}},
             "purchase");
    // An unreadable time lies before any start, even one set in the first hours of year 1.
    return !time || *time < settings.steamStart;
}

} // namespace

std::int64_t addCents(std::int64_t a, std::int64_t b) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    if (b > 0 && a > most - b)
        return most;
    if (b < 0 && a < least - b)
        return least;
    return a + b;
}

std::string purchaseHistoryUrl(const Endpoints& endpoints, std::int64_t offset) {
    return endpoints.steamCommunityOrigin +
           formatText("/market/myhistory/render/?query=&start=%lld&count=%lld&norender=1",
                      static_cast<long long>(offset), static_cast<long long>(pageSize));
}

bool recordPurchases(const JsonValue& page, const Settings& settings, Tables& tables) {
    std::size_t older = 0;
    const auto purchases = walkObject(jsonAt(page, "purchases"));
    for (const auto& [name, purchase] : purchases)
        older += recordPurchase(*purchase, settings, tables) ? 1 : 0;
    return older == purchases.size();
}

bool steamPage(std::string_view pageText, const Settings& settings, Tables& tables) {
    return recordPurchases(parseJson(pageText).root, settings, tables);
}

void stopSteamReading(std::string_view eventMessage, const std::string& errorText) {
    logEvent(LogLevel::error, {{"error", errorText}}, eventMessage);
    printLine(formatText("steam记录获取异常，请稍后重试或更换快速稳定的代理 错误代码:%s",
                         errorText.c_str()));
    waitExit();
}

void steamHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                  Tables& tables) {
    printLine("开始获取steam数据");
    tradeHistory(sessions, settings, endpoints, tables);
    std::int64_t reportedTotal = 0;
    for (std::int64_t pageNumber = 1, offset = 0;; ++pageNumber) {
        printLine(
            formatText("开始获取steam第%lld页购买历史数据", static_cast<long long>(pageNumber)));
        Response response = get(sessions.steamClient, purchaseHistoryUrl(endpoints, offset));
        if (!response.error.empty())
            stopSteamReading("steamHistory error", response.error);
        const JsonDocument page = parseJson(response.body);
        reportedTotal = asInteger(jsonAt(page.root, "total_count"));
        if (!asTruth(jsonAt(page.root, "success"))) {
            printLine("steam历史记录状态不正常");
            waitExit();
        }
        if (recordPurchases(page.root, settings, tables))
            break;
        offset += pageSize;
        if (offset >= reportedTotal)
            break;
        pauseBetweenPages(settings.interval);
    }
    printLine(formatText("steam历史总记录数是%lld条 总金额$%.2f",
                         static_cast<long long>(reportedTotal),
                         static_cast<double>(tables.purchaseTotal) / 100.0));
}

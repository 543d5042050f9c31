// The Steam stage: the trade history first, then the market purchase history, 100 entries a page,
// back in time until a page holds only purchases older than steamStart.
#include "history/steam_history.hpp"

#include <algorithm>
#include <cinttypes>

#include "common/console.hpp"
#include "common/out_of_memory.hpp"
#include "common/text/format_text.hpp"
#include "history/market_records.hpp"
#include "history/paging.hpp"
#include "history/steam_stops.hpp"
#include "history/stored_pages.hpp"
#include "history/trade_history.hpp"

namespace skinledger {

namespace {

constexpr std::int64_t pageSize = purchasesPerPage;
constexpr const char* errorEvent = purchaseHistoryErrorEvent;

std::string purchaseHistoryUrl(const Endpoints& endpoints, std::int64_t offset) {
    return endpoints.steamCommunityOrigin +
           formatText("/market/myhistory/render/?query=&start=%" PRId64 "&count=%" PRId64
                      "&norender=1",
                      offset, pageSize);
}

// One page of the purchase history, from the store or the site (with the answer it was read from).
struct PurchasesRead {
    PurchasePage page;
    bool fromSite = false;
    std::string body;
};

// The page at the offset: from the store when it holds it (a whole page, or what is left before
// the total the site gave last), else asked of the site after the pause when a page was asked
// for before.
OrStop<PurchasesRead> nextPage(HttpClient& client, const Settings& settings,
                               const Endpoints& endpoints, StoredPages<EventRecord>& stored,
                               std::int64_t pageNumber, std::int64_t offset, int& requests) {
    const std::optional<std::int64_t> total = stored.chain.current.total;
    const std::optional<std::size_t> wanted =
        total ? std::optional<std::size_t>(
                    std::size_t(std::clamp(*total - offset, std::int64_t{0}, pageSize)))
              : std::nullopt;
    if (auto events = pageFromStore(stored, static_cast<int>(pageNumber), wanted))
        return PurchasesRead{purchasePageOf(*events, total.value_or(0))};
    if (requests++ > 0)
        pauseBetweenPages(settings.interval);
    printLine(formatText("开始获取steam第%" PRId64 "页购买历史数据", pageNumber));
    const OrError<Response> answer =
        getHistoryPage(client, purchaseHistoryUrl(endpoints, offset), "steam");
    if (const Error* failed = errorOf(answer))
        return failedSteamRequest(errorEvent, describe(*failed));
    const Response& response = std::get<Response>(answer);
    OrStop<PurchasePage> read = readPurchasePage(response.body);
    if (const Stop* stop = stopOf(read))
        return *stop;
    return PurchasesRead{std::move(std::get<PurchasePage>(read)), true, response.body};
}

// Keeps a page read from the site; true when the history is to be read again. A page of
// purchases without market events cannot be kept as events: the store keeps nothing more of it.
bool kept(StoredPages<EventRecord>& stored, std::int64_t pageNumber, const PurchasesRead& read,
          bool lastPage) {
    if (!read.fromSite)
        return false;
    std::optional<std::vector<EventRecord>> events = eventRecords(read.page);
    if (!events)
        stopKeeping(stored, "购买历史页面没有市场事件");
    // Kept or not, the page was read from the site and counts among the pages requested.
    return keepPage(stored, static_cast<int>(pageNumber),
                    events.value_or(std::vector<EventRecord>{}),
                    {.reachesEnd = lastPage, .total = read.page.totalCount});
}

// Once paging has ended, the summary line with the total the site gave last.
Reading ended(StoredPages<EventRecord>& stored, bool atHistoryEnd, std::int64_t reportedTotal,
              const Tables& tables) {
    if (pagesEnded(stored, atHistoryEnd))
        return Reading::again;
    printLine(formatText("steam历史总记录数是%" PRId64 "条 总金额$%.2f", reportedTotal,
                         tables.purchaseTotal / 100.0));
    return Reading::done;
}

OrStop<Reading> readPages(HttpClient& client, const Settings& settings, const Endpoints& endpoints,
                          Tables& tables, StoredPages<EventRecord>& stored, int& requests) {
    PurchasePage pageBefore;
    for (std::int64_t pageNumber = 1, offset = 0;; ++pageNumber, offset += pageSize) {
        OrStop<PurchasesRead> next =
            nextPage(client, settings, endpoints, stored, pageNumber, offset, requests);
        if (const Stop* stop = stopOf(next))
            return *stop;
        PurchasesRead& read = std::get<PurchasesRead>(next);
        if (MaybeStop stop = purchasePagingStop(read.page, offset, pageBefore, read.body)) {
            if (read.fromSite)
                return *stop;
            // Stored pages that no site would serve one after the other.
            (void)stored::settle(stored, {.mismatch = "本地记录的页面不连贯"});
            return Reading::again;
        }
        const std::int64_t reportedTotal = read.page.totalCount;
        const bool older = recordPurchases(read.page, settings, tables);
        const bool historyEnds = offset + pageSize >= reportedTotal;
        if (kept(stored, pageNumber, read, historyEnds))
            return Reading::again;
        if (older || historyEnds)
            return ended(stored, historyEnds, reportedTotal, tables);
        pageBefore = std::move(read.page);
    }
}

MaybeStop readSteamHistory(HttpClient& steamClient, const Settings& settings,
                           const Endpoints& endpoints, const std::string& apiKey, Tables& tables,
                           HistoryStore* store) {
    printLine("开始获取steam数据");
    if (MaybeStop stop = tradeHistory(steamClient, settings, endpoints, apiKey, tables, store))
        return stop;
    StoredPages<EventRecord> stored = storedPages<EventRecord>(
        store, "steam市场记录", HistoryKind::marketEvents, std::size_t(pageSize), true);
    int requests = 0;
    return readThrough(
        [&] { return readPages(steamClient, settings, endpoints, tables, stored, requests); },
        [&] {
            tables.purchasePrices.clear();
            tables.purchaseTotal = 0;
        });
}

} // namespace

MaybeStop steamHistory(HttpClient& steamClient, const Settings& settings,
                       const Endpoints& endpoints, const std::string& apiKey, Tables& tables,
                       HistoryStore* store) {
    return stopIfMemoryRunsOut(
        [&] { return readSteamHistory(steamClient, settings, endpoints, apiKey, tables, store); });
}

} // namespace skinledger

// The BUFF sell history: pages of 100 sales, newest first, read until the window's start is passed
// or the site says there is nothing more.
#include "history/buff_history.hpp"

#include <cinttypes>

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/masked_key.hpp"
#include "common/out_of_memory.hpp"
#include "common/tables/hash_slots.hpp"
#include "common/text/format_text.hpp"
#include "history/paging.hpp"
#include "history/stored_pages.hpp"

namespace skinledger {

namespace {

// The values that tell one sale from another, each preceded by its length so that no two sets
// of values give the same key.
std::string saleKey(const BuffRow& row) {
    std::string key;
    for (const std::string* value :
         {&row.item.assetID, &row.item.buffLink, &row.priceText, &row.item.tradeTime})
        key += std::to_string(value->size()) + ':' + *value;
    return key;
}

// Every row of the pages read so far, by a 64-bit hash of all its values: a site that serves its
// pages in a circle (1, 2, 1, 2, ...) shows a page of nothing but rows read before, where a history
// that moves on while it is read shows rows read before only at the top of a page. Hashes, not the
// rows themselves, keep the memory of a long history small; two rows sharing a hash by chance
// matter only if every row of a page does.
struct RowsRead {
    HashSlots slots;
    std::vector<std::uint64_t> hashes; // numbered as the slots number them
};

std::uint64_t rowHash(const BuffRow& row) {
    return std::hash<std::string>{}(saleKey(row) + std::to_string(row.item.marketName.size()) +
                                    ':' + row.item.marketName);
}

HashSlots::Probe probeFor(const RowsRead& rowsRead, std::uint64_t hash) {
    return rowsRead.slots.probe(static_cast<std::uint32_t>(hash), [&](std::uint32_t entry) {
        return rowsRead.hashes[entry] == hash;
    });
}

// Whether every row of the page was read on an earlier page; the rows are then remembered.
bool allReadBefore(const BuffRows& rows, RowsRead& rowsRead) {
    std::vector<std::uint64_t> hashes;
    for (const OrStop<BuffRow>& entry : rows)
        if (const BuffRow* row = std::get_if<BuffRow>(&entry))
            hashes.push_back(rowHash(*row));
    bool all = !hashes.empty();
    for (const std::uint64_t hash : hashes)
        all = probeFor(rowsRead, hash).entry != HashSlots::absent && all;
    for (const std::uint64_t hash : hashes) {
        const HashSlots::Probe ended = probeFor(rowsRead, hash);
        if (ended.entry != HashSlots::absent)
            continue;
        rowsRead.slots.add(ended, static_cast<std::uint32_t>(hash));
        rowsRead.hashes.push_back(hash);
    }
    return all;
}

Stop pagesInACircle(int pageNumber) {
    return Stop{.message = "buff返回的出售历史页面与前面读过的页面重复(翻页异常)，请稍后重试",
                .event = Event{
                    LogLevel::error,
                    {{"error", formatText("page %d holds only rows of earlier pages", pageNumber)}},
                    "buffHistory error"}};
}

// True when the sale is one already appended in this run, which is then not appended again.
bool readBefore(const BuffRow& row, SalesRead& salesRead) {
    if (row.item.assetID.empty())
        return false;
    return !salesRead.insert(saleKey(row)).second;
}

void reportRepeatedSales(int pageNumber, std::int64_t repeated) {
    printLine(formatText("buff第%d页有%" PRId64
                         "条出售记录在前面的页面已经读到(读取期间有新的出售)，"
                         "没有重复计入",
                         pageNumber, repeated));
    logEvent(LogLevel::info, {{"pageNum", std::int64_t{pageNumber}}, {"repeated", repeated}},
             "repeated buff sales");
}

Stop pageLimitStop(int pageLimit) {
    return Stop{
        .message = formatText("buff出售记录读了%d页还没有读完，超出了利润表能容纳的行数，"
                              "请缩小buffStart到buffEnd的时间范围后重试",
                              pageLimit),
        .event = Event{LogLevel::error,
                       {{"error", formatText("no end of the history after %d pages", pageLimit)}},
                       "buffHistory error"}};
}

// The rows of a page as the history store keeps them: the values of each row read, up to the first
// that cannot be read, each link without the site's origin.
std::vector<SaleRecord> saleRecords(const BuffRows& rows, const Endpoints& endpoints) {
    std::vector<SaleRecord> records;
    for (const OrStop<BuffRow>& entry : rows) {
        const BuffRow* row = std::get_if<BuffRow>(&entry);
        if (row == nullptr)
            break;
        records.push_back({.assetID = row->item.assetID,
                           .marketName = row->item.marketName,
                           .link = row->item.buffLink.substr(endpoints.buffOrigin.size()),
                           .priceText = row->priceText,
                           .timeText = row->item.tradeTime});
    }
    return records;
}

// One page of the history: its rows from the store or from the site, or the end of the history.
struct PageRead {
    BuffRows rows;
    bool fromSite = false;
    bool historyEnds = false;
};

// The page from the store when it holds it; else asked of the site, after the pause when a page
// was asked for before.
OrStop<PageRead> nextPage(HttpClient& client, const Settings& settings, const Endpoints& endpoints,
                          StoredPages<SaleRecord>& stored, int pageNumber, int& requests) {
    if (std::optional<std::vector<SaleRecord>> records = pageFromStore(stored, pageNumber)) {
        PageRead page{.historyEnds = records->empty()};
        for (SaleRecord& record : *records)
            page.rows.push_back(buffRowOf(std::move(record), endpoints));
        return page;
    }
    if (requests++ > 0)
        pauseBetweenPages(settings.interval);
    printLine(formatText("正在获取buff第%d页的历史记录", pageNumber));
    const OrError<Response> answer =
        getHistoryPage(client, buffPageUrl(endpoints, pageNumber), "buff");
    // Without this stop, a lost connection would read as a page past the end, page after page.
    if (const Error* failed = errorOf(answer))
        return Stop{.message = formatText("buff记录获取异常，请稍后重试 错误代码:%s",
                                          maskSecrets(describe(*failed)).c_str())};
    const Response& response = std::get<Response>(answer);
    if (endOfHistory(response.body))
        return PageRead{.fromSite = true, .historyEnds = true};
    OrStop<BuffRows> rows = buffPage(response.body, endpoints);
    if (const Stop* stop = stopOf(rows))
        return *stop;
    return PageRead{.rows = std::move(std::get<BuffRows>(rows)), .fromSite = true};
}

// The history's end: an end marker read from the site is kept like any page.
Reading ended(StoredPages<SaleRecord>& stored, const PageRead& page, int pageNumber) {
    if (page.fromSite && page.historyEnds &&
        keepPage(stored, pageNumber, {}, PageFacts{.reachesEnd = true}))
        return Reading::again;
    return pagesEnded(stored, page.historyEnds) ? Reading::again : Reading::done;
}

OrStop<Reading> readPages(HttpClient& client, const Settings& settings, const Endpoints& endpoints,
                          Tables& tables, int pageLimit, StoredPages<SaleRecord>& stored,
                          int& requests) {
    BuffRows previous;
    SalesRead salesRead;
    RowsRead rowsRead;
    for (int pageNumber = 1;; ++pageNumber) {
        if (pageNumber > pageLimit)
            return pageLimitStop(pageLimit);
        OrStop<PageRead> read = nextPage(client, settings, endpoints, stored, pageNumber, requests);
        if (const Stop* stop = stopOf(read))
            return *stop;
        PageRead& page = std::get<PageRead>(read);
        if (page.historyEnds)
            return ended(stored, page, pageNumber);
        // A site that serves the same page for every page number would be read for ever, and its
        // sales counted again on every page; a real history moves on from page to page.
        if (page.rows == previous)
            return notSellHistoryPage();
        if (allReadBefore(page.rows, rowsRead))
            return pagesInACircle(pageNumber);
        OrStop<RecordedRows> recorded = recordBuffRows(page.rows, settings, salesRead, tables);
        if (const Stop* stop = stopOf(recorded))
            return *stop;
        const auto [last, repeated] = std::get<RecordedRows>(recorded);
        if (repeated > 0)
            reportRepeatedSales(pageNumber, repeated);
        if (page.fromSite &&
            keepPage(stored, pageNumber, saleRecords(page.rows, endpoints), PageFacts{}))
            return Reading::again;
        if (last)
            return ended(stored, page, pageNumber);
        previous = std::move(page.rows);
    }
}

} // namespace

// Either end itself always counts, even in a window whose end lies before its start.
bool checkTime(const PointInTime& time, const PointInTime& start, const PointInTime& end) {
    return time == start || time == end || (time > start && time < end);
}

OrStop<RecordedRows> recordBuffRows(const BuffRows& rows, const Settings& settings,
                                    SalesRead& salesRead, Tables& tables) {
    RecordedRows recorded;
    for (const OrStop<BuffRow>& entry : rows) {
        if (const Stop* stop = stopOf(entry))
            return *stop;
        const BuffRow& row = std::get<BuffRow>(entry);
        if (!row.time) {
            printLine("获取不到相关数据，将跳过此条");
            continue;
        }
        if (checkTime(*row.time, settings.buffStart, settings.buffEnd)) {
            if (readBefore(row, salesRead))
                ++recorded.repeated;
            else
                tables.buffItems.push_back(row.item);
        }
        if (*row.time < settings.buffStart) {
            recorded.ended = true;
            break;
        }
    }
    return recorded;
}

namespace {

MaybeStop readBuffHistory(HttpClient& buffClient, const Settings& settings,
                          const Endpoints& endpoints, Tables& tables, int pageLimit,
                          HistoryStore* store) {
    StoredPages<SaleRecord> stored =
        storedPages<SaleRecord>(store, "buff出售记录", HistoryKind::buffSales, buffPageSize, true);
    int requests = 0;
    return readThrough(
        [&] {
            return readPages(buffClient, settings, endpoints, tables, pageLimit, stored, requests);
        },
        [&] { tables.buffItems.clear(); });
}

} // namespace

MaybeStop buffHistory(HttpClient& buffClient, const Settings& settings, const Endpoints& endpoints,
                      Tables& tables, int pageLimit, HistoryStore* store) {
    return stopIfMemoryRunsOut(
        [&] { return readBuffHistory(buffClient, settings, endpoints, tables, pageLimit, store); });
}

} // namespace skinledger

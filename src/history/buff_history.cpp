// The BUFF sell history: pages of 100 sales, newest first, read until the window's start is passed
// or the site says there is nothing more.
#include "history/buff_history.hpp"

#include <array>
#include <charconv>
#include <cinttypes>
#include <cmath>

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/html/html.hpp"
#include "common/masked_key.hpp"
#include "common/out_of_memory.hpp"
#include "common/tables/hash_slots.hpp"
#include "common/text/format_text.hpp"
#include "common/time/parse_local_time.hpp"
#include "history/paging.hpp"

namespace skinledger {

namespace {

// The rows: "//tbody[@class=\"list_tb_csgo\"]//tr".
constexpr ElementTest rowTable = {"tbody", "class", "list_tb_csgo"};
constexpr const char* rowName = "tr";
constexpr const char* endMarker = "暂无数据";

// A query asked of every row, answered by its first match in the row: its XPath form, which a stop
// message names; the element it looks for; with `inside`, the element of that name inside one
// passing the test; with `attr`, the match's attribute rather than its text.
struct RowQuery {
    const char* expr;
    ElementTest test;
    const char* inside = nullptr;
    const char* attr = nullptr;
};

enum Query : std::size_t { nameQuery, linkQuery, assetQuery, priceQuery, timeQuery, queryCount };

constexpr RowQuery rowQueries[queryCount] = {
    {"//span[@class=\"textOne\"]", {"span", "class", "textOne"}},
    {"//div[@class=\"name-cont\"]//a", {"div", "class", "name-cont"}, "a", "href"},
    {"//div[@data-origin=\"selling-history\"]",
     {"div", "data-origin", "selling-history"},
     nullptr,
     "data-assetid"},
    {"//span[@data-original-currency=\"CNY\"]",
     {"span", "data-original-currency", "CNY"},
     nullptr,
     "data-price"},
    {"//td[@class=\"c_Gray t_Left\"]", {"td", "class", "c_Gray t_Left"}},
};
// The link, the asset id and the price text are taken in this order on purpose: the first missing
// element is the one named in the stop message.
constexpr Query attrQueries[] = {linkQuery, assetQuery, priceQuery};

// What a row's queries found: for each, whether it matched and the match's attribute or its text
// (untrimmed).
struct RowFinds {
    std::array<bool, queryCount> found{};
    std::array<std::string, queryCount> values;
};

// The rows of a page and their queries' first matches, gathered while the page is parsed. An
// element lies inside another when it starts while the other is open, so each query and row needs
// no more than the depths of the elements open.
class RowReading final : public HtmlEvents {
public:
    std::vector<RowFinds> rows;
    // What tells a whole page from one cut short: every row table ended by its own end tag, and
    // the document by its own "</html>".
    bool rowTableLeftOpen = false;
    bool htmlClosed = false;

    void start(const HtmlElement& element) override {
        const bool html = element.name == "html";
        // Outside the rows only the row tables and their rows count: most of a page is passed by.
        if (openRows.empty() && element.name != rowTable.name && element.name != rowName) {
            open.push_back(Opened{.html = html});
            return;
        }
        const std::size_t depth = open.size() + 1;
        const bool row = rowTables > 0 && element.name == rowName;
        if (row) {
            openRows.push_back({rows.size(), depth, {}});
            rows.emplace_back();
        }
        for (OpenRow& openRow : openRows)
            findIn(openRow, element, depth);
        Opened opened{.row = row, .rowTable = element.passes(rowTable), .html = html};
        rowTables += opened.rowTable ? 1 : 0;
        for (std::size_t q = 0; q < queryCount; ++q)
            if (rowQueries[q].inside != nullptr && element.passes(rowQueries[q].test)) {
                outerDepths[q].push_back(depth);
                opened.outer[q] = true;
            }
        open.push_back(opened);
    }

    void end(ElementEnd how) override {
        const std::size_t depth = open.size();
        const Opened closed = open.back();
        open.pop_back();
        rowTables -= closed.rowTable ? 1 : 0;
        rowTableLeftOpen |= closed.rowTable && how != ElementEnd::ownTag;
        htmlClosed |= closed.html && how == ElementEnd::ownTag;
        for (std::size_t q = 0; q < queryCount; ++q)
            if (closed.outer[q])
                outerDepths[q].pop_back();
        for (OpenRow& row : openRows)
            for (std::size_t& textDepth : row.textDepths)
                if (textDepth == depth)
                    textDepth = 0;
        if (closed.row)
            openRows.pop_back();
    }

    void text(std::string_view text) override {
        for (const OpenRow& row : openRows)
            for (std::size_t q = 0; q < queryCount; ++q)
                if (row.textDepths[q] != 0)
                    rows[row.index].values[q] += text;
    }

private:
    struct Opened {
        bool row = false;
        bool rowTable = false;
        bool html = false;
        std::array<bool, queryCount> outer{};
    };
    struct OpenRow {
        std::size_t index;
        std::size_t depth;
        // Per text query, the depth of its match while it is open, else 0.
        std::array<std::size_t, queryCount> textDepths;
    };
    std::vector<Opened> open;
    std::vector<OpenRow> openRows;
    std::size_t rowTables = 0;
    // Per query with `inside`, the depths of the open elements passing its test.
    std::array<std::vector<std::size_t>, queryCount> outerDepths;

    // The element as a match of each query the row has no match for yet; the row itself counts.
    void findIn(OpenRow& row, const HtmlElement& element, std::size_t depth) {
        RowFinds& finds = rows[row.index];
        for (std::size_t q = 0; q < queryCount; ++q) {
            const RowQuery& query = rowQueries[q];
            if (finds.found[q])
                continue;
            const bool match = query.inside == nullptr
                                   ? element.passes(query.test)
                                   : element.name == query.inside && !outerDepths[q].empty() &&
                                         outerDepths[q].back() >= row.depth;
            if (!match)
                continue;
            finds.found[q] = true;
            if (query.attr != nullptr)
                finds.values[q] = element.attribute(query.attr).value_or("");
            else
                row.textDepths[q] = depth;
        }
    }
};

std::string textOf(const RowFinds& finds, Query query) {
    return std::string(trimWhiteSpace(finds.values[query]));
}

// Neither sales nor the end marker: a sign-in page, an error page or a changed site. Going on would
// ask for the next page for ever, or report a partial history as if it were complete.
Stop notSellHistoryPage() {
    return Stop{.message =
                    "buff返回的不是出售历史记录页面，请重新导出buff的cookie后重试，或稍后再试"};
}

// A page that breaks off where a row ends, its connection closed cleanly (HTTP/1.1 without a
// length, an HTTP/2 stream ended early), parses as well as a whole one: taken whole, the sales
// after the cut would be missing from the workbook without a word. A whole sell history page
// closes its rows' table with "</tbody>" and ends with "</html>".
MaybeStop cutPageStop(const RowReading& reading, std::size_t bytes) {
    const char* problem = reading.rowTableLeftOpen ? "whose rows' table is not closed by its own "
                                                     "end tag"
                          : !reading.htmlClosed    ? "that ends before its closing </html>"
                                                   : nullptr;
    if (problem == nullptr)
        return std::nullopt;
    return Stop{.message = "buff返回的出售历史页面不完整(可能是连接中断)，请稍后重试",
                .event =
                    Event{LogLevel::error,
                          {{"error", "page of " + std::to_string(bytes) + " bytes " + problem}},
                          "buffHistory error"}};
}

// The stop that names the first element of the row's attributes that it lacks, if any.
MaybeStop missingElement(const RowFinds& finds) {
    for (const Query query : attrQueries)
        if (!finds.found[query])
            return Stop{.message = std::string("获取不到相关信息 请联系开发人员 expr:") +
                                   rowQueries[query].expr + " attr:" + rowQueries[query].attr};
    return std::nullopt;
}

OrStop<BuffRow> readRow(RowFinds& finds, const Endpoints& endpoints) {
    if (MaybeStop stop = missingElement(finds))
        return *stop;
    std::string& link = finds.values[linkQuery];
    std::string& priceText = finds.values[priceQuery];
    std::string timeText = textOf(finds, timeQuery);
    const bool skipped = link.empty() || priceText.empty() || timeText.empty();
    BuffRow read{.item =
                     BuffItem{
                         .assetID = std::move(finds.values[assetQuery]),
                         .buffPrice = buffPriceOf(priceText),
                         .marketName = textOf(finds, nameQuery),
                         .tradeTime = std::move(timeText),
                         .buffLink = endpoints.buffOrigin + link,
                     },
                 .priceText = std::move(priceText)};
    if (skipped)
        return read;
    read.time = parseLocalTime(read.item.tradeTime);
    if (!read.time)
        return Stop{.message = formatText("无法识别buff的交易时间: %s 请联系开发人员",
                                          read.item.tradeTime.c_str())};
    return read;
}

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

} // namespace

bool endOfHistory(std::string_view pageText) {
    return pageText.find(endMarker) != std::string_view::npos;
}

// Either end itself always counts, even in a window whose end lies before its start.
bool checkTime(const PointInTime& time, const PointInTime& start, const PointInTime& end) {
    return time == start || time == end || (time > start && time < end);
}

double buffPriceOf(std::string_view priceText) {
    // A leading plus sign is a number's sign like any other; from_chars only knows the minus.
    if (priceText.size() > 1 && priceText[0] == '+' && priceText[1] != '-')
        priceText.remove_prefix(1);
    double price = 0;
    const char* end = priceText.data() + priceText.size();
    auto [stop, error] = std::from_chars(priceText.data(), end, price);
    if (error != std::errc() || stop != end || !std::isfinite(price))
        return 0;
    return price;
}

std::string buffPageUrl(const Endpoints& endpoints, int pageNumber) {
    return endpoints.buffOrigin +
           formatText("/market/sell_order/history?game=csgo&state=success&page_num=%d&page_size=%d",
                      pageNumber, buffPageSize);
}

OrStop<BuffRows> buffPage(std::string_view pageText, const Endpoints& endpoints) {
    RowReading reading;
    readHtml(pageText, reading);
    if (reading.rows.empty())
        return notSellHistoryPage();
    if (MaybeStop cut = cutPageStop(reading, pageText.size()))
        return *cut;
    BuffRows read;
    for (RowFinds& row : reading.rows) {
        read.push_back(readRow(row, endpoints));
        if (stopOf(read.back()))
            break;
    }
    return read;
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
                          const Endpoints& endpoints, Tables& tables, int pageLimit) {
    BuffRows previous;
    SalesRead salesRead;
    RowsRead rowsRead;
    for (int pageNumber = 1;; ++pageNumber) {
        if (pageNumber > pageLimit)
            return pageLimitStop(pageLimit);
        if (pageNumber > 1)
            pauseBetweenPages(settings.interval);
        printLine(formatText("正在获取buff第%d页的历史记录", pageNumber));
        const OrError<Response> answer =
            getHistoryPage(buffClient, buffPageUrl(endpoints, pageNumber), "buff");
        // Without this stop, a lost connection would read as a page past the end, page after page.
        if (const Error* failed = errorOf(answer))
            return Stop{.message = formatText("buff记录获取异常，请稍后重试 错误代码:%s",
                                              maskSecrets(describe(*failed)).c_str())};
        const Response& response = std::get<Response>(answer);
        if (endOfHistory(response.body))
            return std::nullopt;
        OrStop<BuffRows> page = buffPage(response.body, endpoints);
        if (const Stop* stop = stopOf(page))
            return *stop;
        BuffRows& rows = std::get<BuffRows>(page);
        // A site that serves the same page for every page number would be read for ever, and its
        // sales counted again on every page; a real history moves on from page to page.
        if (rows == previous)
            return notSellHistoryPage();
        if (allReadBefore(rows, rowsRead))
            return pagesInACircle(pageNumber);
        OrStop<RecordedRows> recorded = recordBuffRows(rows, settings, salesRead, tables);
        if (const Stop* stop = stopOf(recorded))
            return *stop;
        const auto [ended, repeated] = std::get<RecordedRows>(recorded);
        if (repeated > 0)
            reportRepeatedSales(pageNumber, repeated);
        if (ended)
            return std::nullopt;
        previous = std::move(rows);
    }
}

} // namespace

MaybeStop buffHistory(HttpClient& buffClient, const Settings& settings, const Endpoints& endpoints,
                      Tables& tables, int pageLimit) {
    return stopIfMemoryRunsOut(
        [&] { return readBuffHistory(buffClient, settings, endpoints, tables, pageLimit); });
}

} // namespace skinledger

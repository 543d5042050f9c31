// The BUFF sell history: pages of 100 sales, newest first, read until the window's start is passed
// or the site says there is nothing more.
#include "history/buff_history.hpp"

#include <array>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <iterator>

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/format_text.hpp"
#include "common/html.hpp"
#include "common/masked_key.hpp"
#include "common/parse_local_time.hpp"
#include "history/paging.hpp"

namespace skinledger {

namespace {

// The rows: "//tbody[@class=\"list_tb_csgo\"]//tr".
constexpr ElementTest rowTable = {"tbody", "class", "list_tb_csgo"};
constexpr const char* endMarker = "暂无数据";

// A query asked of every row: its XPath form, which a stop message names, and the same query as
// the row walk answers it. With `inside`, the element of that name inside one passing the test.
struct RowQuery {
    const char* expr;
    ElementTest test;
    const char* inside = nullptr;
};

constexpr RowQuery nameQuery = {"//span[@class=\"textOne\"]", {"span", "class", "textOne"}};
constexpr RowQuery timeQuery = {"//td[@class=\"c_Gray t_Left\"]", {"td", "class", "c_Gray t_Left"}};

struct AttrQuery {
    RowQuery query;
    const char* attr;
};

// The link, the asset id and the price text, taken in this order on purpose: the first missing
// element is the one named in the stop message.
constexpr AttrQuery attrQueries[] = {
    {{"//div[@class=\"name-cont\"]//a", {"div", "class", "name-cont"}, "a"}, "href"},
    {{"//div[@data-origin=\"selling-history\"]", {"div", "data-origin", "selling-history"}},
     "data-assetid"},
    {{"//span[@data-original-currency=\"CNY\"]", {"span", "data-original-currency", "CNY"}},
     "data-price"},
};
using RowAttrs = std::array<std::string, std::size(attrQueries)>;

xmlNode* firstMatch(xmlNode* row, const RowQuery& query) {
    return query.inside == nullptr ? firstElement(row, query.test)
                                   : firstElementInside(row, query.test, query.inside);
}

std::string textOf(xmlNode* row, const RowQuery& query) {
    const xmlNode* match = firstMatch(row, query);
    return match == nullptr ? std::string() : nodeText(match);
}

// Neither sales nor the end marker: a sign-in page, an error page or a changed site. Going on would
// ask for the next page for ever, or report a partial history as if it were complete.
Stop notSellHistoryPage() {
    return Stop{.message =
                    "buff返回的不是出售历史记录页面，请重新导出buff的cookie后重试，或稍后再试"};
}

// The row's attributes, or the stop that names the first element it lacks.
OrStop<RowAttrs> rowAttrs(xmlNode* row) {
    RowAttrs values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const AttrQuery& query = attrQueries[i];
        const xmlNode* match = firstMatch(row, query.query);
        if (match == nullptr)
            return Stop{.message = std::string("获取不到相关信息 请联系开发人员 expr:") +
                                   query.query.expr + " attr:" + query.attr};
        values[i] = nodeAttr(match, query.attr);
    }
    return values;
}

OrStop<BuffRow> readRow(xmlNode* row, const Endpoints& endpoints) {
    std::string name = textOf(row, nameQuery);
    OrStop<RowAttrs> attrs = rowAttrs(row);
    if (const Stop* stop = stopOf(attrs))
        return *stop;
    auto& [link, assetID, priceText] = std::get<RowAttrs>(attrs);
    std::string timeText = textOf(row, timeQuery);
    const bool skipped = link.empty() || priceText.empty() || timeText.empty();
    BuffRow read{.item =
                     BuffItem{
                         .assetID = std::move(assetID),
                         .buffPrice = buffPriceOf(priceText),
                         .marketName = std::move(name),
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
    HtmlDocument document = parseHtml(pageText);
    const std::vector<xmlNode*> rows = elementsInside(documentNode(document), rowTable, "tr");
    if (rows.empty())
        return notSellHistoryPage();
    BuffRows read;
    for (xmlNode* row : rows) {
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

MaybeStop buffHistory(HttpClient& buffClient, const Settings& settings, const Endpoints& endpoints,
                      Tables& tables, int pageLimit) {
    BuffRows previous;
    SalesRead salesRead;
    for (int pageNumber = 1;; ++pageNumber) {
        if (pageNumber > pageLimit)
            return pageLimitStop(pageLimit);
        if (pageNumber > 1)
            pauseBetweenPages(settings.interval);
        printLine(formatText("正在获取buff第%d页的历史记录", pageNumber));
        Response response = get(buffClient, buffPageUrl(endpoints, pageNumber));
        // Without this stop, a lost connection would read as a page past the end, page after page.
        if (!response.error.empty())
            return Stop{.message = formatText("buff记录获取异常，请稍后重试 错误代码:%s",
                                              maskSecrets(response.error).c_str())};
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

} // namespace skinledger

// One BUFF sell history page read into its rows: the rows' table found as the page is parsed,
// each row's values taken by the queries of a row, and a page taken only whole.
#include "history/buff_page.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "common/event_log.hpp"
#include "common/html/html.hpp"
#include "common/text/format_text.hpp"
#include "common/time/parse_local_time.hpp"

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
    return buffRowOf(
        SaleRecord{
            .assetID = std::move(finds.values[assetQuery]),
            .marketName = textOf(finds, nameQuery),
            .link = std::move(finds.values[linkQuery]),
            .priceText = std::move(finds.values[priceQuery]),
            .timeText = textOf(finds, timeQuery),
        },
        endpoints);
}

} // namespace

// Neither sales nor the end marker: a sign-in page, an error page or a changed site. Going on would
// ask for the next page for ever, or report a partial history as if it were complete.
Stop notSellHistoryPage() {
    return Stop{.message =
                    "buff返回的不是出售历史记录页面，请重新导出buff的cookie后重试，或稍后再试"};
}

OrStop<BuffRow> buffRowOf(SaleRecord values, const Endpoints& endpoints) {
    const bool skipped = values.link.empty() || values.priceText.empty() || values.timeText.empty();
    BuffRow read{.item =
                     BuffItem{
                         .assetID = std::move(values.assetID),
                         .buffPrice = buffPriceOf(values.priceText),
                         .marketName = std::move(values.marketName),
                         .tradeTime = std::move(values.timeText),
                         .buffLink = endpoints.buffOrigin + values.link,
                     },
                 .priceText = std::move(values.priceText)};
    if (skipped)
        return read;
    read.time = parseLocalTime(read.item.tradeTime);
    if (!read.time)
        return Stop{.message = formatText("无法识别buff的交易时间: %s 请联系开发人员",
                                          read.item.tradeTime.c_str())};
    return read;
}

bool endOfHistory(std::string_view pageText) {
    return pageText.find(endMarker) != std::string_view::npos;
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

} // namespace skinledger

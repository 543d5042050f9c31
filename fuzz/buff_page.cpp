// The BUFF sell history page reader: any bytes as a page. A page gives its rows or one stop; the
// rows end at the first that stops the run; every sale links to the BUFF site and has the time
// text it was read from. The same rows read again add only the sales without an asset id: the
// others are counted as read before, never appended twice. Each row's queries, answered by
// walking the row, find what their XPath form finds first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

#include "common/html.hpp"
#include "common/parse_local_time.hpp"
#include "history/buff_history.hpp"

using namespace skinledger;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Asia/Shanghai", 1);
    // Skipped rows print a line each; libFuzzer reports on standard error.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
        dup2(null, STDOUT_FILENO);
    return 0;
}

namespace {

// The rows recorded twice with one memory of the sales read: the second time appends only the
// sales without an asset id, and counts each of the others that the first time appended.
void recordTwice(const BuffRows& rows) {
    static const Settings settings = [] {
        Settings window;
        window.buffStart = *parseLocalTime("2023-01-01 00:00:00");
        window.buffEnd = *parseLocalTime("2023-12-31 23:59:59");
        return window;
    }();
    Tables tables;
    SalesRead salesRead;
    const OrStop<RecordedRows> first = recordBuffRows(rows, settings, salesRead, tables);
    const BuffItemList appended = tables.buffItems;
    const OrStop<RecordedRows> second = recordBuffRows(rows, settings, salesRead, tables);
    if (stopOf(first) || stopOf(second)) {
        if (stopOf(first) == nullptr || stopOf(second) == nullptr)
            std::abort();
        return;
    }
    std::int64_t withID = 0;
    for (const BuffItemView item : appended)
        withID += item.assetID.empty() ? 0 : 1;
    const RecordedRows& again = std::get<RecordedRows>(second);
    if (again.ended != std::get<RecordedRows>(first).ended ||
        again.repeated != withID + std::get<RecordedRows>(first).repeated ||
        tables.buffItems.size() != appended.size() * 2 - static_cast<std::size_t>(withID))
        std::abort();
    for (std::size_t at = appended.size(); at < tables.buffItems.size(); ++at)
        if (!tables.buffItems[at].assetID.empty())
            std::abort();
}

// The row walk that reads the page finds, in every row, what the XPath form of each query finds
// first.
void walkAgreesWithXPath(std::string_view text) {
    struct Query {
        const char* expr;
        ElementTest test;
        const char* inside;
    };
    static const Query queries[] = {
        {"//span[@class=\"textOne\"]", {"span", "class", "textOne"}, nullptr},
        {"//td[@class=\"c_Gray t_Left\"]", {"td", "class", "c_Gray t_Left"}, nullptr},
        {"//div[@class=\"name-cont\"]//a", {"div", "class", "name-cont"}, "a"},
        {"//div[@data-origin=\"selling-history\"]",
         {"div", "data-origin", "selling-history"},
         nullptr},
        {"//span[@data-original-currency=\"CNY\"]",
         {"span", "data-original-currency", "CNY"},
         nullptr},
    };
    const HtmlDocument document = parseHtml(text);
    const std::vector<xmlNode*> rows =
        selectNodes(documentNode(document), "//tbody[@class=\"list_tb_csgo\"]//tr");
    if (elementsInside(documentNode(document), {"tbody", "class", "list_tb_csgo"}, "tr") != rows)
        std::abort();
    for (xmlNode* row : rows)
        for (const Query& query : queries) {
            const std::vector<xmlNode*> matches = selectNodes(row, query.expr);
            const xmlNode* walked = query.inside == nullptr
                                        ? firstElement(row, query.test)
                                        : firstElementInside(row, query.test, query.inside);
            if (walked != (matches.empty() ? nullptr : matches.front()))
                std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Endpoints endpoints = fixedEndpoints();
    walkAgreesWithXPath(text);
    const OrStop<BuffRows> page = buffPage(text, endpoints);
    if (const Stop* stop = stopOf(page)) {
        if (stop->message.empty() || !stop->endsLine)
            std::abort();
        return 0;
    }
    const BuffRows& rows = std::get<BuffRows>(page);
    if (rows.empty())
        std::abort();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (stopOf(rows[at])) {
            if (at + 1 != rows.size())
                std::abort();
            continue;
        }
        const BuffRow& row = std::get<BuffRow>(rows[at]);
        if (!row.item.buffLink.starts_with(endpoints.buffOrigin))
            std::abort();
        if (row.time && row.item.tradeTime.empty())
            std::abort();
    }
    // The check for a page repeated: a page is the same as itself.
    if (!(rows == rows))
        std::abort();
    recordTwice(rows);
    return 0;
}

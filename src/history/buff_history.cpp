// The BUFF sell history: pages of 100 sales, newest first, read until the window's start is passed
// or the site says there is nothing more.
#include "history/buff_history.hpp"

#include <charconv>
#include <cmath>

#include "common/console.hpp"
#include "common/html.hpp"
#include "common/parse_local_time.hpp"
#include "common/wait_exit.hpp"
#include "history/paging.hpp"

namespace {

constexpr const char* rowExpr = "//tbody[@class=\"list_tb_csgo\"]//tr";
constexpr const char* endMarker = "暂无数据";
constexpr const char* olderThanStart = "交易时间小于初时时间";

struct RowValues {
    std::string name, link, assetID, priceText, timeText;
};

// Taken in this order on purpose: the first missing element is the one named in the stop message.
RowValues readRow(xmlNode* row) {
    RowValues values;
    values.name = getText(row, "//span[@class=\"textOne\"]");
    values.link = getNodeAttr(row, "//div[@class=\"name-cont\"]//a", "href");
    values.assetID = getNodeAttr(row, "//div[@data-origin=\"selling-history\"]", "data-assetid");
    values.priceText = getNodeAttr(row, "//span[@data-original-currency=\"CNY\"]", "data-price");
    values.timeText = getText(row, "//td[@class=\"c_Gray t_Left\"]");
    return values;
}

PointInTime rowTime(const std::string& timeText) {
    std::optional<PointInTime> time = parseLocalTime(timeText);
    if (!time) {
        printLine(formatText("无法识别buff的交易时间: %s 请联系开发人员", timeText.c_str()));
        waitExit();
    }
    return *time;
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
                      pageNumber, 100);
}

std::optional<std::string> buffPage(std::string_view pageText, const Settings& settings,
                                    const Endpoints& endpoints, Tables& tables) {
    HtmlDocument document = parseHtml(pageText);
    xmlNode* root = documentNode(document);
    const std::vector<xmlNode*> rows = selectNodes(root, rowExpr);
    // Neither sales nor the end marker: a sign-in page, an error page or a changed site. Going on
    // would ask for the next page for ever, or report a partial history as if it were complete.
    if (rows.empty()) {
        printLine("buff返回的不是出售历史记录页面，请重新导出buff的cookie后重试，或稍后再试");
        waitExit();
    }
    for (xmlNode* row : rows) {
        RowValues values = readRow(row);
        if (values.link.empty() || values.priceText.empty() || values.timeText.empty()) {
            printLine("获取不到相关数据，将跳过此条");
            continue;
        }
        const PointInTime time = rowTime(values.timeText);
        if (checkTime(time, settings.buffStart, settings.buffEnd)) {
            tables.buffItems.push_back(BuffItem{
                .assetID = std::move(values.assetID),
                .buffPrice = buffPriceOf(values.priceText),
                .marketName = std::move(values.name),
                .tradeTime = std::move(values.timeText),
                .buffLink = endpoints.buffOrigin + values.link,
            });
        }
        if (time < settings.buffStart)
            return olderThanStart;
    }
    return std::nullopt;
}

void buffHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                 Tables& tables) {
    for (int pageNumber = 1;; ++pageNumber) {
        if (pageNumber > 1)
            pauseBetweenPages(settings.interval);
        printLine(formatText("正在获取buff第%d页的历史记录", pageNumber));
        Response response = get(sessions.buffClient, buffPageUrl(endpoints, pageNumber));
        // Without this stop, a lost connection would read as a page past the end, page after page.
        if (!response.error.empty()) {
            printLine(
                formatText("buff记录获取异常，请稍后重试 错误代码:%s", response.error.c_str()));
            waitExit();
        }
        if (endOfHistory(response.body))
            return;
        if (buffPage(response.body, settings, endpoints, tables))
            return;
    }
}

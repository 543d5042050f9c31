// The BUFF sell history, read page by page into buffItems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

// One table row of a sell history page: the sale as the row shows it, and its time; no time when
// the row lacks its link, price or time text and is skipped.
struct BuffRow {
    BuffItem item;
    std::string priceText; // as the row shows it, before it is read as a number
    std::optional<PointInTime> time;
    bool operator==(const BuffRow&) const = default;
};

// The rows of a page in order, each read or the stop it makes; a stop ends the list.
using BuffRows = std::vector<OrStop<BuffRow>>;

// The site's end-of-list marker, anywhere in the page text.
bool endOfHistory(std::string_view pageText);
bool checkTime(const PointInTime& time, const PointInTime& start, const PointInTime& end);
// A price text read as a decimal real; 0 for text that is no finite number.
double buffPriceOf(std::string_view priceText);
// The rows of a sell history page, asked for in every request.
inline constexpr int buffPageSize = 100;

// The address of one sell history page.
std::string buffPageUrl(const Endpoints& endpoints, int pageNumber);
// The rows of one sell history page; a page without such rows is a stop, and so is one that is
// not whole: its rows' table not closed by its own end tag, or no closing "</html>". A row that
// lacks an element, or whose time text cannot be read, is a stop in its place.
OrStop<BuffRows> buffPage(std::string_view pageText, const Endpoints& endpoints);
// The sales appended so far in a run, each by its asset id, link, price text and time text.
using SalesRead = std::unordered_set<std::string>;

struct RecordedRows {
    bool ended = false;        // a sale older than buffStart ended the paging
    std::int64_t repeated = 0; // sales in the window left out as read before
    bool operator==(const RecordedRows&) const = default;
};

// Takes a page's rows in order: a skipped row prints its line, a sale in the window is appended
// unless it was read before; the rows after a sale older than buffStart are not looked at. A sale
// landing while pages are read moves the history down a row, so the next page starts with the
// last sale of the page before; a sale without an asset id cannot be told from another one with
// the same values and is always appended.
OrStop<RecordedRows> recordBuffRows(const BuffRows& rows, const Settings& settings,
                                    SalesRead& salesRead, Tables& tables);
// Pages enough to fill a workbook, and one more: a history still going on after them cannot be
// written whole, and a site that serves new pages for ever must not be read for ever.
constexpr int buffPageLimit(std::int64_t saleRows) {
    return static_cast<int>((saleRows + buffPageSize - 1) / buffPageSize + 1);
}
MaybeStop buffHistory(HttpClient& buffClient, const Settings& settings, const Endpoints& endpoints,
                      Tables& tables, int pageLimit = buffPageLimit(maxSheetRows - 1));

} // namespace skinledger

// The BUFF sell history, read page by page into buffItems.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "history/buff_page.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"
#include "store/history_store.hpp"

namespace skinledger {

// Whether the time lies in the window from start to end, both included.
bool checkTime(const PointInTime& time, const PointInTime& start, const PointInTime& end);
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
// With the history store, the pages it holds are taken from it and the pages read are kept in it.
MaybeStop buffHistory(HttpClient& buffClient, const Settings& settings, const Endpoints& endpoints,
                      Tables& tables, int pageLimit = buffPageLimit(maxSheetRows - 1),
                      HistoryStore* store = nullptr);

} // namespace skinledger

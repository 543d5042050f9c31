// The BUFF sell history, read page by page into buffItems.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.hpp"
#include "common/stop.hpp"
#include "common/tables.hpp"
#include "sessions/endpoints.hpp"
#include "sessions/http_client.hpp"

namespace skinledger {

// One table row of a sell history page: the sale as the row shows it, and its time; no time when
// the row lacks its link, price or time text and is skipped.
struct BuffRow {
    BuffItem item;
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
// The address of one sell history page (100 rows a page).
std::string buffPageUrl(const Endpoints& endpoints, int pageNumber);
// The rows of one sell history page; a page without such rows is a stop. A row that lacks an
// element, or whose time text cannot be read, is a stop in its place.
OrStop<BuffRows> buffPage(std::string_view pageText, const Endpoints& endpoints);
// Takes a page's rows in order: a skipped row prints its line, a sale in the window is appended.
// True once a sale older than buffStart ends the paging; the rows after it are not looked at.
OrStop<bool> recordBuffRows(const BuffRows& rows, const Settings& settings, Tables& tables);
MaybeStop buffHistory(HttpClient& buffClient, const Settings& settings, const Endpoints& endpoints,
                      Tables& tables);

} // namespace skinledger

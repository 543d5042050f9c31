// One BUFF sell history page read into its rows, each with the sale it shows and its time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/stop.hpp"
#include "common/tables/tables.hpp"
#include "common/time/point_in_time.hpp"
#include "net/endpoints.hpp"
#include "store/records.hpp"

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

// A row from its values as the page shows them (also as the history store keeps them): the sale
// with its link after the site's origin, and its time read from its time text, or none when its
// link, price or time text is empty and it is skipped; a time text that cannot be read is a stop
// in its place.
OrStop<BuffRow> buffRowOf(SaleRecord values, const Endpoints& endpoints);
// The site's end-of-list marker, anywhere in the page text.
bool endOfHistory(std::string_view pageText);
// A price text read as a decimal real; 0 for text that is no finite number.
double buffPriceOf(std::string_view priceText);
// The rows of a sell history page, asked for in every request.
inline constexpr int buffPageSize = 100;

// Neither sales nor the end marker: a sign-in page, an error page or a changed site.
Stop notSellHistoryPage();
// The address of one sell history page.
std::string buffPageUrl(const Endpoints& endpoints, int pageNumber);
// The rows of one sell history page; a page without such rows is a stop, and so is one that is
// not whole: its rows' table not closed by its own end tag, or no closing "</html>". A row that
// lacks an element, or whose time text cannot be read, is a stop in its place.
OrStop<BuffRows> buffPage(std::string_view pageText, const Endpoints& endpoints);

} // namespace skinledger

// The BUFF sell history, read page by page into buffItems.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/settings.hpp"
#include "history/tables.hpp"
#include "sessions/sessions.hpp"

// The site's end-of-list marker, anywhere in the page text.
bool endOfHistory(std::string_view pageText);
bool checkTime(const PointInTime& time, const PointInTime& start, const PointInTime& end);
// A price text read as a decimal real; 0 for text that is no finite number.
double buffPriceOf(std::string_view priceText);
// The address of one sell history page (100 rows a page).
std::string buffPageUrl(const Endpoints& endpoints, int pageNumber);
// Appends the page's sales in the window; the stop signal once a sale is older than buffStart.
// A page without sell history rows stops the run, as does a time text that cannot be read.
std::optional<std::string> buffPage(std::string_view pageText, const Settings& settings,
                                    const Endpoints& endpoints, Tables& tables);
void buffHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                 Tables& tables);

// The BUFF sell history, read page by page into buffItems.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/settings.hpp"
#include "history/tables.hpp"
#include "sessions/sessions.hpp"

bool checkTime(const PointInTime& time, const PointInTime& start, const PointInTime& end);
// Appends the page's sales in the window; the stop signal once a sale is older than buffStart.
std::optional<std::string> buffPage(std::string_view pageText, const Settings& settings,
                                    const Endpoints& endpoints, Tables& tables);
void buffHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                 Tables& tables);

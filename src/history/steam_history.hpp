// The Steam stage: the trade history, then the market purchase history.
#pragma once

#include <string_view>

#include "app/settings.hpp"
#include "history/tables.hpp"
#include "sessions/sessions.hpp"

// Records the page's purchases; true when every one of them is older than steamStart.
bool steamPage(std::string_view pageText, const Settings& settings, Tables& tables);
void steamHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                  Tables& tables);

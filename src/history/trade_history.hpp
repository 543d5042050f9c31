// The Steam trade history through the Web API: what the user gave away, and the class names.
#pragma once

#include "app/settings.hpp"
#include "history/tables.hpp"
#include "sessions/sessions.hpp"

void tradeHistory(Sessions& sessions, const Settings& settings, const Endpoints& endpoints,
                  Tables& tables);

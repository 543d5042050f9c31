// Proof that each cookie file carries a logged-in session; picks up the nickname and the API key.
#pragma once

#include "history/tables.hpp"
#include "sessions/sessions.hpp"

void checkBuffAccount(Sessions& sessions, const Endpoints& endpoints, Tables& tables);
void checkSteamAccount(Sessions& sessions, const Endpoints& endpoints, Tables& tables);

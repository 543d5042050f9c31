// Placeholder until this stage is built.
#include "sessions/account_checks.hpp"

void checkBuffAccount(Sessions&, const Endpoints&, Tables&) {}
void checkSteamAccount(Sessions&, const Endpoints&, Tables&) {}

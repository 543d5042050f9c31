// The browser cookie exports turned into the two clients' jars.
#pragma once

#include "sessions/sessions.hpp"

void buffCookies(Sessions& sessions, const Endpoints& endpoints);
void steamCookies(Sessions& sessions, const Endpoints& endpoints);

// Placeholder until this stage is built.
#include "sessions/cookie_files.hpp"

void buffCookies(Sessions&, const Endpoints&) {}
void steamCookies(Sessions&, const Endpoints&) {}

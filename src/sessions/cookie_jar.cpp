// Placeholder until this stage is built.
#include "sessions/cookie_jar.hpp"

void putFileCookie(CookieJar&, std::string_view, std::string_view, std::string_view,
                   std::string_view, std::string_view) {}
void putSetCookie(CookieJar&, std::string_view, std::string_view, std::int64_t) {}
std::string cookieHeader(const CookieJar&, std::string_view, std::int64_t) {
    return {};
}

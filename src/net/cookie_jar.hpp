// Cookie storage as RFC 6265 describes it, bounded as a browser's; cookies are taken without a
// public-suffix list, and one whose domain is a public suffix is never sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace skinledger {

struct StoredCookie {
    std::string name;
    std::string value;
    std::string domain; // lower case, no leading dot
    std::string path;   // begins with "/"
    bool hostOnly = true;
    bool secure = false;
    bool httpOnly = false;
    bool persistent = false;
    std::int64_t expiresUnix = 0; // for persistent cookies
    bool fromExport = false;      // put in from the user's cookie file, or in its place since
    std::uint64_t order = 0;      // when first put in; keeps equal-path cookies in that order
    std::uint64_t lastUse = 0;    // when last put in or sent
    std::size_t slotHash = 0;     // of name and path: with the domain, what makes the cookie's slot
};

// As many cookies as a browser keeps. Past a bound, expired cookies go first, then a site's least
// recently used, and the export's cookies, which the run depends on, only when they alone are more.
inline constexpr std::size_t cookiesPerDomain = 180;
inline constexpr std::size_t cookiesPerJar = 3000;

struct CookieJar {
    // By domain: a request's cookies lie under its host and the domains above it, and the bound
    // of each domain is kept there.
    std::unordered_map<std::string, std::vector<StoredCookie>> domains;
    std::size_t count = 0;
    std::uint64_t clock = 0; // one tick per cookie put in and per request served
};

// A cookie from an export file, put in as if the origin's root page had set it; a domain that the
// origin's host does not match is dropped silently. A secure one is sent over HTTPS only.
void putFileCookie(CookieJar& jar, std::string_view originUrl, std::string_view domain,
                   std::string_view name, std::string_view value, std::string_view path,
                   bool secure = false);
// A Set-Cookie header received in answer to a request for requestUrl.
void putSetCookie(CookieJar& jar, std::string_view requestUrl, std::string_view setCookie,
                  std::int64_t nowUnix);
// The Cookie header value for a request ("" when no cookie applies): longer paths first, equal
// paths in the order first put in. A cookie whose domain is a public suffix ("com") is left out.
// The cookies sent count as used, and the expired ones met on the way are removed.
std::string cookieHeader(CookieJar& jar, std::string_view requestUrl, std::int64_t nowUnix);

} // namespace skinledger

// Cookie storage as RFC 6265 describes it; cookies are taken without a public-suffix list, and one
// whose domain is a public suffix is never sent.
#pragma once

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
    std::uint64_t order = 0;      // when first put in; keeps equal-path cookies in that order
};

struct CookieJar {
    std::vector<StoredCookie> cookies;
    std::uint64_t nextOrder = 0;
    // Where each name, domain and path sits in `cookies`: a cookie export of many thousand
    // cookies goes in without a search of the whole jar per cookie.
    std::unordered_map<std::string, std::size_t> slots;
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
std::string cookieHeader(const CookieJar& jar, std::string_view requestUrl, std::int64_t nowUnix);

} // namespace skinledger

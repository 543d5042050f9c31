// Cookie storage as RFC 6265 describes it: file cookies go in as the site's root page would set
// them, response cookies by the Set-Cookie rules, and the Cookie header lists longer paths first,
// equal paths in the order first put in. Cookies are taken without a public-suffix list, but one
// whose domain is a public suffix is never sent.
#include "net/cookie_jar.hpp"

#include <algorithm>
#include <functional>
#include <libpsl.h>
#include <limits>
#include <optional>

#include "common/text/ascii.hpp"
#include "net/cookie_date.hpp"
#include "net/url_parts.hpp"

namespace skinledger {

namespace {

constexpr std::int64_t latestExpiry = std::numeric_limits<std::int64_t>::max();
// What a purge leaves of a site's cookies: browsers purge a few at once, so that a flood costs one
// pass per few cookies rather than per cookie.
constexpr std::size_t domainKeeps = 150;
constexpr std::size_t jarKeeps = 2700;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// RFC 6265 5.1.3: the host equals the domain, or is a name (not an address) below it.
bool domainMatches(std::string_view host, std::string_view domain) {
    if (host == domain)
        return true;
    return !isIpAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

// A cookie for ".com" or ".com.cn" would go to every site below it: to the Steam Web API, and
// after a redirect to any other site. The list is libpsl's own, built in; a name under a top-level
// domain it does not know counts as a suffix too, as browsers take it.
bool isPublicSuffix(const std::string& domain) {
    static const psl_ctx_t* const list = psl_builtin();
    return psl_is_public_suffix(list, domain.c_str()) != 0;
}

// RFC 6265 5.1.4.
bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.starts_with(cookiePath))
        return false;
    return cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/';
}

// The domains whose cookies a request to the host may carry (RFC 6265 5.1.3): the host and, for a
// name, every domain above it.
std::vector<std::string> domainsOf(const std::string& host) {
    std::vector<std::string> domains{host};
    if (isIpAddress(host))
        return domains;
    for (std::size_t dot = host.find('.'); dot != std::string::npos; dot = host.find('.', dot + 1))
        if (dot + 1 < host.size())
            domains.push_back(host.substr(dot + 1));
    return domains;
}

// RFC 6265 5.1.4: the directory of the request path.
std::string defaultPath(std::string_view requestPath) {
    if (!requestPath.starts_with('/'))
        return "/";
    std::size_t last = requestPath.rfind('/');
    return last == 0 ? "/" : std::string(requestPath.substr(0, last));
}

// A domain written in a file or a Domain attribute, made comparable; nothing when unusable.
std::optional<std::string> canonicalDomain(std::string_view domain) {
    if (domain.starts_with('.'))
        domain.remove_prefix(1);
    if (domain.empty() || domain.starts_with('.') || domain.ends_with('.') || !isAscii(domain))
        return std::nullopt;
    return toLowerAscii(domain);
}

bool expired(const StoredCookie& cookie, std::int64_t nowUnix) {
    return cookie.persistent && cookie.expiresUnix <= nowUnix;
}

using Cookies = std::vector<StoredCookie>;

// Removes the cookies the test picks, in one pass over the domain's.
template <typename Picked> void removeFrom(CookieJar& jar, Cookies& cookies, Picked picked) {
    const auto kept = std::remove_if(cookies.begin(), cookies.end(), picked);
    jar.count -= static_cast<std::size_t>(cookies.end() - kept);
    cookies.erase(kept, cookies.end());
}

// A domain's cookies are kept in no order: the last one takes the place of the one removed.
void removeAt(CookieJar& jar, Cookies& cookies, Cookies::iterator at) {
    if (at != cookies.end() - 1)
        *at = std::move(cookies.back());
    cookies.pop_back();
    --jar.count;
}

// The order of eviction: expired cookies are gone before it is asked. A site's cookies go before
// the export's, which the run depends on; within each, the least recently used first.
bool evictedBefore(const StoredCookie* a, const StoredCookie* b) {
    if (a->fromExport != b->fromExport)
        return b->fromExport;
    return a->lastUse != b->lastUse ? a->lastUse < b->lastUse : a->order < b->order;
}

// Of the cookies over their bound, a site's go until `keep` are left, the export's only as far as
// the bound needs. Which to remove, in address order.
std::vector<const StoredCookie*> evicted(std::vector<const StoredCookie*> cookies, std::size_t keep,
                                         std::size_t bound) {
    const auto site = static_cast<std::size_t>(std::count_if(
        cookies.begin(), cookies.end(), [](const StoredCookie* c) { return !c->fromExport; }));
    const std::size_t fromSite = std::min(site, cookies.size() - std::min(keep, cookies.size()));
    const std::size_t left = cookies.size() - fromSite;
    const std::size_t count = fromSite + (left > bound ? left - bound : 0);
    std::nth_element(cookies.begin(), cookies.begin() + static_cast<std::ptrdiff_t>(count),
                     cookies.end(), evictedBefore);
    cookies.resize(count);
    std::sort(cookies.begin(), cookies.end(), std::less<>());
    return cookies;
}

void removeEvicted(CookieJar& jar, Cookies& cookies,
                   const std::vector<const StoredCookie*>& chosen) {
    removeFrom(jar, cookies, [&chosen](const StoredCookie& c) {
        return std::binary_search(chosen.begin(), chosen.end(), &c, std::less<>());
    });
}

std::vector<const StoredCookie*> addressesOf(const Cookies& cookies) {
    std::vector<const StoredCookie*> addresses;
    for (const StoredCookie& cookie : cookies)
        addresses.push_back(&cookie);
    return addresses;
}

// An export over the bound on its own (no browser's is) loses its least recently used, one by one.
void purgeDomain(CookieJar& jar, Cookies& cookies, std::int64_t nowUnix) {
    removeFrom(jar, cookies, [nowUnix](const StoredCookie& c) { return expired(c, nowUnix); });
    if (cookies.size() <= cookiesPerDomain)
        return;
    if (std::all_of(cookies.begin(), cookies.end(),
                    [](const StoredCookie& c) { return c.fromExport; })) {
        removeAt(jar, cookies,
                 std::min_element(cookies.begin(), cookies.end(),
                                  [](const StoredCookie& a, const StoredCookie& b) {
                                      return evictedBefore(&a, &b);
                                  }));
        return;
    }
    removeEvicted(jar, cookies, evicted(addressesOf(cookies), domainKeeps, cookiesPerDomain));
}

void purgeJar(CookieJar& jar, std::int64_t nowUnix) {
    for (auto& [domain, cookies] : jar.domains)
        removeFrom(jar, cookies, [nowUnix](const StoredCookie& c) { return expired(c, nowUnix); });
    if (jar.count > cookiesPerJar) {
        std::vector<const StoredCookie*> all;
        for (const auto& [domain, cookies] : jar.domains)
            for (const StoredCookie& cookie : cookies)
                all.push_back(&cookie);
        const std::vector<const StoredCookie*> chosen =
            evicted(std::move(all), jarKeeps, cookiesPerJar);
        for (auto& [domain, cookies] : jar.domains)
            removeEvicted(jar, cookies, chosen);
    }
    std::erase_if(jar.domains, [](const auto& entry) { return entry.second.empty(); });
}

// The cookie of the same name and path, its domain being the same; the hashes spare comparing
// names that differ.
Cookies::iterator slotOf(Cookies& cookies, const StoredCookie& cookie) {
    return std::find_if(cookies.begin(), cookies.end(), [&cookie](const StoredCookie& present) {
        return present.slotHash == cookie.slotHash && present.name == cookie.name &&
               present.path == cookie.path;
    });
}

// A cookie in the same slot as an earlier one takes its place and its insertion order, and a slot
// the export filled stays the export's; an expired one only removes the earlier one. False when
// the slot is empty.
bool storeInItsSlot(CookieJar& jar, StoredCookie& cookie, std::int64_t nowUnix) {
    const std::hash<std::string> hash;
    cookie.slotHash = hash(cookie.name) * 31 + hash(cookie.path);
    const auto domain = jar.domains.find(cookie.domain);
    if (domain == jar.domains.end())
        return false;
    Cookies& cookies = domain->second;
    const auto present = slotOf(cookies, cookie);
    if (present == cookies.end())
        return false;
    if (expired(cookie, nowUnix)) {
        removeAt(jar, cookies, present);
        if (cookies.empty())
            jar.domains.erase(domain);
        return true;
    }
    cookie.order = present->order;
    cookie.fromExport = cookie.fromExport || present->fromExport;
    cookie.lastUse = ++jar.clock;
    *present = std::move(cookie);
    return true;
}

// Past a bound, expired cookies go first, then the least recently used.
void store(CookieJar& jar, StoredCookie cookie, std::int64_t nowUnix) {
    if (storeInItsSlot(jar, cookie, nowUnix) || expired(cookie, nowUnix))
        return;
    cookie.order = cookie.lastUse = ++jar.clock;
    Cookies& cookies = jar.domains[cookie.domain];
    cookies.push_back(std::move(cookie));
    ++jar.count;
    if (cookies.size() > cookiesPerDomain)
        purgeDomain(jar, cookies, nowUnix);
    if (jar.count > cookiesPerJar)
        purgeJar(jar, nowUnix);
}

// Max-Age: an optional "-" and digits; a huge value means "never" rather than an overflow.
std::optional<std::int64_t> parseMaxAge(std::string_view text, std::int64_t nowUnix) {
    const bool negative = text.starts_with('-');
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return std::nullopt;
    if (negative)
        return std::numeric_limits<std::int64_t>::min();
    std::int64_t seconds = 0;
    for (char c : digits) {
        if (seconds > (latestExpiry - nowUnix) / 10)
            return latestExpiry;
        seconds = seconds * 10 + (c - '0');
    }
    if (seconds == 0)
        return std::numeric_limits<std::int64_t>::min();
    return seconds > latestExpiry - nowUnix ? latestExpiry : nowUnix + seconds;
}

struct CookieAttributes {
    std::optional<std::int64_t> expires, maxAge;
    std::optional<std::string> domain, path;
    bool secure = false;
    bool httpOnly = false;
};

void readAttribute(std::string_view attribute, std::int64_t nowUnix, CookieAttributes& into) {
    std::size_t equals = attribute.find('=');
    const std::string name = toLowerAscii(trimBlanks(attribute.substr(0, equals)));
    const std::string_view value = equals == std::string_view::npos
                                       ? std::string_view{}
                                       : trimBlanks(attribute.substr(equals + 1));
    if (name == "expires") {
        if (auto when = parseCookieDate(value))
            into.expires = when;
    } else if (name == "max-age") {
        if (auto when = parseMaxAge(value, nowUnix))
            into.maxAge = when;
    } else if (name == "domain") {
        into.domain = std::string(value);
    } else if (name == "path") {
        into.path = std::string(value);
    } else if (name == "secure") {
        into.secure = true;
    } else if (name == "httponly") {
        into.httpOnly = true;
    }
}

// Bytes that would break the Cookie header or split a pair are left out when sending.
std::string headerSafe(std::string_view text, bool isName) {
    std::string result;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ';' || (isName && c == '='))
            continue;
        result += c;
    }
    return result;
}

} // namespace

void putFileCookie(CookieJar& jar, std::string_view originUrl, std::string_view domain,
                   std::string_view name, std::string_view value, std::string_view path,
                   bool secure) {
    std::optional<UrlParts> origin = parseUrl(originUrl);
    if (!origin)
        return;
    StoredCookie cookie{.name = std::string(name),
                        .value = std::string(value),
                        .secure = secure,
                        .fromExport = true};
    if (domain.empty()) {
        cookie.domain = origin->host;
    } else {
        std::optional<std::string> canonical = canonicalDomain(domain);
        if (!canonical || !domainMatches(origin->host, *canonical))
            return;
        cookie.domain = *canonical;
        cookie.hostOnly = false;
    }
    cookie.path = path.starts_with('/') ? std::string(path) : "/";
    store(jar, std::move(cookie), 0);
}

void putSetCookie(CookieJar& jar, std::string_view requestUrl, std::string_view setCookie,
                  std::int64_t nowUnix) {
    std::optional<UrlParts> request = parseUrl(requestUrl);
    if (!request)
        return;
    std::size_t semicolon = setCookie.find(';');
    std::string_view pair = setCookie.substr(0, semicolon);
    std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
        return;
    StoredCookie cookie{.name = std::string(trimBlanks(pair.substr(0, equals))),
                        .value = std::string(trimBlanks(pair.substr(equals + 1)))};
    if (cookie.name.empty())
        return;

    CookieAttributes attributes;
    while (semicolon != std::string_view::npos) {
        std::size_t next = setCookie.find(';', semicolon + 1);
        readAttribute(setCookie.substr(semicolon + 1, next - semicolon - 1), nowUnix, attributes);
        semicolon = next;
    }

    if (attributes.maxAge || attributes.expires) {
        cookie.persistent = true;
        cookie.expiresUnix = attributes.maxAge ? *attributes.maxAge : *attributes.expires;
    }
    cookie.domain = request->host;
    if (attributes.domain && !attributes.domain->empty()) {
        std::optional<std::string> canonical = canonicalDomain(*attributes.domain);
        if (!canonical || !domainMatches(request->host, *canonical))
            return;
        cookie.domain = *canonical;
        cookie.hostOnly = false;
    }
    const bool explicitPath = attributes.path && attributes.path->starts_with('/');
    cookie.path = explicitPath ? *attributes.path : defaultPath(request->path);
    cookie.secure = attributes.secure;
    cookie.httpOnly = attributes.httpOnly;
    store(jar, std::move(cookie), nowUnix);
}

std::string cookieHeader(CookieJar& jar, std::string_view requestUrl, std::int64_t nowUnix) {
    std::optional<UrlParts> request = parseUrl(requestUrl);
    if (!request)
        return {};
    std::vector<StoredCookie*> chosen;
    for (const std::string& domain : domainsOf(request->host)) {
        const auto found = jar.domains.find(domain);
        if (found == jar.domains.end())
            continue;
        Cookies& cookies = found->second;
        removeFrom(jar, cookies, [nowUnix](const StoredCookie& c) { return expired(c, nowUnix); });
        const bool publicSuffix = isPublicSuffix(domain);
        for (StoredCookie& cookie : cookies)
            if ((cookie.hostOnly ? request->host == domain : !publicSuffix) &&
                pathMatches(request->path, cookie.path) &&
                (!cookie.secure || request->scheme == "https"))
                chosen.push_back(&cookie);
    }
    const std::uint64_t used = ++jar.clock;
    for (StoredCookie* cookie : chosen)
        cookie->lastUse = used;
    std::stable_sort(chosen.begin(), chosen.end(), [](const auto* a, const auto* b) {
        return a->path.size() != b->path.size() ? a->path.size() > b->path.size()
                                                : a->order < b->order;
    });
    std::string header;
    for (const StoredCookie* cookie : chosen) {
        std::string name = headerSafe(cookie->name, true);
        std::string value = headerSafe(cookie->value, false);
        if (name.empty() && value.empty())
            continue;
        if (!header.empty())
            header += "; ";
        // A cookie without a name goes out as its bare value, as browsers send it.
        header += name.empty() ? value : name + "=" + value;
    }
    return header;
}

} // namespace skinledger

// Cookie storage as RFC 6265 describes it: file cookies go in as the site's root page would set
// them, response cookies by the Set-Cookie rules, and the Cookie header lists longer paths first,
// equal paths in the order first put in. Cookies are taken without a public-suffix list, but one
// whose domain is a public suffix is never sent.
#include "net/cookie_jar.hpp"

#include <algorithm>
#include <array>
#include <libpsl.h>
#include <limits>
#include <optional>

#include "common/text/ascii.hpp"
#include "common/time/point_in_time.hpp"
#include "net/url_parts.hpp"

namespace skinledger {

namespace {

constexpr std::int64_t latestExpiry = std::numeric_limits<std::int64_t>::max();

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

// Name, domain and path, each but the last with its length so that no two slots share a key.
std::string slotKey(const StoredCookie& cookie) {
    return std::to_string(cookie.name.size()) + ":" + cookie.name +
           std::to_string(cookie.domain.size()) + ":" + cookie.domain + cookie.path;
}

bool expired(const StoredCookie& cookie, std::int64_t nowUnix) {
    return cookie.persistent && cookie.expiresUnix <= nowUnix;
}

// A cookie in the same slot as an earlier one takes its place and its insertion order; an
// expired one only removes the earlier one.
void store(CookieJar& jar, StoredCookie cookie, std::int64_t nowUnix) {
    std::string key = slotKey(cookie);
    const auto old = jar.slots.find(key);
    if (expired(cookie, nowUnix)) {
        if (old == jar.slots.end())
            return;
        const std::size_t at = old->second;
        jar.cookies.erase(jar.cookies.begin() + static_cast<std::ptrdiff_t>(at));
        jar.slots.erase(old);
        for (auto& [slot, position] : jar.slots)
            if (position > at)
                --position;
        return;
    }
    if (old != jar.slots.end()) {
        StoredCookie& present = jar.cookies[old->second];
        cookie.order = present.order;
        present = std::move(cookie);
        return;
    }
    cookie.order = jar.nextOrder++;
    jar.slots.emplace(std::move(key), jar.cookies.size());
    jar.cookies.push_back(std::move(cookie));
}

bool isDateDelimiter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) ||
           (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads minDigits..maxDigits digits at the start of token; the rest must not start with a digit.
std::optional<int> leadingNumber(std::string_view& token, std::size_t minDigits,
                                 std::size_t maxDigits) {
    std::size_t count = 0;
    int value = 0;
    while (count < token.size() && isDigit(token[count]) && count < maxDigits)
        value = value * 10 + (token[count++] - '0');
    if (count < minDigits || (count < token.size() && isDigit(token[count])))
        return std::nullopt;
    token.remove_prefix(count);
    return value;
}

struct DateParts {
    std::optional<std::array<int, 3>> time;
    std::optional<int> day, month, year;
};

bool readTime(std::string_view token, DateParts& parts) {
    std::array<int, 3> hms{};
    for (int i = 0; i < 3; ++i) {
        auto number = leadingNumber(token, 1, 2);
        if (!number)
            return false;
        hms[i] = *number;
        if (i < 2) {
            if (!token.starts_with(':'))
                return false;
            token.remove_prefix(1);
        }
    }
    parts.time = hms;
    return true;
}

std::optional<int> monthOf(std::string_view token) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3)
        return std::nullopt;
    std::string prefix = toLowerAscii(token.substr(0, 3));
    for (int i = 0; i < 12; ++i)
        if (prefix == months[i])
            return i + 1;
    return std::nullopt;
}

void readDateToken(std::string_view token, DateParts& parts) {
    if (!parts.time && readTime(token, parts))
        return;
    std::string_view rest = token;
    if (!parts.day)
        if (auto day = leadingNumber(rest, 1, 2)) {
            parts.day = day;
            return;
        }
    if (!parts.month)
        if (auto month = monthOf(token)) {
            parts.month = month;
            return;
        }
    rest = token;
    if (!parts.year)
        parts.year = leadingNumber(rest, 2, 4);
}

// RFC 6265 5.1.1, as Unix seconds.
std::optional<std::int64_t> parseCookieDate(std::string_view text) {
    DateParts parts;
    std::size_t start = 0;
    while (start < text.size()) {
        while (start < text.size() && isDateDelimiter(text[start]))
            ++start;
        std::size_t end = start;
        while (end < text.size() && !isDateDelimiter(text[end]))
            ++end;
        if (end > start)
            readDateToken(text.substr(start, end - start), parts);
        start = end;
    }
    if (!parts.time || !parts.day || !parts.month || !parts.year)
        return std::nullopt;
    int year = *parts.year;
    year += year >= 70 && year <= 99 ? 1900 : year <= 69 ? 2000 : 0;
    const auto [hour, minute, second] = *parts.time;
    if (year < 1601 || hour > 23 || minute > 59 || second > 59 ||
        !isCalendarDay(year, *parts.month, *parts.day))
        return std::nullopt;
    return daysFromCivil(year, *parts.month, *parts.day) * 86400 + hour * 3600 + minute * 60 +
           second;
}

// Max-Age: an optional "-" and digits; a huge value means "never" rather than an overflow.
std::optional<std::int64_t> parseMaxAge(std::string_view text, std::int64_t nowUnix) {
    const bool negative = text.starts_with('-');
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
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
    StoredCookie cookie{.name = std::string(name), .value = std::string(value), .secure = secure};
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

std::string cookieHeader(const CookieJar& jar, std::string_view requestUrl, std::int64_t nowUnix) {
    std::optional<UrlParts> request = parseUrl(requestUrl);
    if (!request)
        return {};
    std::vector<const StoredCookie*> chosen;
    for (const StoredCookie& cookie : jar.cookies) {
        const bool hostFits = cookie.hostOnly ? request->host == cookie.domain
                                              : domainMatches(request->host, cookie.domain) &&
                                                    !isPublicSuffix(cookie.domain);
        if (hostFits && pathMatches(request->path, cookie.path) && !expired(cookie, nowUnix) &&
            (!cookie.secure || request->scheme == "https"))
            chosen.push_back(&cookie);
    }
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

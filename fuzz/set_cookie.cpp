// The Set-Cookie path of the jar: any header values, one a line, each received in answer to a
// request for one of a few addresses, then the Cookie header the jar sends to each of them. The
// first byte may ask for the lines 200 times under other names, a flood, with time passing.
// A cookie kept has a path that begins with "/" and a lower-case domain without a leading dot; no
// domain holds more than 180 cookies nor the jar more than 3,000, and the export's cookie is never
// evicted; a header never carries a byte that would end it, nor a cookie whose domain is a public
// suffix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include <libpsl.h>

#include "net/cookie_jar.hpp"
#include "support/cookie_header.hpp"

using namespace skinledger;

namespace {

constexpr std::int64_t start = 1677000000;
const char* const addresses[] = {
    "https://buff.163.com/account/api/user/info",
    "https://steamcommunity.com/market/myhistory/render/?query=&start=0",
    "http://store.steampowered.com/login/",
};
// No Set-Cookie header can name a cookie with a ";": only a flood could take this one away.
const char* const exportName = "export;session";

void checkKept(const StoredCookie& cookie) {
    if (!cookie.path.starts_with('/') || cookie.domain.empty() || cookie.domain.starts_with('.'))
        std::abort();
    for (char c : cookie.domain)
        if (c >= 'A' && c <= 'Z')
            std::abort();
}

void checkBounds(const CookieJar& jar) {
    std::size_t count = 0;
    bool exportKept = false;
    for (const auto& [domain, cookies] : jar.domains) {
        if (cookies.size() > cookiesPerDomain)
            std::abort();
        count += cookies.size();
        for (const StoredCookie& cookie : cookies) {
            if (cookie.domain != domain)
                std::abort();
            exportKept = exportKept || cookie.name == exportName;
        }
    }
    if (count != jar.count || count > cookiesPerJar || !exportKept)
        std::abort();
}

// Sent alone, a cookie whose domain is a public suffix goes nowhere.
void checkPublicSuffixes(const CookieJar& jar, std::int64_t now) {
    for (const auto& [domain, cookies] : jar.domains)
        for (const StoredCookie& cookie : cookies) {
            checkKept(cookie);
            if (cookie.hostOnly || !psl_is_public_suffix(psl_builtin(), cookie.domain.c_str()))
                continue;
            for (const char* address : addresses) {
                CookieJar alone{.domains = {{cookie.domain, {cookie}}}, .count = 1};
                if (!cookieHeader(alone, address, now).empty())
                    std::abort();
            }
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Past a domain's bound: 200 rounds of even a single cookie.
    const int rounds = size > 0 && data[0] % 8 == 7 ? 200 : 1;
    CookieJar jar;
    putFileCookie(jar, "https://buff.163.com", ".163.com", exportName, "v", "/");
    std::int64_t now = start;
    for (int round = 0; round < rounds; ++round, ++now) {
        const std::string name = round == 0 ? "" : "r" + std::to_string(round);
        std::string_view lines = input;
        for (std::size_t index = 0; !lines.empty(); ++index) {
            const std::size_t end = lines.find('\n');
            putSetCookie(jar, addresses[index % std::size(addresses)],
                         name + std::string(lines.substr(0, end)), now);
            lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        }
    }
    checkBounds(jar);
    checkPublicSuffixes(jar, now);
    for (const char* address : addresses) {
        if (!isSafeCookieHeader(cookieHeader(jar, address, now)))
            std::abort();
        if (!isSafeCookieHeader(cookieHeader(jar, address, now + 400LL * 24 * 3600)))
            std::abort();
    }
    return 0;
}

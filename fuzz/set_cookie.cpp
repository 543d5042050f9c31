// The Set-Cookie path of the jar: any header values, one a line, each received in answer to a
// request for one of a few addresses, then the Cookie header the jar sends to each of them. A
// cookie kept has a path that begins with "/" and a lower-case domain without a leading dot; a
// header never carries a byte that would end it, nor a cookie whose domain is a public suffix.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include <libpsl.h>

#include "net/cookie_jar.hpp"
#include "support/cookie_header.hpp"

using namespace skinledger;

namespace {

constexpr std::int64_t now = 1677000000;
const char* const addresses[] = {
    "https://buff.163.com/account/api/user/info",
    "https://steamcommunity.com/market/myhistory/render/?query=&start=0",
    "http://store.steampowered.com/login/",
};

void checkKept(const StoredCookie& cookie) {
    if (!cookie.path.starts_with('/') || cookie.domain.empty() || cookie.domain.starts_with('.'))
        std::abort();
    for (char c : cookie.domain)
        if (c >= 'A' && c <= 'Z')
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view lines(reinterpret_cast<const char*>(data), size);
    CookieJar jar;
    for (std::size_t index = 0; !lines.empty(); ++index) {
        const std::size_t end = lines.find('\n');
        putSetCookie(jar, addresses[index % std::size(addresses)], lines.substr(0, end), now);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    for (const StoredCookie& cookie : jar.cookies) {
        checkKept(cookie);
        if (!cookie.hostOnly && psl_is_public_suffix(psl_builtin(), cookie.domain.c_str()))
            for (const char* address : addresses)
                if (!cookieHeader(CookieJar{.cookies = {cookie}}, address, now).empty())
                    std::abort();
    }
    for (const char* address : addresses) {
        if (!isSafeCookieHeader(cookieHeader(jar, address, now)))
            std::abort();
        if (!isSafeCookieHeader(cookieHeader(jar, address, now + 400LL * 24 * 3600)))
            std::abort();
    }
    return 0;
}

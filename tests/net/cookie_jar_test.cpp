// Cookie jar rules in-process: file cookies as the site's root page would set them, Set-Cookie
// attributes, and what the Cookie header of a request holds, in which order.
#include "net/cookie_jar.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace skinledger {

namespace {

const char* const origin = "https://buff.163.com";

struct FileCookie {
    const char* domain;
    const char* name;
    const char* value;
    const char* path;
};

CookieJar jarOf(const std::vector<FileCookie>& cookies) {
    CookieJar jar;
    for (const auto& c : cookies)
        putFileCookie(jar, origin, c.domain, c.name, c.value, c.path);
    return jar;
}

TEST(CookieJarFileCookies, GoInAsTheOriginsRootPageWouldSetThem) {
    struct Case {
        const char* what;
        FileCookie cookie;
        const char* requestUrl;
        const char* expected;
    };
    const Case cases[] = {
        {"parent domain with dot", {".163.com", "a", "1", "/"}, "https://buff.163.com/x", "a=1"},
        {"parent domain, other host below it",
         {".163.com", "a", "1", "/"},
         "https://www.163.com/",
         "a=1"},
        {"parent domain without dot", {"163.com", "a", "1", "/"}, "https://buff.163.com/", "a=1"},
        {"own host in upper case",
         {".BUFF.163.COM", "a", "1", "/"},
         "https://buff.163.com/",
         "a=1"},
        {"sibling host dropped", {"other.163.com", "a", "1", "/"}, "https://buff.163.com/", ""},
        {"foreign domain dropped",
         {".steamcommunity.com", "a", "1", "/"},
         "https://steamcommunity.com/",
         ""},
        {"two leading dots dropped", {"..163.com", "a", "1", "/"}, "https://buff.163.com/", ""},
        {"trailing dot dropped", {"163.com.", "a", "1", "/"}, "https://buff.163.com/", ""},
        {"only a dot dropped", {".", "a", "1", "/"}, "https://buff.163.com/", ""},
        {"non-ASCII dropped", {".bü.163.com", "a", "1", "/"}, "https://buff.163.com/", ""},
        {"no domain: host only", {"", "a", "1", "/"}, "https://buff.163.com/", "a=1"},
        {"no domain: not below the host", {"", "a", "1", "/"}, "https://x.buff.163.com/", ""},
        {"empty path means /", {"", "a", "1", ""}, "https://buff.163.com/account/api", "a=1"},
        {"relative path means /", {"", "a", "1", "market"}, "https://buff.163.com/account", "a=1"},
        {"path below", {"", "a", "1", "/market"}, "https://buff.163.com/market/sell_order", "a=1"},
        {"path itself", {"", "a", "1", "/market"}, "https://buff.163.com/market?x=1", "a=1"},
        {"path prefix is no match",
         {"", "a", "1", "/market"},
         "https://buff.163.com/marketplace",
         ""},
        {"other path", {"", "a", "1", "/market"}, "https://buff.163.com/account/api/user/info", ""},
        {"not secure: sent over http too", {"", "a", "1", "/"}, "http://buff.163.com/", "a=1"},
        {"header-breaking bytes left out",
         {"", "a", "1\r\nX-Injected: 1;b=2", "/"},
         "https://buff.163.com/",
         "a=1X-Injected: 1b=2"},
        {"no name: the bare value", {"", "", "v", "/"}, "https://buff.163.com/", "v"},
        {"no name, no value: nothing", {"", "", "", "/"}, "https://buff.163.com/", ""},
    };
    for (const Case& c : cases) {
        CookieJar jar = jarOf({c.cookie});
        EXPECT_EQ(cookieHeader(jar, c.requestUrl, 0), c.expected) << c.what;
    }
}

TEST(CookieJarFileCookies, SameNameDomainAndPathReplacesKeepingItsPlace) {
    CookieJar jar = jarOf({
        {".163.com", "session", "old", "/"},
        {"", "csrf", "token", "/"},
        {"163.com", "session", "new", ""}, // same slot: replaces the value
        {"", "session", "host-only", "/"}, // host-only: a slot of its own
        {"", "deep", "1", "/market/sell_order"},
        {"", "mid", "2", "/market"},
    });
    EXPECT_EQ(cookieHeader(jar, "https://buff.163.com/market/sell_order/history", 0),
              "deep=1; mid=2; session=new; csrf=token; session=host-only");
    EXPECT_EQ(jar.count, 5u);
}

struct Received {
    const char* requestUrl;
    const char* setCookie;
    std::int64_t now = 1000;
};

TEST(CookieJarSetCookie, AttributesAsRfc6265ReadsThem) {
    struct Case {
        const char* what;
        std::vector<Received> received;
        const char* requestUrl;
        std::int64_t now;
        const char* expected;
    };
    const char* const page = "https://buff.163.com/market/page";
    const Case cases[] = {
        {"default path is the directory",
         {{page, "a=1"}},
         "https://buff.163.com/market/x",
         1000,
         "a=1"},
        {"default path excludes others", {{page, "a=1"}}, "https://buff.163.com/account", 1000, ""},
        {"default path of a top page is /",
         {{"https://buff.163.com/page", "a=1"}},
         "https://buff.163.com/other",
         1000,
         "a=1"},
        {"relative Path means default",
         {{page, "a=1; Path=x"}},
         "https://buff.163.com/other",
         1000,
         ""},
        {"Path=/", {{page, "a=1; Path=/"}}, "https://buff.163.com/other", 1000, "a=1"},
        {"host-only without Domain", {{page, "a=1; Path=/"}}, "https://www.163.com/", 1000, ""},
        {"Domain of a parent",
         {{page, "a=1; Path=/; Domain=.163.com"}},
         "https://www.163.com/",
         1000,
         "a=1"},
        {"empty Domain: host-only",
         {{page, "a=1; Path=/; Domain="}},
         "https://www.163.com/",
         1000,
         ""},
        {"foreign Domain ignored",
         {{page, "a=1; Path=/; Domain=steamcommunity.com"}},
         "https://steamcommunity.com/",
         1000,
         ""},
        {"foreign Domain not kept at all",
         {{page, "a=1; Path=/; Domain=steamcommunity.com"}},
         page,
         1000,
         ""},
        {"Domain on an address",
         {{"http://127.0.0.1/", "a=1; Domain=0.0.1"}},
         "http://127.0.0.1/",
         1000,
         ""},
        {"Secure over https",
         {{page, "a=1; Path=/; Secure"}},
         "https://buff.163.com/",
         1000,
         "a=1"},
        {"Secure not over http", {{page, "a=1; Path=/; Secure"}}, "http://buff.163.com/", 1000, ""},
        {"HttpOnly is sent", {{page, "a=1; Path=/; HttpOnly"}}, page, 1000, "a=1"},
        {"Max-Age keeps it until then", {{page, "a=1; Path=/; Max-Age=100"}}, page, 1099, "a=1"},
        {"Max-Age ends it", {{page, "a=1; Path=/; Max-Age=100"}}, page, 1100, ""},
        {"Expires before the end",
         {{page, "a=1; Path=/; Expires=Wed, 21 Oct 2015 07:28:00 GMT"}},
         page,
         1445412479,
         "a=1"},
        {"Expires at the end",
         {{page, "a=1; Path=/; Expires=Wed, 21 Oct 2015 07:28:00 GMT"}},
         page,
         1445412480,
         ""},
        {"two-digit year",
         {{page, "a=1; Path=/; expires=Sun, 06-Nov-94 08:49:37 GMT", 0}},
         page,
         784111776,
         "a=1"},
        {"Max-Age wins over Expires",
         {{page, "a=1; Path=/; Max-Age=100; Expires=Thu, 01 Jan 1970 00:00:01 GMT"}},
         page,
         1050,
         "a=1"},
        {"invalid date ignored",
         {{page, "a=1; Path=/; Expires=Fri, 30 Feb 2024 00:00:00 GMT"}},
         page,
         1 << 30,
         "a=1"},
        {"Max-Age=0 removes",
         {{page, "a=1; Path=/"}, {page, "a=; Path=/; Max-Age=0"}},
         page,
         1000,
         ""},
        {"past Expires removes",
         {{page, "a=1; Path=/"}, {page, "a=1; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}},
         page,
         1000,
         ""},
        {"no = ignored", {{page, "lonely; Path=/"}}, page, 1000, ""},
        {"empty name ignored", {{page, "=v; Path=/"}}, page, 1000, ""},
        {"blanks trimmed", {{page, "  a = 1 ;  Path = / "}}, "https://buff.163.com/x", 1000, "a=1"},
        {"later attribute wins",
         {{page, "a=1; Path=/market; Path=/"}},
         "https://buff.163.com/x",
         1000,
         "a=1"},
    };
    for (const Case& c : cases) {
        CookieJar jar;
        for (const auto& r : c.received)
            putSetCookie(jar, r.requestUrl, r.setCookie, r.now);
        EXPECT_EQ(cookieHeader(jar, c.requestUrl, c.now), c.expected) << c.what;
    }
}

TEST(CookieJarPublicSuffixes, ACookieForAPublicSuffixIsNeverSent) {
    // Taken from a file or a response alike, but sent nowhere: not to the site, not to another
    // site under the same suffix.
    struct Case {
        const char* origin;
        const char* domain;
        const char* requestUrl;
        const char* expected;
    };
    const Case cases[] = {
        {"https://buff.163.com", ".com", "https://buff.163.com/", ""},
        {"https://buff.163.com", "com", "https://api.steampowered.com/", ""},
        {"https://shop.example.com.cn", ".com.cn", "https://shop.example.com.cn/", ""},
        {"https://shop.example.com.cn", ".cn", "https://shop.example.com.cn/", ""},
        {"https://user.github.io", ".github.io", "https://user.github.io/", ""},
        {"https://buff.fake163.localhost", ".localhost", "https://buff.fake163.localhost/", ""},
        // Registrable domains and hosts go on as before.
        {"https://buff.163.com", ".163.com", "https://buff.163.com/", "a=1"},
        {"https://buff.163.com", "buff.163.com", "https://buff.163.com/", "a=1"},
        {"https://shop.example.com.cn", ".example.com.cn", "https://shop.example.com.cn/", "a=1"},
        {"https://steamcommunity.com", "", "https://steamcommunity.com/", "a=1"},
        {"https://user.github.io", "user.github.io", "https://user.github.io/", "a=1"},
        {"https://buff.fake163.localhost", ".fake163.localhost", "https://buff.fake163.localhost/",
         "a=1"},
    };
    for (const Case& c : cases) {
        CookieJar fromFile;
        putFileCookie(fromFile, c.origin, c.domain, "a", "1", "/");
        EXPECT_EQ(cookieHeader(fromFile, c.requestUrl, 0), c.expected) << c.domain;
        if (*c.domain == '\0')
            continue;
        CookieJar fromResponse;
        putSetCookie(fromResponse, std::string(c.origin) + "/",
                     std::string("a=1; Domain=") + c.domain, 0);
        EXPECT_EQ(cookieHeader(fromResponse, c.requestUrl, 0), c.expected) << c.domain;
    }
}

TEST(CookieJarSetCookie, ReplacingKeepsTheFirstInsertOrder) {
    CookieJar jar;
    putFileCookie(jar, origin, "", "b", "1", "/");
    putSetCookie(jar, "https://buff.163.com/x/page", "a=1; Path=/x", 0);
    putSetCookie(jar, "https://buff.163.com/", "c=1; Path=/", 0);
    putSetCookie(jar, "https://buff.163.com/", "b=2; Path=/", 0);
    EXPECT_EQ(cookieHeader(jar, "https://buff.163.com/x/y", 0), "a=1; b=2; c=1");
}

// The names in a Cookie header, in its order.
std::vector<std::string> namesIn(const std::string& header) {
    std::vector<std::string> names;
    for (std::size_t start = 0; start < header.size();) {
        const std::size_t end = std::min(header.find("; ", start), header.size());
        const std::string pair = header.substr(start, end - start);
        names.push_back(pair.substr(0, pair.find('=')));
        start = end + 2;
    }
    return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A site that floods the jar, as a hostile page may: at most 180 cookies per domain and 3,000 in
// all stay, as in a browser. The cookies of the user's export go last, since the run depends on
// them; of the rest the least recently used go first.
TEST(CookieJarBounds, AFloodKeepsTheExportAndTheNewest) {
    struct Case {
        const char* what;
        int flood;
        std::string (*host)(int); // the host each flooding answer comes from
        const char* setCookie;    // the attributes of each flooding cookie
        const char* checkedAt;    // where the export's cookies and the newest are sent
        const char* firstSentTo;  // where the first flooding cookie would be sent
        std::size_t mostSent;
        std::size_t mostKept;
    };
    const auto buff = [](int) { return std::string("buff.163.com"); };
    const auto many = [](int i) { return "h" + std::to_string(i) + ".163.com"; };
    const Case cases[] = {
        {"one domain", 10'000, buff, "; Domain=163.com; Path=/", "https://www.163.com/",
         "https://www.163.com/", 180, 185},
        {"its host alone", 10'000, buff, "; Path=/", "https://buff.163.com/",
         "https://buff.163.com/", 200, 200},
        {"many hosts", 5'000, many, "; Path=/", "https://h4999.163.com/", "https://h0.163.com/", 21,
         3000},
    };
    for (const Case& c : cases) {
        CookieJar jar;
        for (int i = 0; i < 20; ++i)
            putFileCookie(jar, origin, ".163.com", "export" + std::to_string(i), "v", "/");
        for (int i = 0; i < 5; ++i)
            putFileCookie(jar, origin, "", "host" + std::to_string(i), "v", "/");
        for (int i = 0; i < c.flood; ++i)
            putSetCookie(jar, "https://" + c.host(i) + "/page",
                         "flood" + std::to_string(i) + "=v" + c.setCookie, 1000);
        const std::vector<std::string> sent = namesIn(cookieHeader(jar, c.checkedAt, 1000));
        EXPECT_LE(sent.size(), c.mostSent) << c.what;
        EXPECT_LE(jar.count, c.mostKept) << c.what;
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE(holds(sent, "export" + std::to_string(i))) << c.what << i;
        EXPECT_TRUE(holds(sent, "flood" + std::to_string(c.flood - 1))) << c.what;
        EXPECT_FALSE(holds(namesIn(cookieHeader(jar, c.firstSentTo, 1000)), "flood0")) << c.what;
    }
}

TEST(CookieJarBounds, ExpiredCookiesGoFirstThenTheLeastRecentlySent) {
    const std::string page = "https://buff.163.com/page";
    CookieJar jar;
    for (int i = 0; i < 100; ++i)
        putSetCookie(jar, page, "old" + std::to_string(i) + "=v; Path=/; Max-Age=10", 1000);
    for (int i = 0; i < 80; ++i)
        putSetCookie(jar, page, "live" + std::to_string(i) + "=v; Path=/", 1000);
    // Once the first hundred have expired, the next cookie takes their room, not a live one's.
    putSetCookie(jar, page, "next=v; Path=/", 2000);
    EXPECT_EQ(namesIn(cookieHeader(jar, page, 2000)).size(), 81u);
    EXPECT_EQ(jar.count, 81u);

    // 90 cookies sent to /used, then 90 newer ones that are not: a flood evicts the latter first.
    CookieJar used;
    for (int i = 0; i < 90; ++i)
        putSetCookie(used, page, "u" + std::to_string(i) + "=v; Path=/used", 1000);
    for (int i = 0; i < 90; ++i)
        putSetCookie(used, page, "n" + std::to_string(i) + "=v; Path=/other", 1000);
    EXPECT_EQ(namesIn(cookieHeader(used, "https://buff.163.com/used", 1000)).size(), 90u);
    for (int i = 0; i < 30; ++i)
        putSetCookie(used, page, "more" + std::to_string(i) + "=v; Path=/more", 1000);
    EXPECT_EQ(namesIn(cookieHeader(used, "https://buff.163.com/used", 1000)).size(), 90u);
    const std::vector<std::string> other =
        namesIn(cookieHeader(used, "https://buff.163.com/other", 1000));
    EXPECT_LT(other.size(), 90u);
    EXPECT_FALSE(holds(other, "n0"));
    EXPECT_TRUE(holds(other, "n89"));
    EXPECT_LE(used.count, 180u);
}

// The export's cookies are the site's to replace and remove, as any other.
TEST(CookieJarBounds, TheSiteStillReplacesAndRemovesTheExportsCookies) {
    CookieJar jar;
    putFileCookie(jar, origin, ".163.com", "session", "old", "/");
    putFileCookie(jar, origin, ".163.com", "csrf", "token", "/");
    putSetCookie(jar, "https://buff.163.com/", "session=new; Domain=163.com; Path=/", 1000);
    putSetCookie(jar, "https://buff.163.com/", "csrf=; Domain=163.com; Path=/; Max-Age=0", 1000);
    for (int i = 0; i < 1000; ++i)
        putSetCookie(jar, "https://buff.163.com/", "f" + std::to_string(i) + "=v; Domain=163.com",
                     1000);
    const std::vector<std::string> sent = namesIn(cookieHeader(jar, "https://buff.163.com/", 1000));
    EXPECT_TRUE(holds(sent, "session"));
    EXPECT_FALSE(holds(sent, "csrf"));
    EXPECT_NE(cookieHeader(jar, "https://buff.163.com/", 1000).find("session=new"),
              std::string::npos);
}

} // namespace

} // namespace skinledger

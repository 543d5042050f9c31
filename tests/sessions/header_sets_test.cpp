// The two browser-like header sets: the headers the sites look at, the values that follow the
// sites' addresses, the rules both sets keep (no name twice, one browser in both), and the sets
// the sessions send on the wire.
#include "sessions/header_sets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/text/ascii.hpp"
#include "sessions/sessions.hpp"
#include "support/answer_body.hpp"
#include "support/fake_sites.hpp"

namespace skinledger {

namespace {

Endpoints endpoints(const std::string& buff, const std::string& community) {
    Endpoints e = fixedEndpoints();
    e.buffOrigin = buff;
    e.steamCommunityOrigin = community;
    return e;
}

Endpoints exampleEndpoints() {
    return endpoints("https://buff.example", "https://community.example");
}

// The value sent under the name, nothing when the set has no such header.
std::optional<std::string> valueOf(const HeaderSet& headers, std::string_view name) {
    for (const auto& [headerName, value] : headers)
        if (headerName == name)
            return value;
    return std::nullopt;
}

TEST(HeaderSets, SendTheHeadersTheSitesLookAt) {
    const HeaderSet buff = makeBuffHeaders(exampleEndpoints());
    const HeaderSet steam = makeSteamHeaders(exampleEndpoints());
    struct Case {
        const HeaderSet& headers;
        const char* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        // BUFF's API answers an ajax request with JSON.
        {buff, "x-requested-with", "XMLHttpRequest"},
        {buff, "accept", "application/json, text/javascript, */*; q=0.01"},
        {buff, "referer", "https://buff.example/market/sell_order/to_deliver?game=csgo"},
        {buff, "Origin", std::nullopt},
        {steam, "accept", "*/*"},
        {steam, "Origin", "https://community.example"},
        {steam, "referer", std::nullopt},
        {steam, "x-requested-with", std::nullopt},
        {steam, "accept-language", "zh-CN,zh;q=0.9"},
        {steam, "user-agent",
         "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 "
         "(KHTML, like Gecko) Chrome/101.0.4951.64 Safari/537.36"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valueOf(c.headers, c.name), c.value) << c.name;
}

TEST(HeaderSets, NoHeaderIsSentTwice) {
    for (const HeaderSet& headers :
         {makeBuffHeaders(exampleEndpoints()), makeSteamHeaders(exampleEndpoints())}) {
        std::set<std::string> names;
        for (const auto& [name, value] : headers)
            EXPECT_TRUE(names.insert(toLowerAscii(name)).second) << name;
    }
}

// The names a browser sends in lower case and in order, Steam's Origin last as the browser adds it.
TEST(HeaderSets, KeepTheBrowsersOrder) {
    const auto lowerCaseInOrder = [](HeaderSet::const_iterator first,
                                     HeaderSet::const_iterator last) {
        return std::is_sorted(first, last,
                              [](const auto& a, const auto& b) { return a.first < b.first; }) &&
               std::all_of(first, last, [](const auto& header) {
                   return header.first == toLowerAscii(header.first);
               });
    };
    const HeaderSet buff = makeBuffHeaders(exampleEndpoints());
    EXPECT_TRUE(lowerCaseInOrder(buff.begin(), buff.end()));
    const HeaderSet steam = makeSteamHeaders(exampleEndpoints());
    ASSERT_FALSE(steam.empty());
    EXPECT_EQ(steam.back().first, "Origin");
    EXPECT_TRUE(lowerCaseInOrder(steam.begin(), steam.end() - 1));
}

TEST(HeaderSets, BothSetsDescribeTheSameBrowser) {
    const HeaderSet buff = makeBuffHeaders(exampleEndpoints());
    const HeaderSet steam = makeSteamHeaders(exampleEndpoints());
    for (const char* name : {"accept-language", "cache-control", "pragma", "sec-fetch-dest",
                             "sec-fetch-mode", "sec-fetch-site", "user-agent"}) {
        ASSERT_TRUE(valueOf(buff, name)) << name;
        EXPECT_EQ(valueOf(buff, name), valueOf(steam, name)) << name;
    }
}

// Only the addresses change with the sites; everything else is the same browser.
TEST(HeaderSets, OnlyTheAddressesFollowTheEndpoints) {
    const Endpoints a = exampleEndpoints();
    const Endpoints b = endpoints("http://127.0.0.1:8001", "http://127.0.0.1:8002");
    struct Case {
        HeaderSet (*make)(const Endpoints&);
        const char* addressHeader;
        const char* expectedForB;
    };
    const Case cases[] = {
        {makeBuffHeaders, "referer",
         "http://127.0.0.1:8001/market/sell_order/to_deliver?game=csgo"},
        {makeSteamHeaders, "Origin", "http://127.0.0.1:8002"},
    };
    for (const Case& c : cases) {
        const HeaderSet forA = c.make(a);
        const HeaderSet forB = c.make(b);
        ASSERT_EQ(forA.size(), forB.size());
        for (std::size_t i = 0; i < forA.size(); ++i) {
            EXPECT_EQ(forA[i].first, forB[i].first);
            const std::string& expected =
                forA[i].first == c.addressHeader ? std::string(c.expectedForB) : forA[i].second;
            EXPECT_EQ(forB[i].second, expected) << forA[i].first;
        }
    }
}

// The sets the sessions hold as the requests carry them: each site gets its own, with the fake
// sites' addresses, and each client is a connection of its own.
TEST(HeaderSets, EachSessionSendsItsSiteItsOwnSet) {
    clearProxyEnvironment();
    FakeSites fake({.scenario = SKINLEDGER_TESTS_DIR "/fixtures/fake_sites/proxy"});
    Sessions sessions = makeSessions(fake.endpoints, fake.clientSettings());
    EXPECT_NE(sessions.buffClient.handle.get(), sessions.steamClient.handle.get());
    EXPECT_EQ(bodyOf(get(sessions.buffClient, fake.endpoints.buffOrigin + "/account/api/user/info",
                         &sessions.buffHeaders)),
              "buff");
    EXPECT_EQ(bodyOf(get(sessions.steamClient, fake.endpoints.steamCommunityOrigin + "/my/",
                         &sessions.steamHeaders)),
              "community");
    const std::vector<RecordedRequest> buff = fake.requestsTo("buff");
    const std::vector<RecordedRequest> steam = fake.requestsTo("community");
    ASSERT_EQ(buff.size(), 1u);
    ASSERT_EQ(steam.size(), 1u);
    const std::string browser =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 "
        "(KHTML, like Gecko) Chrome/101.0.4951.64 Safari/537.36";
    struct Case {
        const RecordedRequest& request;
        const char* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {buff[0], "X-Requested-With", "XMLHttpRequest"},
        {buff[0], "Accept", "application/json, text/javascript, */*; q=0.01"},
        {buff[0], "Referer", fake.endpoints.buffOrigin + "/market/sell_order/to_deliver?game=csgo"},
        {buff[0], "Origin", std::nullopt},
        {buff[0], "User-Agent", browser},
        {steam[0], "Origin", fake.endpoints.steamCommunityOrigin},
        {steam[0], "Accept", "*/*"},
        {steam[0], "Referer", std::nullopt},
        {steam[0], "X-Requested-With", std::nullopt},
        {steam[0], "User-Agent", browser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.site + " " + c.name);
        EXPECT_EQ(c.request.has(c.name), c.value.has_value());
        EXPECT_EQ(c.request.header(c.name), c.value.value_or(""));
    }
}

} // namespace

} // namespace skinledger

// The two browser-like header sets, entry for entry.
#include "sessions/header_sets.hpp"

#include <gtest/gtest.h>

#include "sessions/sessions.hpp"

namespace skinledger {

namespace {

const char* const browser = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 "
                            "(KHTML, like Gecko) Chrome/101.0.4951.64 Safari/537.36";

Endpoints endpoints() {
    Endpoints e = fixedEndpoints();
    e.buffOrigin = "https://buff.example";
    e.steamCommunityOrigin = "https://community.example";
    return e;
}

TEST(HeaderSets, BuffHeadersNameTheBuffOrigin) {
    const HeaderSet expected{
        {"accept", "application/json, text/javascript, */*; q=0.01"},
        {"accept-language", "zh-CN,zh;q=0.9"},
        {"cache-control", "no-cache"},
        {"pragma", "no-cache"},
        {"referer", "https://buff.example/market/sell_order/to_deliver?game=csgo"},
        {"sec-fetch-dest", "empty"},
        {"sec-fetch-mode", "cors"},
        {"sec-fetch-site", "same-origin"},
        {"user-agent", browser},
        {"x-requested-with", "XMLHttpRequest"},
    };
    EXPECT_EQ(makeBuffHeaders(endpoints()), expected);
}

TEST(HeaderSets, SteamHeadersCarryOriginAndNoReferer) {
    const HeaderSet expected{
        {"accept", "*/*"},
        {"accept-language", "zh-CN,zh;q=0.9"},
        {"cache-control", "no-cache"},
        {"pragma", "no-cache"},
        {"sec-fetch-dest", "empty"},
        {"sec-fetch-mode", "cors"},
        {"sec-fetch-site", "same-origin"},
        {"user-agent", browser},
        {"Origin", "https://community.example"},
    };
    EXPECT_EQ(makeSteamHeaders(endpoints()), expected);
}

TEST(HeaderSets, SessionsStartWithTheSteamSetOnly) {
    Sessions sessions = makeSessions(endpoints(), ClientSettings{});
    EXPECT_TRUE(sessions.buffHeaders.empty());
    EXPECT_EQ(sessions.steamHeaders, makeSteamHeaders(endpoints()));
    EXPECT_NE(sessions.buffClient.handle.get(), sessions.steamClient.handle.get());
}

} // namespace

} // namespace skinledger

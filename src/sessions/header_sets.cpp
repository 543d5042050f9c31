// The browser-like header sets that the two account checks send, entry for entry as a browser on
// the sites sends them.
#include "sessions/header_sets.hpp"

namespace skinledger {

namespace {

const char* const browserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/101.0.4951.64 Safari/537.36";

} // namespace

HeaderSet makeBuffHeaders(const Endpoints& endpoints) {
    return {
        {"accept", "application/json, text/javascript, */*; q=0.01"},
        {"accept-language", "zh-CN,zh;q=0.9"},
        {"cache-control", "no-cache"},
        {"pragma", "no-cache"},
        {"referer", endpoints.buffOrigin + "/market/sell_order/to_deliver?game=csgo"},
        {"sec-fetch-dest", "empty"},
        {"sec-fetch-mode", "cors"},
        {"sec-fetch-site", "same-origin"},
        {"user-agent", browserUserAgent},
        {"x-requested-with", "XMLHttpRequest"},
    };
}

HeaderSet makeSteamHeaders(const Endpoints& endpoints) {
    return {
        {"accept", "*/*"},
        {"accept-language", "zh-CN,zh;q=0.9"},
        {"cache-control", "no-cache"},
        {"pragma", "no-cache"},
        {"sec-fetch-dest", "empty"},
        {"sec-fetch-mode", "cors"},
        {"sec-fetch-site", "same-origin"},
        {"user-agent", browserUserAgent},
        {"Origin", endpoints.steamCommunityOrigin},
    };
}

} // namespace skinledger

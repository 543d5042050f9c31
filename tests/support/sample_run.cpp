// The routes of a whole run over the sample pages, written as a scenario of the fake sites.
#include "support/sample_run.hpp"

#include <cstdint>

#include "support/child_process.hpp"
#include "support/sample_pages.hpp"

namespace skinledger {

namespace {

constexpr const char* apiKey = "0123456789ABCDEF0123456789ABCDEF";

std::string buffPath(int page) {
    return "/market/sell_order/history?game=csgo&state=success&page_num=" + std::to_string(page) +
           "&page_size=100";
}

std::string purchasePath(int offset) {
    return "/market/myhistory/render/?query=&start=" + std::to_string(offset) +
           "&count=100&norender=1";
}

} // namespace

std::string sampleTradePath(std::int64_t time, const std::string& tradeID) {
    return "/IEconService/GetTradeHistory/v1/?max_trades=50&start_after_time=" +
           std::to_string(time) + "&start_after_tradeid=" + tradeID +
           "&get_descriptions=1&include_total=1&language=english&key=" + apiKey;
}

std::vector<SampleRoute> sampleRunRoutes(int buffPages, int tradePages, int purchasePages) {
    std::vector<SampleRoute> list = {
        {"buff", "/account/api/user/info", readTextFile(sampleRunFixtures + "/user_info.json")},
        {"community", "/dev/apikey", readTextFile(sampleRunFixtures + "/apikey.html")},
    };
    for (int page = 0; page < buffPages; ++page)
        list.push_back({"buff", buffPath(page + 1),
                        sampleBuffPage(page * 100, 100, page + 1 == buffPages), PageKind::buff});
    list.push_back({"api", "/IEconService/GetTradeHistory/v1/", sampleTradePage(0, 50, true),
                    PageKind::trade});
    for (int page = 1; page < tradePages; ++page) {
        const int last = page * 50 - 1;
        list.push_back({"api", sampleTradePath(sampleTradeTime(last), sampleTradeID(last)),
                        sampleTradePage(page * 50, 50, page + 1 < tradePages), PageKind::trade});
    }
    for (int page = 0; page < purchasePages; ++page)
        list.push_back({"community", purchasePath(page * 100),
                        samplePurchasePage(page * 100, 100, purchasePages * 100),
                        PageKind::purchase});
    return list;
}

void writeSampleScenario(const std::string& directory, const std::vector<SampleRoute>& routes) {
    std::string json = "{\"routes\":[";
    for (std::size_t i = 0; i < routes.size(); ++i) {
        const std::string file = "body" + std::to_string(i);
        writeTextFile(directory + "/" + file, routes[i].body);
        json += std::string(i ? "," : "") + "{\"site\":\"" + routes[i].site + "\",\"path\":\"" +
                routes[i].path + "\",\"body_file\":\"" + file + "\"}";
    }
    writeTextFile(directory + "/scenario.json", json + "]}");
}

void writeSampleRunInputs(const std::string& directory) {
    for (const char* name : {"config.txt", "cookies_buff.txt", "cookies_steam.txt"})
        writeTextFile(directory + "/" + name, readTextFile(sampleRunFixtures + "/" + name));
}

} // namespace skinledger

// Generated history pages: every value derives from the item's number, so pages are reproducible.
#include "support/sample_pages.hpp"

#include <cstdio>

namespace skinledger {

namespace {

// "29" + stage + eight digits: stage 0 before a trade, 1 after it.
std::string assetID(int stage, int item) {
    char text[16];
    std::snprintf(text, sizeof text, "29%d%08d", stage, item);
    return text;
}

std::string classID(int item) {
    return std::to_string(310776000 + item % 97);
}

// Minutes back from the end of February 2023, so every sale lies inside the window.
std::string saleTime(int item) {
    const int minutes = 27 * 24 * 60 - 1 - item;
    char text[32];
    std::snprintf(text, sizeof text, "2023-02-%02d %02d:%02d:00", 1 + minutes / (24 * 60),
                  minutes / 60 % 24, minutes % 60);
    return text;
}

std::string buffRow(int item, const std::string& time) {
    const std::string id = assetID(1, item);
    const std::string price = std::to_string(10 + item % 900) + "." + std::to_string(item % 10);
    return "<tr id=\"sell_order_" + id +
           "\">\n"
           "  <td class=\"t_Left\"><div class=\"pic-cont item-detail-img\" "
           "data-origin=\"selling-history\" data-assetid=\"" +
           id + "\" data-classid=\"" + classID(item) +
           "\" data-goods_id=\"33960\"><img src=\"https://g.fp.ps.netease.com/market/file/"
           "5a9fc2e1a7f252ed4ad5a7c1\"></div></td>\n"
           "  <td class=\"t_Left\"><div class=\"name-cont\"><h3><a href=\"/goods/33960?from="
           "market#tab=selling\" target=\"_blank\"><span class=\"textOne\">AK-47 | 红线 (久经沙场)"
           "</span></a></h3><p><span class=\"c_Gray\">磨损: 0.2" +
           std::to_string(item % 10) +
           "</span></p></div></td>\n"
           "  <td class=\"t_Left\"><strong class=\"f_Strong\"><span "
           "data-original-currency=\"CNY\" data-price=\"" +
           price + "\">¥ " + price +
           "</span></strong></td>\n"
           "  <td class=\"t_Left\"><span class=\"c_Gray\">出售成功</span></td>\n"
           "  <td class=\"c_Gray t_Left\">" +
           time + "</td>\n</tr>\n";
}

// Navigation and scripts around the table, as the site sends them with every page.
std::string surroundingMarkup(std::size_t bytes) {
    std::string markup;
    for (int i = 0; markup.size() < bytes; ++i)
        markup += "<li class=\"nav-item\"><a href=\"/market/csgo#tab=selling&page_num=" +
                  std::to_string(i) +
                  "\" class=\"nav-link\">饰品市场</a><script>window.__track && "
                  "window.__track('nav', " +
                  std::to_string(i) + ");</script></li>\n";
    return markup;
}

std::string description(const std::string& classID, const char* instanceID, const char* name) {
    return "{\"appid\":730,\"classid\":\"" + classID + "\",\"instanceid\":\"" + instanceID +
           "\",\"currency\":0,\"background_color\":\"\",\"icon_url\":\"-9a81dlWLwJ2UUGcVs_"
           "nsVtzdOEdt"
           "WwKGZZLQHTxDZ7I56KU0Zwwo4NUX4oFJZEHLbXH5ApeO4YmlhxYQknCRvCo04DEVlxkKgpot7HxfDhjxszJem"
           "kV09-5lpKKqPrxN7LEmyVQ7MEpiLuSrYmnjQO3-UdsZGHyd4_Bd1RvNQ7T_FDrw-_ng5Pu75iY1zI97bhLsvQz"
           "\",\"tradable\":1,\"name\":\"" +
           name + "\",\"market_hash_name\":\"" + name +
           " (Field-Tested)\",\"type\":\"Classified Rifle\"}";
}

std::string trade(int item) {
    const std::string given = assetID(0, item);
    return "{\"tradeid\":\"" + sampleTradeID(item) +
           "\",\"steamid_other\":\"76561198000000001\",\"time_init\":" +
           std::to_string(sampleTradeTime(item)) +
           ",\"status\":3,\"assets_given\":[{\"appid\":730,\"contextid\":\"2\",\"assetid\":\"" +
           given + "\",\"amount\":\"1\",\"classid\":\"" + classID(item) +
           "\",\"instanceid\":\"302028390\",\"new_assetid\":\"" + assetID(1, item) +
           "\",\"new_contextid\":\"2\"}],\"assets_received\":[{\"appid\":730,\"contextid\":\"2\","
           "\"assetid\":\"" +
           assetID(8, item) + "\",\"amount\":\"1\",\"classid\":\"4901" + std::to_string(item % 97) +
           "\",\"instanceid\":\"0\",\"new_assetid\":\"" + assetID(9, item) +
           "\",\"new_contextid\":\"2\"}]}";
}

std::string purchase(int item) {
    const std::string listing = std::to_string(4181000000000000000LL + item);
    return "\"" + listing + "_" + assetID(0, item) + "\":{\"listingid\":\"" + listing +
           "\",\"purchaseid\":\"" + listing +
           "\",\"time_sold\":" + std::to_string(1676000000 - item * 600) +
           ",\"steamid_purchaser\":\"76561198000000000\",\"needs_rollback\":0,\"failed\":0,"
           "\"asset\":{\"currency\":0,\"appid\":730,\"contextid\":\"2\",\"id\":\"" +
           assetID(7, item) + "\",\"classid\":\"" + classID(item) +
           "\",\"instanceid\":\"302028390\",\"amount\":\"1\",\"status\":4,\"new_id\":\"" +
           assetID(0, item) +
           "\",\"new_contextid\":\"2\"},\"paid_amount\":" + std::to_string(100 + item % 5000) +
           ",\"paid_fee\":15,\"currencyid\":\"2001\",\"steam_fee\":5,\"publisher_fee\":10,"
           "\"publisher_fee_percent\":\"0.100000001490116119\",\"publisher_fee_app\":730,"
           "\"received_amount\":100,\"received_currencyid\":\"2001\"}";
}

// The market event of a purchase, as the page lists it in its "events" beside "purchases".
std::string purchaseEvent(int item) {
    const std::string listing = std::to_string(4181000000000000000LL + item);
    const std::string time = std::to_string(1676000000 - item * 600);
    return "{\"listingid\":\"" + listing + "\",\"purchaseid\":\"" + listing +
           "\",\"event_type\":4,\"time_event\":" + time +
           ",\"time_event_fraction\":" + std::to_string(item * 7919 % 1000000000) +
           ",\"steamid_actor\":\"76561198000000000\",\"date_event\":\"10 Feb\"}";
}

} // namespace

std::int64_t sampleTradeTime(int trade) {
    return 1677500000 - static_cast<std::int64_t>(trade) * 600;
}

std::string sampleTradeID(int trade) {
    return std::to_string(5820347862359800000LL + trade); // beyond 2^53, as Steam's are
}

std::string sampleBuffPage(int firstItem, int rows, bool endsPaging) {
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>出售记录</title>"
                       "</head><body><ul class=\"nav\">" +
                       surroundingMarkup(12000) +
                       "</ul><table class=\"list_tb\"><tbody class=\"list_tb_csgo\">\n";
    for (int item = firstItem; item < firstItem + rows; ++item)
        page += buffRow(item, saleTime(item));
    if (endsPaging)
        page += buffRow(firstItem + rows, "2023-01-31 23:59:59");
    return page + "</tbody></table><ul class=\"footer\">" + surroundingMarkup(4000) +
           "</ul></body></html>";
}

std::string sampleTradePage(int firstTrade, int trades, bool more) {
    std::string tradeList, descriptions;
    for (int item = firstTrade; item < firstTrade + trades; ++item) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on literal + string.
        if (item != firstTrade) {
            tradeList += ',';
            descriptions += ',';
        }
        tradeList += trade(item);
        descriptions += description(classID(item), "302028390", "AK-47 | Redline");
        descriptions += ',';
        descriptions += description("4901" + std::to_string(item % 97), "0", "Sticker");
    }
    return "{\"response\":{\"total_trades\":5000,\"more\":" + std::string(more ? "true" : "false") +
           ",\"trades\":[" + tradeList + "],\"descriptions\":[" + descriptions + "]}}";
}

std::string samplePurchasePage(int firstPurchase, int purchases, int totalCount) {
    std::string list, events;
    for (int item = firstPurchase; item < firstPurchase + purchases; ++item) {
        if (item != firstPurchase) {
            list += ',';
            events += ',';
        }
        list += purchase(item);
        events += purchaseEvent(item);
    }
    return "{\"success\":true,\"pagesize\":100,\"total_count\":" + std::to_string(totalCount) +
           ",\"start\":" + std::to_string(firstPurchase) + ",\"events\":[" + events +
           "],\"purchases\":{" + list + "}}";
}

} // namespace skinledger

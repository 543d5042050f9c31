// The floors: library calls only, each error taken as the end of the page.
#include "support/page_floors.hpp"

#include <libxml/HTMLparser.h>

namespace skinledger {

namespace {

namespace od = simdjson::ondemand;

std::size_t lengthOf(od::value value) {
    std::string_view text;
    return value.get_string().get(text) ? 0 : text.size();
}

std::size_t integerOf(od::value value) {
    std::int64_t number = 0;
    return value.get_int64().get(number) ? 0 : static_cast<std::size_t>(number);
}

std::size_t classKeyOf(od::object item) {
    return lengthOf(item["classid"]) + lengthOf(item["instanceid"]);
}

} // namespace

void buffPageFloor(const std::string& page) {
    constexpr int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    xmlFreeDoc(
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8", options));
}

std::size_t tradePageFloor(od::parser& parser, const simdjson::padded_string& page) {
    std::size_t sum = 0;
    od::document document;
    od::object response;
    if (parser.iterate(page).get(document) || document["response"].get_object().get(response))
        return 0;
    sum += integerOf(response["total_trades"]);
    bool more = false;
    sum += response["more"].get_bool().get(more) ? 0 : more;
    od::array trades;
    if (response["trades"].get_array().get(trades))
        return sum;
    for (auto element : trades) {
        od::object trade;
        if (element.get_object().get(trade))
            return sum;
        std::string_view tradeID;
        sum += trade["tradeid"].get_string().get(tradeID) ? 0 : tradeID.size();
        sum += integerOf(trade["time_init"]);
        od::array assets;
        if (trade["assets_given"].get_array().get(assets))
            return sum;
        for (auto given : assets) {
            od::object asset;
            if (given.get_object().get(asset))
                return sum;
            sum += lengthOf(asset["assetid"]) + classKeyOf(asset) + lengthOf(asset["new_assetid"]);
        }
    }
    od::array descriptions;
    if (response["descriptions"].get_array().get(descriptions))
        return sum;
    for (auto element : descriptions) {
        od::object description;
        if (element.get_object().get(description))
            return sum;
        sum += classKeyOf(description) + lengthOf(description["market_hash_name"]);
    }
    return sum;
}

std::size_t purchasePageFloor(od::parser& parser, const simdjson::padded_string& page) {
    std::size_t sum = 0;
    od::document document;
    od::object root;
    if (parser.iterate(page).get(document) || document.get_object().get(root))
        return 0;
    bool success = false;
    sum += root["success"].get_bool().get(success) ? 0 : success;
    sum += integerOf(root["total_count"]);
    od::array events;
    if (root["events"].get_array().get(events))
        return sum;
    for (auto element : events) {
        od::object event;
        if (element.get_object().get(event))
            return sum;
        sum += lengthOf(event["listingid"]) + lengthOf(event["purchaseid"]);
        sum += integerOf(event["event_type"]) + integerOf(event["time_event"]);
    }
    od::object purchases;
    if (root["purchases"].get_object().get(purchases))
        return sum;
    for (auto member : purchases) {
        std::string_view name;
        if (member.unescaped_key().get(name))
            return sum;
        sum += name.size();
        od::object purchase;
        if (member.value().get_object().get(purchase))
            return sum;
        sum += integerOf(purchase["time_sold"]);
        od::object asset;
        if (purchase["asset"].get_object().get(asset))
            return sum;
        sum += lengthOf(asset["amount"]) + lengthOf(asset["new_id"]);
        sum += integerOf(purchase["paid_amount"]) + integerOf(purchase["paid_fee"]);
    }
    return sum;
}

} // namespace skinledger

// The banner: the software, its version, and the maker's contact and site as the build sets them.
#include "app/banner.hpp"

#include "common/console.hpp"

namespace skinledger {

namespace {

std::string part(std::string_view label, std::string_view value) {
    if (value.empty())
        return {};
    return " | " + std::string(label) + ": " + std::string(value);
}

} // namespace

std::string nameAndVersion() {
    return std::string("skinledger ") + SKINLEDGER_VERSION;
}

std::string bannerLine(std::string_view contact, std::string_view site) {
    return nameAndVersion() + " - BUFF/Steam 饰品利润统计" + part("联系方式", contact) +
           part("网站", site);
}

void printBanner() {
    printLine(bannerLine(SKINLEDGER_MAKER_CONTACT, SKINLEDGER_MAKER_SITE));
}

} // namespace skinledger

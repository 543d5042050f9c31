// The banner: the software, its version, and the maker's contact and site as the build sets them.
#include "app/banner.hpp"

#include <string>

#include "common/console.hpp"

namespace skinledger {

std::string nameAndVersion() {
    return std::string("skinledger ") + SKINLEDGER_VERSION;
}

void printBanner() {
    printLine(nameAndVersion() + " - BUFF/Steam 饰品利润统计 | 联系方式: " +
              SKINLEDGER_MAKER_CONTACT + " | 网站: " + SKINLEDGER_MAKER_SITE);
}

} // namespace skinledger

// The banner: one line naming the software and its version, the maker's contact and site as the
// build sets them, each left out when the build sets none.
#include <gtest/gtest.h>

#include "app/banner.hpp"
#include "support/captured_stdout.hpp"

namespace skinledger {

namespace {

TEST(Banner, LeavesOutWhatTheBuildDoesNotSet) {
    struct Case {
        const char* contact;
        const char* site;
        const char* tail; // after the name and version
    };
    const Case cases[] = {
        {"QQ 123456", "https://example.com",
         " - BUFF/Steam 饰品利润统计 | 联系方式: QQ 123456 | 网站: https://example.com"},
        {"QQ 123456", "", " - BUFF/Steam 饰品利润统计 | 联系方式: QQ 123456"},
        {"", "https://example.com", " - BUFF/Steam 饰品利润统计 | 网站: https://example.com"},
        {"", "", " - BUFF/Steam 饰品利润统计"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bannerLine(c.contact, c.site),
                  "skinledger " SKINLEDGER_VERSION + std::string(c.tail))
            << c.contact << " / " << c.site;
}

TEST(Banner, PrintsOneLineWithThisBuildsContactAndSite) {
    CapturedStdout captured;
    printBanner();
    EXPECT_EQ(captured.take(), bannerLine(SKINLEDGER_MAKER_CONTACT, SKINLEDGER_MAKER_SITE) + "\n");
}

} // namespace

} // namespace skinledger

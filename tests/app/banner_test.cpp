// The banner: one line naming the software and its version, the maker's contact and site as the
// build sets them.
#include <gtest/gtest.h>

#include "app/banner.hpp"
#include "support/captured_stdout.hpp"

namespace skinledger {

namespace {

TEST(Banner, IsOneLineWithNameVersionContactAndSite) {
    CapturedStdout captured;
    printBanner();
    const std::string out = captured.take();
    EXPECT_TRUE(out.starts_with("skinledger " SKINLEDGER_VERSION " ")) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_NE(out.find(SKINLEDGER_MAKER_CONTACT), std::string::npos) << out;
    EXPECT_NE(out.find(SKINLEDGER_MAKER_SITE), std::string::npos) << out;
}

} // namespace

} // namespace skinledger

// Console messages: every one passes through visibleText on its way out.
#include "common/console.hpp"

#include <gtest/gtest.h>

#include "support/captured_stdout.hpp"

namespace skinledger {

namespace {

TEST(VisibleText, EveryConsoleMessageGoesThroughIt) {
    CapturedStdout captured;
    printLine("a\x1b[2Jb");
    printText("c\rd");
    EXPECT_EQ(captured.take(), "a\\x1b[2Jb\nc\\x0dd");
}

} // namespace

} // namespace skinledger

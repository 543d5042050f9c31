// The program starts and ends through its prompt when run as a child process.
#include <gtest/gtest.h>

#include "support/child_process.hpp"

namespace {

TEST(RunSmoke, StartsAndPrintsTheBanner) {
    TempDir dir;
    ChildResult result = runChild(SKINLEDGER_EXE, {.workingDirectory = dir.path, .input = "\n"});
    EXPECT_NE(result.out.find("skinledger"), std::string::npos) << result.out;
}

} // namespace

// Entry point of the Windows tests: runs a child mode when asked to, otherwise every test, and
// ends with the line "N passed, N failed".
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "support/windows_child.hpp"

using namespace skinledger;

int main(int argc, char** argv) {
    std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    if (arguments.size() >= 3 && arguments[1] == "--child")
        return runRegisteredChildMode(arguments[2], {arguments.begin() + 3, arguments.end()});

    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    std::printf("%d passed, %d failed\n", tests.successful_test_count(), tests.failed_test_count());
    std::fflush(stdout);
    return status == 0 && tests.failed_test_count() == 0 ? 0 : 1;
}

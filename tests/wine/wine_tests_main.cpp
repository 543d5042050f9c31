// Entry point of the tests that run the Windows program under Wine: every test, then the line
// "N passed, N failed".
#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    std::printf("%d passed, %d failed\n", tests.successful_test_count(), tests.failed_test_count());
    std::fflush(stdout);
    return status == 0 && tests.failed_test_count() == 0 ? 0 : 1;
}

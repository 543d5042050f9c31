// The program's portable parts running on the Windows seams: console messages, the final prompt
// and local times read in the computer's zone.
#include <gtest/gtest.h>
#include <windows.h>

#include "common/console.hpp"
#include "common/parse_local_time.hpp"
#include "common/point_in_time.hpp"
#include "common/wait_exit.hpp"
#include "support/windows_child.hpp"

namespace {

int waitExitMode(const std::vector<std::string>&) {
    printLine("没有找到cookies_buff.txt");
    waitExit();
}
ChildMode waitExitChild("wait-exit", waitExitMode);

TEST(ProgramPartsWin32, PromptThenOneLineThenStatusZero) {
    struct Case {
        const char* input;
    };
    const Case cases[] = {{"\n"}, {""}, {"  x"}, {"\r\n"}};
    for (const Case& c : cases) {
        WindowsChildOptions options;
        options.input = c.input;
        WindowsChildResult child = runChildMode("wait-exit", {}, options);
        EXPECT_EQ(child.exitCode, 0u) << c.input;
        EXPECT_EQ(child.out, "没有找到cookies_buff.txt\n请按任意键退出(此操作会同时关闭程序)\n");
    }
}

bool inNewYork() {
    wchar_t zone[64] = L"";
    GetEnvironmentVariableW(L"TZ", zone, 64);
    return std::wstring(zone) == L"America/New_York";
}

TEST(ProgramPartsWin32, TextWithoutZoneIsReadInTheComputersZone) {
    if (!inNewYork())
        GTEST_SKIP() << "needs TZ=America/New_York";
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"2023-07-01 08:00:00", "2023-07-01T08:00:00-04:00"},
        {"2023-01-15 07:00", "2023-01-15T07:00:00-05:00"},
        {"2023-07-01T08:00:00+08:00", "2023-07-01T08:00:00+08:00"},
        {"1688212800", "2023-07-01T08:00:00-04:00"},
    };
    for (const Case& c : cases) {
        std::optional<PointInTime> time = parseLocalTime(c.text);
        ASSERT_TRUE(time.has_value()) << c.text;
        EXPECT_EQ(formatIsoTime(*time), c.written) << c.text;
    }
    EXPECT_EQ(formatIsoTime(localTimeAt(1673784000)), "2023-01-15T07:00:00-05:00");
}

} // namespace

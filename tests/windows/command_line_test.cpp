// The program's arguments as Windows hands them over: read from the UTF-16 command line, answered
// on standard output before start-up.
#include <gtest/gtest.h>

#include "app/command_line.hpp"
#include "common/console.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

// The answer to "skinledger.exe <args...>", printed as the program prints it.
int commandLineMode(const std::vector<std::string>& args) {
    std::vector<std::string> commandLine{"skinledger.exe"};
    commandLine.insert(commandLine.end(), args.begin(), args.end());
    const std::optional<CommandLineExit> exit = commandLineExit(commandLine);
    if (!exit)
        return 100;
    printText(exit->text);
    return exit->status;
}
ChildMode commandLineChild("command-line", commandLineMode);

TEST(CommandLineWin32, ArgumentsArriveAsUtf8FromTheWideCommandLine) {
    struct Case {
        std::vector<std::string> args;
        const char* firstLine;
        unsigned long status;
    };
    const Case cases[] = {
        {{"配置.txt"}, "无法识别的参数: \"配置.txt\"\n", 2},
        {{""}, "无法识别的参数: \"\"\n", 2},
        {{"C:\\交易 记录\\"}, "无法识别的参数: \"C:\\交易 记录\\\"\n", 2},
        {{"/?"}, "用法: skinledger [--help | --version | --refresh]\n", 0},
    };
    for (const Case& c : cases) {
        const WindowsChildResult child = runChildMode("command-line", c.args);
        EXPECT_EQ(child.exitCode, c.status) << c.firstLine;
        EXPECT_TRUE(child.out.starts_with(c.firstLine)) << child.out;
        EXPECT_EQ(child.err, "");
    }
}

} // namespace

} // namespace skinledger

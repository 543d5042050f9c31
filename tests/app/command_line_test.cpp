// The program's arguments: help and the version answered at once, anything else refused with the
// usage, and none of them reaching start-up.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.hpp"
#include "support/isolated_run.hpp"

namespace skinledger {

namespace {

std::optional<CommandLineExit> answer(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "skinledger");
    return commandLineExit(arguments);
}

const std::string usage = answer({"--help"}).value().text;

TEST(CommandLine, UsageNamesWhatTheProgramReadsAndWhereTheGuideIs) {
    EXPECT_TRUE(usage.starts_with("用法: skinledger [--help | --version | --refresh]\n")) << usage;
    for (const char* named :
         {"config.txt", "cookies_buff.txt", "cookies_steam.txt", "--help", "-h", "/?", "--version",
          "--refresh", "historyCache", "使用说明.txt", "README.zh-CN.md", "README.md"})
        EXPECT_NE(usage.find(named), std::string::npos) << named;
    EXPECT_TRUE(usage.ends_with("\n"));
}

TEST(CommandLine, EachArgumentFormHasItsAnswer) {
    struct Case {
        std::vector<std::string> arguments;
        std::string firstLine; // before the usage; empty when the usage alone is the answer
        int status;
    };
    const std::string version = "skinledger " SKINLEDGER_VERSION "\n";
    const Case cases[] = {
        {{"--help"}, "", 0},
        {{"-h"}, "", 0},
        {{"/?"}, "", 0},
        {{"--version"}, version, 0},
        {{"--bogus"}, "无法识别的参数: \"--bogus\"\n", 2},
        {{""}, "无法识别的参数: \"\"\n", 2},
        {{"配置.txt"}, "无法识别的参数: \"配置.txt\"\n", 2},
        // Only the exact forms.
        {{"--HELP"}, "无法识别的参数: \"--HELP\"\n", 2},
        {{"-help"}, "无法识别的参数: \"-help\"\n", 2},
        {{"--version=1"}, "无法识别的参数: \"--version=1\"\n", 2},
        // The refused one is named, wherever it stands.
        {{"--version", "x"}, "无法识别的参数: \"x\"\n", 2},
        {{"--help", "--version"}, "多余的参数: \"--version\"\n", 2},
        {{"-h", "-h"}, "多余的参数: \"-h\"\n", 2},
        {{"--refresh", "--refresh"}, "多余的参数: \"--refresh\"\n", 2},
        {{"--refresh", "--help"}, "多余的参数: \"--help\"\n", 2},
        {{"--REFRESH"}, "无法识别的参数: \"--REFRESH\"\n", 2},
        // A line break in the argument cannot break the line that names it.
        {{"a\nb\r\t"}, "无法识别的参数: \"a?b??\"\n", 2},
    };
    for (const Case& c : cases) {
        const std::optional<CommandLineExit> exit = answer(c.arguments);
        ASSERT_TRUE(exit.has_value()) << c.firstLine;
        EXPECT_EQ(exit->status, c.status) << c.firstLine;
        if (c.firstLine == version)
            EXPECT_EQ(exit->text, version);
        else
            EXPECT_EQ(exit->text, c.firstLine + usage);
    }
}

TEST(CommandLine, NoArgumentIsTheRun) {
    EXPECT_FALSE(commandLineExit({}).has_value());
    EXPECT_FALSE(answer({}).has_value());
    EXPECT_FALSE(asksForRefresh({"skinledger"}));
}

TEST(CommandLine, RefreshAloneIsTheRunReadInFull) {
    EXPECT_FALSE(answer({"--refresh"}).has_value());
    EXPECT_TRUE(asksForRefresh({"skinledger", "--refresh"}));
    EXPECT_FALSE(asksForRefresh({"skinledger", "--refresh", "--refresh"}));
}

// The shipped program answers before start-up: no runLog, no crash.log, nothing read.
TEST(CommandLine, AnswersCreateNoFile) {
    const std::vector<std::string> forms[] = {
        {"--help"}, {"-h"}, {"/?"}, {"--version"}, {"--bogus"}, {""}, {"配置.txt"},
    };
    for (const std::vector<std::string>& arguments : forms) {
        IsolatedRun isolated(SKINLEDGER_EXE);
        isolated.options.args = arguments;
        const ChildResult child = isolated.run();
        const CommandLineExit expected = answer(arguments).value();
        EXPECT_EQ(child.exitCode, expected.status) << arguments[0];
        EXPECT_EQ(child.out, expected.text);
        EXPECT_EQ(child.err, "");
        EXPECT_FALSE(std::filesystem::exists(isolated.runLog)) << arguments[0];
        EXPECT_TRUE(std::filesystem::is_empty(isolated.dir.path)) << arguments[0];
    }
}

} // namespace

} // namespace skinledger

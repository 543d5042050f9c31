// The shipped skinledger.exe under Wine, as a user starts it: from folders with Chinese names and
// blanks, with the settings file missing, misnamed, wrong or saved in another encoding, and from
// inside the Windows temporary directory (double-clicked inside a zip the Explorer opened).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/child_process.hpp"
#include "support/end_to_end_scenario.hpp"
#include "support/window_ends.hpp"
#include "wine/wine.hpp"

namespace skinledger {

namespace {

using endToEnd::lines;
using endToEnd::prompt;

std::string madeDirectory(const std::string& parent, const std::string& name) {
    const std::string path = parent + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

// Go's %q of a Windows path, as the missing-settings message quotes the working directory.
std::string quotedPath(const std::string& windowsPath) {
    std::string doubled;
    for (char c : windowsPath)
        doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return doubled;
}

// A copy of the shipped program in a folder with a Chinese name and a blank, and a working folder
// of the same kind.
struct ShippedProgram {
    ShippedProgram()
        : directory(madeDirectory(programParent.path, "饰品 工具")),
          exe(copyInto(windowsProgram(), directory, "skinledger.exe")),
          working(madeDirectory(workingParent.path, "我的 交易 记录")) {}
    ChildResult run(const std::string& input = "") const {
        return runUnderWine(exe, {.unsetEnv = {"UNDO_PANICLOG"},
                                  .workingDirectory = working,
                                  .input = input,
                                  .closeInput = true});
    }
    std::string runLogBesideTheProgram() const {
        return readTextFile(directory + "/skinledger.exe.log");
    }

    TempDir programParent;
    TempDir workingParent;
    std::string directory;
    std::string exe;
    std::string working;
};

std::string banner() {
    return std::string("skinledger ") + SKINLEDGER_VERSION + " - BUFF/Steam 饰品利润统计";
}

TEST(WindowsProgram, StartedInAnEmptyFolderItNamesTheMissingSettingsFile) {
    const ShippedProgram program;
    const ChildResult child = program.run();
    EXPECT_EQ(child.exitCode, 1);
    const std::vector<std::string> console = lines(child.out);
    ASSERT_EQ(console.size(), 2u) << child.out;
    // scripts/build-windows sets no maker's contact or site: the banner claims none.
    EXPECT_EQ(console[0], banner());
    EXPECT_EQ(console[1], "解析配置文件出错: Config File \"config.txt\" Not Found in \"[" +
                              quotedPath(windowsPathOf(program.working)) + "]\"");
    // runLog beside the program, named after it as Windows starts it; crash.log where it ran.
    const std::vector<std::string> logged = lines(program.runLogBesideTheProgram());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(R"("message":"read config.txt error")"), std::string::npos)
        << logged[0];
    EXPECT_TRUE(std::filesystem::exists(program.working + "/crash.log"));
    EXPECT_EQ(readTextFile(program.working + "/crash.log"), "");
}

// Typed as "config.txt" in the Explorer with extensions hidden, the file is config.txt.txt: the
// program names it after the not-found message, and the status stays 1.
TEST(WindowsProgram, BesideConfigTxtTxtItSaysWhichFileToRename) {
    const ShippedProgram program;
    writeTextFile(program.working + "/config.txt.txt", "exchangeRate: 7\r\n");
    const ChildResult child = program.run();
    EXPECT_EQ(child.exitCode, 1);
    const std::vector<std::string> console = lines(child.out);
    ASSERT_EQ(console.size(), 3u) << child.out;
    EXPECT_TRUE(console[1].starts_with("解析配置文件出错: Config File \"config.txt\" Not Found"))
        << console[1];
    EXPECT_EQ(console[2], "找到了文件\"config.txt.txt\"，请把它改名为\"config.txt\"(Windows默认隐藏"
                          "文件扩展名，资源管理器里看不到文件名末尾的.txt)");
}

// The rate check reads the value whatever encoding Notepad saved the file in; the Chinese comment
// must survive the conversion.
TEST(WindowsProgram, BadRateShowsItsMessageAndWaitsWhateverTheFilesEncoding) {
    const std::string settings = "# 卡价\r\nexchangeRate: -1\r\ninterval: 0\r\nhttpProxy: 0\r\n";
    const auto utf16 = [&settings](bool bigEndian) {
        std::u16string units;
        for (char32_t c : std::filesystem::path(settings).u32string())
            units += static_cast<char16_t>(c);
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t unit : units) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    struct Case {
        const char* encoding;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8", settings},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + settings},
        {"UTF-16 little endian with BOM", utf16(false)},
        {"UTF-16 big endian with BOM", utf16(true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        const ShippedProgram program;
        writeTextFile(program.working + "/config.txt", c.bytes);
        const ChildResult child = program.run("\n");
        EXPECT_EQ(child.exitCode, 0);
        const std::vector<std::string> console = lines(child.out);
        ASSERT_EQ(console.size(), 3u) << child.out;
        EXPECT_TRUE(console[0].starts_with(banner())) << console[0];
        EXPECT_EQ(console[1], "卡价: -1.000000 不能小于等于0");
        EXPECT_EQ(console[2], prompt);
    }
}

// A program double-clicked inside a zip that the Explorer opened runs from a folder inside the
// temporary directory, where nothing should be left behind: runLog goes to the working directory.
TEST(WindowsProgram, FromInsideTheTemporaryDirectoryRunLogLandsInTheWorkingDirectory) {
    const TempDir workingParent;
    const std::string temporary = wineTemporaryDirectory();
    const std::string unpacked =
        madeDirectory(temporary, "Temp1_skinledger-windows-x64.zip-" + std::to_string(::getpid()));
    const std::string exe = copyInto(windowsProgram(), unpacked, "skinledger.exe");
    const std::string working = madeDirectory(workingParent.path, "解压 后");

    const ChildResult child =
        runUnderWine(exe, {.unsetEnv = {"UNDO_PANICLOG"}, .workingDirectory = working});
    const std::string runLog = readTextFile(working + "/skinledger.exe.log");
    const bool besideTheProgram = std::filesystem::exists(unpacked + "/skinledger.exe.log");
    std::filesystem::remove_all(unpacked);

    EXPECT_EQ(child.exitCode, 1) << child.out;
    const std::vector<std::string> console = lines(child.out);
    ASSERT_EQ(console.size(), 2u) << child.out;
    EXPECT_TRUE(console[0].starts_with(banner())) << console[0];
    EXPECT_TRUE(console[1].starts_with("解析配置文件出错: Config File")) << console[1];
    EXPECT_NE(runLog.find(R"("message":"read config.txt error")"), std::string::npos) << runLog;
    EXPECT_FALSE(besideTheProgram);
}

// The test entry point with its console window taken as shared and as its own: where a window
// opened for the program alone would close on an unread message, the prompt keeps it open, and
// the status is what a shared console sees.
TEST(WindowsProgram, InAWindowOfItsOwnEveryEndPromptsWithTheSameStatus) {
    const auto run = [](const windowEnds::End& end, const char* own) {
        const TempDir programDir, working;
        const std::string exe =
            copyInto(windowsTestable(), programDir.path, "skinledger_testable.exe");
        ChildOptions options{.unsetEnv = {"UNDO_PANICLOG"}, .workingDirectory = working.path};
        windowEnds::prepare(end, own, working.path, options);
        ChildResult child = runUnderWine(exe, options);
        child.out =
            windowEnds::withoutDirectory(child.out, quotedPath(windowsPathOf(working.path)));
        return child;
    };
    // abort, which ends a crash, gives a Windows program status 3.
    windowEnds::expectOwnWindowPromptsWithTheSameStatus(run, 3);
}

} // namespace

} // namespace skinledger

// The Windows console seam: UTF-8 bytes to a pipe, Quick Edit left alone without a console, the
// final read of standard input, and whether the console window is the program's own.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32/console_mode.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

int printMode(const std::vector<std::string>&) {
    platform::writeStdout("开始获取steam数据\n");
    platform::writeStdout("当前系统代理配置，代理地址:10.0.0.1 端口号:3128\n");
    return 0;
}
ChildMode printChild("print", printMode);

// Quick Edit first, as start-up does, then every byte of standard input counted.
int quickEditMode(const std::vector<std::string>&) {
    platform::disableQuickEdit();
    std::string seen;
    for (int byte = platform::readStdinByte(); byte != -1; byte = platform::readStdinByte())
        seen += static_cast<char>(byte);
    platform::writeStdout("read:" + seen);
    return 0;
}
ChildMode quickEditChild("quick-edit", quickEditMode);

TEST(ConsoleWin32, OutputToAPipeIsTheUtf8Bytes) {
    WindowsChildResult child = runChildMode("print", {});
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_EQ(child.out, "\xE5\xBC\x80\xE5\xA7\x8B\xE8\x8E\xB7\xE5\x8F\x96steam\xE6\x95\xB0\xE6"
                         "\x8D\xAE\n"
                         "当前系统代理配置，代理地址:10.0.0.1 端口号:3128\n");
    EXPECT_EQ(child.out.find('\r'), std::string::npos);
}

TEST(ConsoleWin32, QuickEditIsSkippedSilentlyWithoutAConsole) {
    WindowsChildOptions options;
    options.input = "\r\n 中";
    WindowsChildResult child = runChildMode("quick-edit", {}, options);
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_EQ(child.out, "read:\r\n 中");
    EXPECT_EQ(child.err, "");
}

TEST(ConsoleWin32, EmptyInputEndsAtOnce) {
    WindowsChildResult child = runChildMode("quick-edit", {});
    EXPECT_EQ(child.exitCode, 0u);
    EXPECT_EQ(child.out, "read:");
}

TEST(ConsoleWin32, QuickEditBitClearedAndExtendedFlagsSet) {
    struct Case {
        std::uint32_t before, after;
    };
    // 0x01F7 is a console's usual default: Quick Edit and insert mode on.
    const Case cases[] = {{0x01F7, 0x01B7}, {0x0000, 0x0080}, {0x0040, 0x0080}, {0x0087, 0x0087}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::win32::withoutQuickEdit(c.before), c.after) << c.before;
}

} // namespace

namespace {

// As if started in a console window whose code page cannot show Chinese: Quick Edit goes off with
// the other bits kept, and the text still shows as the characters written.
int onConsoleMode(const std::vector<std::string>&) {
    adoptConsole();
    SetConsoleOutputCP(437);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    SetConsoleMode(input, 0x01F7);
    platform::disableQuickEdit();
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    platform::writeStdout("mode " + std::to_string(mode) + "\n");
    platform::writeStdout("当前系统代理配置，代理地址:10.0.0.1 端口号:3128\n");
    return 0;
}
ChildMode onConsoleChild("on-console", onConsoleMode);

TEST(ConsoleWin32, OnAConsoleTheTextIsUnicodeAndQuickEditGoesOff) {
    WindowsChildResult child = runChildModeInConsole("on-console");
    EXPECT_EQ(child.exitCode, 0u) << child.err;
    EXPECT_NE(child.out.find("mode " + std::to_string(0x01B7)), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("当前系统代理配置，代理地址:10.0.0.1 端口号:3128"), std::string::npos)
        << child.out;
}

} // namespace

namespace {

// What the program asks before a window could close on an unread message.
void reportWindow() {
    platform::writeStdout(platform::consoleWindowIsOwn() ? "window: its own\n"
                                                         : "window: not its own\n");
}

int windowMode(const std::vector<std::string>&) {
    adoptConsole();
    reportWindow();
    return 0;
}
ChildMode windowChild("window", windowMode);

// Without a console: standard handles that are pipes, as from a script that reads the output.
int noConsoleWindowMode(const std::vector<std::string>&) {
    reportWindow();
    return 0;
}
ChildMode noConsoleWindowChild("window-without-console", noConsoleWindowMode);

// As a command prompt does: still attached to the console, start the program on it and wait.
int sharedWindowMode(const std::vector<std::string>&) {
    adoptConsole();
    std::wstring program = platform::win32::widen(platform::executablePath());
    std::wstring commandLine = L"\"" + program + L"\" --child window";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return 100;
    return static_cast<int>(finishProcess(process));
}
ChildMode sharedWindowChild("window-shared", sharedWindowMode);

TEST(ConsoleWin32, AWindowIsTheProgramsOwnOnlyWhenNoOtherProcessSharesIt) {
    struct Case {
        const char* start;
        WindowsChildResult child;
        const char* answer;
    };
    const Case cases[] = {
        {"alone on a console", runChildModeInConsole("window"), "window: its own"},
        {"from another program on its console", runChildModeInConsole("window-shared"),
         "window: not its own"},
        {"with pipes and no console", runChildMode("window-without-console", {}),
         "window: not its own"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.child.exitCode, 0u) << c.start << c.child.err;
        EXPECT_NE(c.child.out.find(c.answer), std::string::npos) << c.start << ": " << c.child.out;
    }
}

} // namespace

} // namespace skinledger

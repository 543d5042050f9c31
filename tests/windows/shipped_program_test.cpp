// The shipped skinledger.exe in a console window whose code page is GBK, as on a Chinese Windows:
// the Chinese it prints must show as the characters written, not as its UTF-8 bytes read in GBK.
#include <cstdlib>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/windows_child.hpp"

namespace {

using platform::win32::widen;

// On the console: switch it to GBK, then start the program (args: its path, the working
// directory) on the same console and hand back its exit status.
int startOnGbkConsole(const std::vector<std::string>& args) {
    adoptConsole();
    SetConsoleOutputCP(936);
    SetConsoleCP(936);
    std::wstring program = widen(args.at(0));
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        widen(args.at(1)).c_str(), &startup, &process))
        return 100;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
}
ChildMode gbkConsoleChild("gbk-console", startOnGbkConsole);

// SKINLEDGER_SHIPPED_EXE: the Windows path of the shipped program (scripts/test-windows sets it).
std::string shippedProgram() {
    const char* path = std::getenv("SKINLEDGER_SHIPPED_EXE");
    return path == nullptr ? std::string() : path;
}

TEST(ShippedProgram, ChineseShowsOnAConsoleWhoseCodePageIsGbk) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    // Outside the temporary directory, so that runLog goes beside this copy.
    WindowsTempDir programDir("C:\\");
    WindowsTempDir working;
    const std::string copy = programDir.file("skinledger.exe");
    ASSERT_TRUE(CopyFileW(widen(shippedProgram()).c_str(), widen(copy).c_str(), TRUE));

    WindowsChildResult child = runChildModeInConsole("gbk-console", {copy, working.path});
    EXPECT_EQ(child.exitCode, 1u) << child.out;
    EXPECT_NE(child.out.find("BUFF/Steam 饰品利润统计"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("解析配置文件出错: Config File"), std::string::npos) << child.out;
}

} // namespace

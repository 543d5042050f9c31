// The shipped skinledger.exe as Windows shows it: its Properties (the version resource), and the
// Chinese it prints in a console window whose code page is GBK, as on a Chinese Windows, which must
// show as the characters written, not as UTF-8 bytes read in GBK.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

using platform::win32::narrow;
using platform::win32::widen;

const std::string prompt = "请按任意键退出(此操作会同时关闭程序)";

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
    return static_cast<int>(finishProcess(process));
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
    // The console is the test's as well, as a command prompt's would be: no prompt, no wait.
    EXPECT_EQ(child.out.find(prompt), std::string::npos) << child.out;
}

// As the Explorer starts a program: alone on a console of its own, whose input and output are its
// standard handles. args: the program, the working directory. This process starts it suspended on
// the console and leaves the console before it runs, then hands back its exit status.
int aloneOnConsole(const std::vector<std::string>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD access = GENERIC_READ | GENERIC_WRITE;
    HANDLE input = CreateFileW(L"CONIN$", access, sharing, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileW(L"CONOUT$", access, sharing, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring program = widen(args.at(0));
    std::wstring commandLine = L"\"" + program + L"\"";
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED, nullptr, widen(args.at(1)).c_str(), &startup, &process);
    CloseHandle(input);
    CloseHandle(output);
    if (!started)
        return 100;
    FreeConsole();
    ResumeThread(process.hThread);
    return static_cast<int>(finishProcess(process));
}
ChildMode aloneOnConsoleChild("alone-on-console", aloneOnConsole);

// Double-clicked in a folder without its settings file: the window was opened for the program
// alone and would close with the message, so the prompt keeps it until Enter; the status stays 1.
TEST(ShippedProgram, InAWindowOfItsOwnAMissingSettingsFileWaitsForEnter) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    WindowsTempDir programDir("C:\\");
    WindowsTempDir working;
    const std::string copy = programDir.file("skinledger.exe");
    ASSERT_TRUE(CopyFileW(widen(shippedProgram()).c_str(), widen(copy).c_str(), TRUE));

    WindowsChildOptions options;
    options.input = "\r";
    WindowsChildResult child = runInConsole(
        platform::executablePath(), {"--child", "alone-on-console", copy, working.path}, options);
    EXPECT_EQ(child.exitCode, 1u) << child.out << child.err;
    EXPECT_EQ(child.err, "");
    const std::size_t message = child.out.find("解析配置文件出错: Config File");
    EXPECT_NE(message, std::string::npos) << child.out;
    EXPECT_NE(child.out.find(prompt, message), std::string::npos) << child.out;
}

// What the Properties dialog's Details tab shows: one value of the version resource's
// Simplified Chinese, Unicode string table.
std::string versionValue(const std::vector<char>& resource, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\080404b0\\" + name;
    if (!VerQueryValueW(resource.data(), path.c_str(), &value, &length) || length == 0)
        return "<none>";
    return narrow(static_cast<const wchar_t*>(value));
}

TEST(ShippedProgram, PropertiesNameTheProductItsVersionAndWhatItDoes) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    const std::wstring path = widen(shippedProgram());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> resource(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, resource.data()));

    struct Case {
        const wchar_t* name;
        const char* value;
    };
    const Case cases[] = {
        {L"ProductName", "skinledger"},
        {L"FileDescription", "skinledger - BUFF/Steam 饰品利润统计"},
        {L"OriginalFilename", "skinledger.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionValue(resource, c.name), c.value) << narrow(c.name);

    // The numbers and the text of the version agree.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(versionValue(resource, L"FileVersion"), numbers);
    EXPECT_EQ(versionValue(resource, L"ProductVersion"), numbers);
}

} // namespace

} // namespace skinledger
